// The pause screen: ESC resumes, the back button abandons, timers and wind stand still, the fade.
#include <SDL_mixer.h>
#include <cmath>
#include <gtest/gtest.h>
#include <vector>

#include "app/mainLoop.h"
#include "media/assets.h"
#include "media/captions.h"
#include "media/clips.h"
#include "media/sound.h"
#include "play/gameState.h"
#include "play/newGame.h"
#include "play/runTimer.h"
#include "screens/centring.h"
#include "screens/mainMenu.h"
#include "screens/pauseScreen.h"
#include "system/pixelRow.h"
#include "system/window.h"
#include "testSupport.h"

using testing_support::makeSheet;
using testing_support::ManualClock;
using testing_support::paintOpaque;
using testing_support::screenPixel;
using testing_support::setKeyEvent;
using testing_support::setMouseEvent;

namespace {

constexpr Uint16 kOnButtonX = 320, kOnButtonY = 420;
constexpr Uint16 kOffButtonX = 320, kOffButtonY = 100;

// Ten seconds of silence, so every sound a test starts is still playing when it counts them.
std::vector<Uint8> silence(22050 * 4 * 10);

// Paints every channel of each pixel with a value running through 0..255 along x (or y), each
// channel shifted from the others: the three never meet at white, the key. Over a whole screen,
// the picture's rows and the screen's columns pair every picture value with every screen value.
void paintRamps(SDL_Surface* surface, bool alongY) {
    SDL_LockSurface(surface);
    for (int y = 0; y < surface->h; ++y) {
        Uint32* row = pixelRow(surface, y);
        for (int x = 0; x < surface->w; ++x) {
            int v = (alongY ? y : x) % 256;
            row[x] =
                SDL_MapRGB(surface->format, static_cast<Uint8>(v),
                           static_cast<Uint8>((v + 85) % 256), static_cast<Uint8>((v + 170) % 256));
        }
    }
    SDL_UnlockSurface(surface);
}

bool covers(const SDL_Rect& area, int x, int y) {
    return x >= area.x && x < area.x + area.w && y >= area.y && y < area.y + area.h;
}

class ScreensPauseTest : public testing_support::HeadlessTest {
  protected:
    ScreensPauseTest() { withAudio = true; }
    void SetUp() override {
        HeadlessTest::SetUp();
        setClips();
        buttonSheet = makeSheet(600, 200);
        pauseBackground = makeSheet(640, 480);
        menuBackground = makeSheet(640, 480);
        pauseCaption = makeSheet(100, 30);
        clickSound = Mix_QuickLoad_RAW(silence.data(), static_cast<Uint32>(silence.size()));
        ambienceSound = Mix_QuickLoad_RAW(silence.data(), static_cast<Uint32>(silence.size()));
        backButton = Button{};
        twoPlayerButton = Button{};
        timer1 = RunTimer{};
        timer2 = RunTimer{};
        leftPressState = kNoPressState;
        pointer = Pointer{};
        gameState = STATE_PAUSE;
        releasePausedScene();
    }
    void TearDown() override {
        releasePausedScene();
        freePauseScreen();
        Mix_HaltChannel(-1);
        for (Mix_Chunk** chunk : {&clickSound, &ambienceSound}) {
            Mix_FreeChunk(*chunk);
            *chunk = nullptr;
        }
        for (SDL_Surface** picture :
             {&buttonSheet, &pauseBackground, &menuBackground, &pauseCaption}) {
            SDL_FreeSurface(*picture);
            *picture = nullptr;
        }
        // Closing the mixer keeps its channel count; with none left, a later test of this process
        // that asks about a channel finds none instead of freed memory.
        Mix_AllocateChannels(0);
        HeadlessTest::TearDown();
    }
    void mouse(Uint8 type, Uint16 x, Uint16 y) {
        setMouseEvent(type, x, y);
        notePointerEvent(event);
        handlePauseEvent(event);
    }
    bool highlighted() const { return backButton.clip == backButton.hoverClip; }
    // A play scene and a menu background with every channel value, the scene's running across,
    // the sky's down: each pixel of the scene meets another of the sky.
    void paintSceneAndSky() {
        paintRamps(screen, false);
        paintRamps(pauseBackground, true);
        paintRamps(menuBackground, true);
    }
    // Runs a pause of the given number of frames with the pointer on the button from frame
    // pointerOnAt for three frames (never, if 0); keeps the screen after frame keepAt and at the
    // end.
    struct PauseShots {
        std::vector<Uint32> kept;
        std::vector<Uint32> last;
    };
    PauseShots runPause(int frames, int pointerOnAt, int keepAt) {
        releasePausedScene();
        paintSceneAndSky();
        mouse(SDL_MOUSEMOTION, kOffButtonX, kOffButtonY);
        PauseShots shots;
        for (int frame = 1; frame <= frames; ++frame) {
            if (pointerOnAt != 0 && frame == pointerOnAt) {
                mouse(SDL_MOUSEMOTION, kOnButtonX, kOnButtonY);
            }
            if (pointerOnAt != 0 && frame == pointerOnAt + kHoverFrames) {
                mouse(SDL_MOUSEMOTION, kOffButtonX, kOffButtonY);
            }
            pauseFrame();
            if (frame == keepAt) {
                shots.kept = testing_support::screenPixels();
            }
        }
        shots.last = testing_support::screenPixels();
        return shots;
    }
    static constexpr int kHoverFrames = 3;
    static int soundsPlaying() { return Mix_Playing(-1); }
};

} // namespace

