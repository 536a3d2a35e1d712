// The main menu in the real window: the d key's flying decorations, and F11 to fullscreen and
// back with the game still answering.
#include <gtest/gtest.h>

#include <string>

#include "gameSteps.h"
#include "screenShots.h"
#include "testSupport.h"
#include "xSession.h"

using namespace e2e;
using testing_support::ScratchGameDir;
using testing_support::XGame;

namespace {

// Sky beside and below the title, left and right of the buttons, above the hints of the keys.
constexpr SDL_Rect kLeftSky = {0, 150, 200, 280};
constexpr SDL_Rect kRightSky = {490, 150, 150, 290};
// The menu's sky alone may differ from the picture by a few pixels of rounding; decorations
// fill thousands.
constexpr int kQuietPixels = 20;
constexpr int kBusyPixels = 2000;
// Decorations may hide more than half the sky.
constexpr double kSkyShareUnderDecorations = 0.3;
constexpr int kFillingMs = 1500;

class Menu : public ::testing::Test {
  protected:
    ScratchGameDir dir;
    GameLook look;

    int decorationPixels(SDL_Surface* shot) {
        int phase = skyPhase(look, shot, kSkyShareUnderDecorations);
        if (phase < 0) {
            return -1;
        }
        return foregroundPixels(look, shot, phase, kLeftSky) +
               foregroundPixels(look, shot, phase, kRightSky);
    }
    bool quietMenu(SDL_Surface* shot) {
        int pixels = decorationPixels(shot);
        return isMenu(look, shot) && pixels >= 0 && pixels <= kQuietPixels;
    }
};

TEST_F(Menu, TheDKeyLetsDecorationsFlyAndCallsThemOff) {
    ASSERT_TRUE(look.loaded());
    XGame game(dir.root);
    ASSERT_TRUE(game.started());
    ASSERT_TRUE(reachMenu(game, look, ""));
    Picture before = game.shoot();
    ASSERT_NE(before, nullptr);
    EXPECT_TRUE(quietMenu(before.get()))
        << "something flies before d: " << decorationPixels(before.get());

    game.key("d");
    // Title, hint and buttons are drawn over the decorations, so the menu stays whole.
    Picture busy = game.waitForScreen(
        [&](SDL_Surface* s) { return isMenu(look, s) && decorationPixels(s) >= kBusyPixels; },
        kScreenTimeoutMs);
    ASSERT_NE(busy, nullptr) << "no decorations fly after d";
    // A moment later the sky is full of them, for the picture that is kept.
    game.waitMs(kFillingMs);
    Picture full = game.shoot();
    ASSERT_NE(full, nullptr);
    EXPECT_TRUE(isMenu(look, full.get()) && decorationPixels(full.get()) >= kBusyPixels)
        << "the decorations stopped flying";
    game.keepLastShot("decorations.png");

    game.key("d");
    EXPECT_NE(game.waitForScreen([&](SDL_Surface* s) { return quietMenu(s); }, kScreenTimeoutMs),
              nullptr)
        << "the decorations do not go away after d again";
    EXPECT_EQ(game.terminate(), 0);
}

// A desktop screen larger than the game, under a window manager as players have one.
constexpr testing_support::XScreen kDesktop = {1024, 768, true};
constexpr SDL_Rect kWholeDesktop = {0, 0, 1024, 768};
constexpr SDL_Rect kCentredOnDesktop = {(1024 - kScreenW) / 2, (768 - kScreenH) / 2, kScreenW,
                                        kScreenH};
// A text drawn scaled and smoothed keeps most of its ink dark; these bounds leave the sky out.
constexpr int kDarkChannel = 90;
constexpr double kInkKeptDark = 0.75;

// The part of the shot a player sees the game in, as a 640 x 480 picture: cut out where the game
// shows unscaled, sampled at the centre of each game pixel where it is scaled up.
Picture gameView(SDL_Surface* shot, const SDL_Rect& area) {
    Picture view(SDL_CreateRGBSurface(SDL_SWSURFACE, kScreenW, kScreenH, 32, 0xFF0000, 0x00FF00,
                                      0x0000FF, 0));
    Uint32* pixels = static_cast<Uint32*>(view->pixels);
    for (int y = 0; y < kScreenH; ++y) {
        for (int x = 0; x < kScreenW; ++x) {
            int fromX = area.x + (2 * x + 1) * area.w / (2 * kScreenW);
            int fromY = area.y + (2 * y + 1) * area.h / (2 * kScreenH);
            pixels[y * view->pitch / 4 + x] = rgbAt(shot, fromX, fromY);
        }
    }
    return view;
}

bool isDark(Uint32 colour) {
    return ((colour >> 16) & 0xFF) < kDarkChannel && ((colour >> 8) & 0xFF) < kDarkChannel &&
           (colour & 0xFF) < kDarkChannel;
}

// Whether a button's label stands where the game draws it, allowing for the smoothing of a
// scaled-up screen: most of the text's ink is dark in the view.
bool showsLabelRoughly(const GameLook& look, SDL_Surface* view, const std::string& text,
                       const SDL_Rect& area) {
    Picture rendering = look.render(text);
    SDL_Rect at = labelBox(look, text, area);
    int ink = 0, dark = 0;
    for (int y = 0; y < rendering->h; ++y) {
        const Uint8* row = static_cast<const Uint8*>(rendering->pixels) + y * rendering->pitch;
        for (int x = 0; x < rendering->w; ++x) {
            if (row[x] != 0) { // the solid renderer's background is colour 0
                ++ink;
                dark += isDark(rgbAt(view, at.x + x, at.y + y)) ? 1 : 0;
            }
        }
    }
    return ink > 0 && dark >= kInkKeptDark * ink;
}

bool corneredInBlack(SDL_Surface* shot) {
    return rgbAt(shot, 0, 0) == 0 && rgbAt(shot, shot->w - 1, shot->h - 1) == 0;
}

// Where fullscreen shows the game: 640 x 480 centred on black (the classic library changes no
// mode here), or scaled up to fill the desktop (SDL 2); w 0 while it shows neither.
SDL_Rect fullscreenArea(const GameLook& look, SDL_Surface* shot, bool modeChoice) {
    auto shows = [&](const SDL_Rect& area, bool exact) {
        Picture view = gameView(shot, area);
        if (exact) {
            return modeChoice ? isModeChoice(look, view.get()) : isMenu(look, view.get());
        }
        return modeChoice ? showsLabelRoughly(look, view.get(), "1P", kOnePlayerArea) &&
                                showsLabelRoughly(look, view.get(), "2P", kTwoPlayerArea)
                          : showsLabelRoughly(look, view.get(), "START", kStartArea) &&
                                showsLabelRoughly(look, view.get(), "EXIT", kExitArea);
    };
    if (corneredInBlack(shot) && shows(kCentredOnDesktop, true)) {
        return kCentredOnDesktop;
    }
    if (!corneredInBlack(shot) && shows(kWholeDesktop, false)) {
        return kWholeDesktop;
    }
    return SDL_Rect{0, 0, 0, 0};
}

// Where a point of the game's window lies on the desktop, the game shown in area.
void clickOnGame(XGame& game, const SDL_Rect& area, int x, int y, int button = 1) {
    game.clickAt(area.x + x * area.w / kScreenW, area.y + y * area.h / kScreenH, button);
}

// What a player sees: F11 takes the menu to the whole screen (scaled to fill it, or centred at
// its own size), a click there still lands on START, and F11 again brings back the window.
TEST_F(Menu, F11GoesFullscreenAndBackAndTheGameStillAnswers) {
    ASSERT_TRUE(look.loaded());
    XGame game(dir.root, {}, kDesktop);
    ASSERT_TRUE(game.started());
    SDL_Rect window = game.windowArea();
    ASSERT_EQ(window.w, kScreenW);
    ASSERT_EQ(window.h, kScreenH);
    auto menuInWindow = [&](SDL_Surface* s) { return isMenu(look, gameView(s, window).get()); };
    ASSERT_NE(game.waitForScreen(menuInWindow, kScreenTimeoutMs), nullptr) << "no menu at first";

    game.key("F11");
    SDL_Rect full = {0, 0, 0, 0};
    EXPECT_NE(game.waitForScreen(
                  [&](SDL_Surface* s) { return (full = fullscreenArea(look, s, false)).w != 0; },
                  kScreenTimeoutMs),
              nullptr)
        << "F11 did not show the menu over the whole screen";
    game.keepLastShot("fullscreen-menu.png");
    ASSERT_NE(full.w, 0);
    clickOnGame(game, full, kStartX, kStartY);
    EXPECT_NE(
        game.waitForScreen([&](SDL_Surface* s) { return fullscreenArea(look, s, true).w != 0; },
                           kScreenTimeoutMs),
        nullptr)
        << "START does not answer in fullscreen";
    clickOnGame(game, full, kRestX, kRestY, 3); // the right button, anywhere, leads back
    EXPECT_NE(
        game.waitForScreen([&](SDL_Surface* s) { return fullscreenArea(look, s, false).w != 0; },
                           kScreenTimeoutMs),
        nullptr)
        << "the right button did not lead back";

    game.key("F11");
    window = game.windowArea();
    EXPECT_NE(game.waitForScreen(
                  [&](SDL_Surface* s) {
                      window = game.windowArea();
                      return window.w == kScreenW && window.h == kScreenH && menuInWindow(s);
                  },
                  kScreenTimeoutMs),
              nullptr)
        << "F11 again did not bring the window back";
    clickOnGame(game, window, kExitX, kExitY);
    EXPECT_EQ(game.waitExit(kExitTimeoutMs), 0) << "EXIT after fullscreen did not end cleanly";
}

} // namespace
