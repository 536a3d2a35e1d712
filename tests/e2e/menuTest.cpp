// The main menu in the real window: the d key's flying decorations, and F11 to fullscreen and
// back with the game still answering.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <unistd.h>

#include "gameSteps.h"
#include "screenShots.h"
#include "testSupport.h"
#include "xSession.h"

using namespace e2e;
using testing_support::ScratchGameDir;
using testing_support::XGame;

namespace {

// Sky beside and below the title, left and right of the buttons, above the fullscreen hint.
constexpr SDL_Rect kLeftSky = {0, 150, 200, 280};
constexpr SDL_Rect kRightSky = {490, 150, 150, 330};
// The menu's sky alone may differ from the picture by a few pixels of rounding; decorations
// fill thousands.
constexpr int kQuietPixels = 20;
constexpr int kBusyPixels = 2000;
// Decorations may hide more than half the sky.
constexpr double kSkyShareUnderDecorations = 0.3;
constexpr int kWindowTimeoutMs = 10000;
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

// Polls what xwininfo says until it is what the test expects.
bool eventually(const std::function<bool()>& holds) {
    long long giveUpMs = nowMs() + kWindowTimeoutMs;
    while (!holds()) {
        if (nowMs() > giveUpMs) {
            return false;
        }
        usleep(100 * 1000);
    }
    return true;
}

bool sameWindow(const std::string& a, const std::string& b) {
    return !a.empty() && !b.empty() && std::stoul(a, nullptr, 0) == std::stoul(b, nullptr, 0);
}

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

TEST_F(Menu, F11GoesFullscreenAndBackAndTheGameStillAnswers) {
    ASSERT_TRUE(look.loaded());
    XGame game(dir.root);
    ASSERT_TRUE(game.started());
    ASSERT_TRUE(reachMenu(game, look, ""));
    const std::string top = game.windowId();
    const std::string drawing = game.drawingWindow();
    ASSERT_FALSE(drawing.empty()) << "no window to draw in under " << top;
    ASSERT_TRUE(sameWindow(game.parentOf(drawing), top));

    // SDL shows fullscreen by moving its drawing window into a borderless window of its own
    // that covers the screen (640 x 480 under this Xvfb).
    game.key("F11");
    std::string full;
    ASSERT_TRUE(eventually([&] {
        full = game.parentOf(drawing);
        return !full.empty() && !sameWindow(full, top);
    })) << "F11 did not take the game to fullscreen";
    EXPECT_EQ(game.windowProperty(full, "Map State"), "IsViewable");
    EXPECT_EQ(game.windowProperty(full, "Override Redirect State"), "yes");
    EXPECT_EQ(game.windowProperty(full, "Width"), "640");
    EXPECT_EQ(game.windowProperty(full, "Height"), "480");
    ASSERT_TRUE(reachMenu(game, look, "")) << "no menu in fullscreen";
    game.clickAt(kStartX, kStartY);
    EXPECT_NE(
        game.waitForScreen([&](SDL_Surface* s) { return isModeChoice(look, s); }, kScreenTimeoutMs),
        nullptr)
        << "START does not answer in fullscreen";
    game.clickAt(kRestX, kRestY, 3); // the right button, anywhere, leads back
    ASSERT_TRUE(reachMenu(game, look, "")) << "the right button did not lead back";

    game.key("F11");
    EXPECT_TRUE(eventually([&] { return sameWindow(game.parentOf(drawing), top); }))
        << "F11 again did not bring the window back";
    EXPECT_EQ(game.windowProperty(top, "Map State"), "IsViewable");
    ASSERT_TRUE(reachMenu(game, look, "")) << "no menu after fullscreen";
    game.clickAt(kExitX, kExitY);
    EXPECT_EQ(game.waitExit(kExitTimeoutMs), 0) << "EXIT after fullscreen did not end cleanly";
}

} // namespace