TEST_F(ScreensPauseTest, EscResumesPlayWithoutASound) {
    pauseFrame();
    setKeyEvent(SDL_KEYDOWN, SDLK_ESCAPE, 27);
    notePointerEvent(event);
    handlePauseEvent(event);
    EXPECT_EQ(gameState, STATE_PLAY);
    EXPECT_EQ(soundsPlaying(), 0);
}

// Only the keys choose the button for Enter: the pointer resting on it leaves Enter resuming.
TEST_F(ScreensPauseTest, EnterResumesWithThePointerOnTheButton) {
    pauseFrame();
    mouse(SDL_MOUSEMOTION, kOnButtonX, kOnButtonY);
    pauseFrame();
    ASSERT_TRUE(highlighted()) << "the pointer's highlight";
    setKeyEvent(SDL_KEYDOWN, SDLK_RETURN, '\r');
    notePointerEvent(event);
    handlePauseEvent(event);
    EXPECT_EQ(gameState, STATE_PLAY);
}

TEST_F(ScreensPauseTest, TheBackButtonAbandonsTheGameInTheEventHandling) {
    pauseFrame();
    mouse(SDL_MOUSEBUTTONDOWN, kOnButtonX, kOnButtonY);
    mouse(SDL_MOUSEBUTTONUP, kOffButtonX, kOffButtonY);
    EXPECT_EQ(gameState, STATE_PAUSE) << "a press inside and a release outside do nothing";

    mouse(SDL_MOUSEMOTION, kOnButtonX, kOnButtonY);
    mouse(SDL_MOUSEMOTION, kOnButtonX + 10, kOnButtonY);
    mouse(SDL_MOUSEBUTTONDOWN, kOnButtonX, kOnButtonY);
    mouse(SDL_MOUSEBUTTONUP, kOnButtonX, kOnButtonY);
    EXPECT_EQ(gameState, STATE_MENU);
    EXPECT_EQ(backButton.clicked, 0) << "cleared as the screen is left";
    EXPECT_EQ(soundsPlaying(), 2) << "one hover blip, one click";
}

TEST_F(ScreensPauseTest, TheHighlightFollowsThePointerFromFrameToFrame) {
    pauseFrame(); // the button stands where the motion finds it
    mouse(SDL_MOUSEMOTION, kOnButtonX, kOnButtonY);
    pauseFrame();
    EXPECT_TRUE(highlighted());
    pauseFrame();
    EXPECT_TRUE(highlighted());
    EXPECT_EQ(soundsPlaying(), 1) << "the blip plays once per stay";
    mouse(SDL_MOUSEMOTION, kOffButtonX, kOffButtonY);
    pauseFrame();
    EXPECT_FALSE(highlighted());
}

TEST_F(ScreensPauseTest, ThePauseAddsNothingToEitherScore) {
    playersInGame = 2;
    timer1.start();
    timer2.start();
    ManualClock::advance(1000);
    timer2.pause(); // player 2 is falling
    ManualClock::advance(2000);
    for (int frame = 0; frame < 100; ++frame) {
        pauseFrame();
        ManualClock::advance(33);
    }
    EXPECT_EQ(timer1.getTicks(), 3000);
    EXPECT_EQ(timer2.getTicks(), 1000);
    EXPECT_TRUE(timer2.paused);
}

TEST_F(ScreensPauseTest, TheWindStopsWhilePaused) {
    ASSERT_NE(Mix_PlayChannelTimed(kAmbienceChannel, ambienceSound, -1, -1), -1) << Mix_GetError();
    pauseFrame();
    EXPECT_EQ(Mix_Playing(kAmbienceChannel), 0);
}

// The fade looks as the sky laid over the scene at alpha 5 every frame would: faint at first,
// most of the way in four seconds; but it ends, opaque, within eight.
TEST(PauseFade, FollowsTheRepeatedBlendAndEndsOpaqueWithinEightSeconds) {
    EXPECT_EQ(pauseFadeAlpha(1), 5);
    EXPECT_LE(kPauseFadeFrames * static_cast<int>(kFramePeriodMs), 8000);
    EXPECT_EQ(pauseFadeAlpha(kPauseFadeFrames), SDL_ALPHA_OPAQUE);
    EXPECT_EQ(pauseFadeAlpha(kPauseFadeFrames + 1000), SDL_ALPHA_OPAQUE);
    int previous = 0;
    for (int frame = 1; frame <= kPauseFadeFrames; ++frame) {
        int alpha = pauseFadeAlpha(frame);
        double blended = 1.0 - std::pow(250.0 / 255.0, frame);
        EXPECT_NEAR(alpha / 255.0, blended, 0.02) << "frame " << frame;
        EXPECT_GE(alpha, previous) << "frame " << frame;
        previous = alpha;
    }
}

TEST_F(ScreensPauseTest, ThePlaySceneDissolvesGraduallyIntoTheSky) {
    const Uint8 sky = 200;
    SDL_FillRect(pauseBackground, nullptr, SDL_MapRGB(pauseBackground->format, sky, sky, sky));
    SDL_FillRect(screen, nullptr, SDL_MapRGB(screen->format, 0, 0, 0));
    auto brightness = [] { return static_cast<int>(screenPixel(5, 5) & 0xFF); };
    pauseFrame();
    int afterOneFrame = brightness();
    EXPECT_LT(afterOneFrame, 10) << "the sky is laid on faintly";
    for (int frame = 0; frame < 150; ++frame) {
        pauseFrame();
    }
    EXPECT_GT(brightness(), sky / 2) << "and builds up over the frames";
    EXPECT_LT(brightness(), sky) << "but the scene still shows";
}

// Apart from the caption and the button, the ended fade shows the menu background itself, pixel
// for pixel, whatever the scene was; and it stays so.
TEST_F(ScreensPauseTest, TheFadeEndsExactlyOnTheMenuBackground) {
    paintSceneAndSky();
    auto offTheMenuBackground = [] {
        SDL_Rect caption = {static_cast<Sint16>(centredX(pauseCaption->w)),
                            static_cast<Sint16>(centredY(pauseCaption->h)),
                            static_cast<Uint16>(pauseCaption->w),
                            static_cast<Uint16>(pauseCaption->h)};
        std::vector<Uint32> shown = testing_support::screenPixels();
        int off = 0;
        SDL_LockSurface(menuBackground);
        for (int y = 0; y < kScreenHeight; ++y) {
            const Uint32* sky = pixelRow(menuBackground, y);
            for (int x = 0; x < kScreenWidth; ++x) {
                bool drawnOver = covers(caption, x, y) || covers(backButton.box, x, y);
                off += !drawnOver && shown[static_cast<size_t>(y * kScreenWidth + x)] != sky[x];
            }
        }
        SDL_UnlockSurface(menuBackground);
        return off;
    };
    for (int frame = 1; frame < kPauseFadeFrames; ++frame) {
        pauseFrame();
    }
    EXPECT_GT(offTheMenuBackground(), 0) << "a frame before its end the fade still shows the scene";
    pauseFrame();
    EXPECT_EQ(offTheMenuBackground(), 0);
    for (int frame = 0; frame < 30; ++frame) {
        pauseFrame();
    }
    EXPECT_EQ(offTheMenuBackground(), 0);
}

// The highlight is drawn over the pause, never into it: once the pointer has gone, the screen is
// what it would have been had the pointer never come, in the frame it goes and at the end.
TEST_F(ScreensPauseTest, AHighlightThatCameAndWentLeavesNoTrace) {
    paintOpaque(buttonSheet, 0, 0, 280, 12); // the wide highlight's top bar
    const struct {
        const char* when;
        int pointerOnAt;
    } cases[] = {{"while it fades", kPauseFadeFrames / 3},
                 {"once it has ended", kPauseFadeFrames + 20}};
    const int frames = kPauseFadeFrames + 60;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.when);
        int gone = c.pointerOnAt + kHoverFrames;
        PauseShots never = runPause(frames, 0, gone);
        PauseShots cameAndWent = runPause(frames, c.pointerOnAt, gone);
        EXPECT_TRUE(cameAndWent.kept == never.kept) << "in the frame the pointer leaves";
        EXPECT_TRUE(cameAndWent.last == never.last) << "at the end";
        PauseShots shownNow = runPause(gone - 1, c.pointerOnAt, 0);
        PauseShots notShown = runPause(gone - 1, 0, 0);
        EXPECT_TRUE(shownNow.last != notShown.last) << "the highlight does show";
    }
}

TEST_F(ScreensPauseTest, AKeyReleasedLeavesTheHighlightUnderThePointer) {
    mouse(SDL_MOUSEMOTION, kOnButtonX, kOnButtonY);
    pauseFrame();
    ASSERT_TRUE(highlighted());
    for (Uint8 type : {Uint8(SDL_KEYDOWN), Uint8(SDL_KEYUP)}) {
        setKeyEvent(type, SDLK_UP, 0);
        notePointerEvent(event);
        handlePauseEvent(event);
        pauseFrame();
        EXPECT_TRUE(highlighted()) << (type == SDL_KEYDOWN ? "pressed" : "released");
    }
}

// Each pause is a visit of its own: the button blips again for a pointer resting on it.
TEST_F(ScreensPauseTest, EveryPauseBlipsForThePointerOnTheButton) {
    for (int visit = 1; visit <= 2; ++visit) {
        SCOPED_TRACE(visit);
        gameState = STATE_PAUSE; // as ESC in play leaves it
        pauseFrame();
        mouse(SDL_MOUSEMOTION, kOnButtonX, kOnButtonY);
        mouse(SDL_MOUSEMOTION, kOnButtonX + 5, kOnButtonY);
        pauseFrame();
        EXPECT_EQ(soundsPlaying(), visit);
        setKeyEvent(SDL_KEYDOWN, SDLK_ESCAPE, 27);
        notePointerEvent(event);
        handlePauseEvent(event);
        ASSERT_EQ(gameState, STATE_PLAY);
    }
}
