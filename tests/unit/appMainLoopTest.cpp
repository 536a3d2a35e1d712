// The main loop in the test's process: window events, quitting, pacing on the test clock.
#include <gtest/gtest.h>

#include "app/mainLoop.h"
#include "media/assets.h"
#include "media/collisionMask.h"
#include "media/sound.h"
#include "play/gameState.h"
#include "play/newGame.h"
#include "play/obstacles.h"
#include "play/player.h"
#include "play/runTimer.h"
#include "scores/highScoreTable.h"
#include "screens/button.h"
#include "screens/mainMenu.h"
#include "screens/pauseScreen.h"
#include "system/clock.h"
#include "system/window.h"
#include "testSupport.h"

using testing_support::ManualClock;
using testing_support::pushKey;

class MainLoop : public testing_support::StartedGameTest {
  protected:
    void quit() {
        SDL_Event quitEvent = {};
        quitEvent.type = SDL_QUIT;
        SDL_PushEvent(&quitEvent);
    }
};

TEST_F(MainLoop, StartsInTheMenuAndPacesEachPassToThirtyThreeMilliseconds) {
    EXPECT_EQ(gameState, STATE_MENU);
    for (int pass = 0; pass < 3; ++pass) {
        EXPECT_EQ(runMainLoopPass(loop), PassResult::Continue);
    }
    EXPECT_EQ(ManualClock::slept, 3 * kFramePeriodMs);
}

TEST_F(MainLoop, TheWindowCarriesTheGamesName) {
    char* title = nullptr;
    char* iconTitle = nullptr;
    SDL_WM_GetCaption(&title, &iconTitle);
    ASSERT_NE(title, nullptr);
    EXPECT_STREQ(title, "Nubelora");
}

TEST_F(MainLoop, ClosingTheWindowQuitsAfterThatPassAndWritesTheTable) {
    insertHighScore("NEW", 400);
    quit();
    EXPECT_EQ(runMainLoopPass(loop), PassResult::Quit);
    EXPECT_EQ(ManualClock::slept, kFramePeriodMs) << "the last pass still flips and paces";
    shutDown(loop);
    shutDownDone = true;
    EXPECT_EQ(dir.read("high_score.txt"), "NEW#400\nACE#300\n");
}

// The tests run many games in one process, and so may a browser's page. A run ended by EXIT,
// decorations flying, the pointer on EXIT and a press waiting, leaves no screen pointing at the
// surface SDL freed, no channel table to read and no decoration holding a freed sheet; the next
// run forgets the pointer, the press and the click.
TEST_F(MainLoop, ARunAfterAnotherInTheSameProcessStartsAfresh) {
    constexpr Uint16 kExitX = 320, kExitY = 355; // inside EXIT's hot area
    pushKey(SDL_KEYDOWN, SDLK_d);
    ASSERT_EQ(runMainLoopPass(loop), PassResult::Continue) << "the first frame places EXIT";
    ASSERT_FALSE(obstacles.empty()) << "a decoration flies";
    testing_support::pushMouse(SDL_MOUSEMOTION, kExitX, kExitY);
    testing_support::pushMouse(SDL_MOUSEBUTTONDOWN, kExitX, kExitY);
    testing_support::pushMouse(SDL_MOUSEBUTTONUP, kExitX, kExitY);
    testing_support::pushMouse(SDL_MOUSEBUTTONDOWN, kExitX, kExitY);
    ASSERT_EQ(runMainLoopPass(loop), PassResult::Continue);
    ASSERT_EQ(gameState, STATE_QUIT);
    ASSERT_EQ(runMainLoopPass(loop), PassResult::Quit);
    ASSERT_TRUE(pointer.known);
    ASSERT_EQ(leftPressState, STATE_MENU);
    shutDown(loop);
    EXPECT_EQ(screen, nullptr);
    EXPECT_TRUE(obstacles.empty());
    EXPECT_EQ(decorationsOn, 0);
    EXPECT_EQ(Mix_Playing(kAmbienceChannel), 0);
    silenceAmbience();
    ASSERT_TRUE(startUp(loop));
    EXPECT_FALSE(pointer.known);
    EXPECT_EQ(leftPressState, kNoPressState);
    EXPECT_EQ(runMainLoopPass(loop), PassResult::Continue);
    EXPECT_EQ(gameState, STATE_MENU);
}

TEST_F(MainLoop, F11TwiceReturnsToWindowedMode) {
    pushKey(SDL_KEYDOWN, SDLK_F11);
    ASSERT_EQ(runMainLoopPass(loop), PassResult::Continue);
    EXPECT_FALSE(loop.display.windowed);
    EXPECT_TRUE(SDL_GetVideoSurface()->flags & SDL_FULLSCREEN);
    pushKey(SDL_KEYDOWN, SDLK_F11);
    ASSERT_EQ(runMainLoopPass(loop), PassResult::Continue);
    EXPECT_TRUE(loop.display.windowed);
    EXPECT_FALSE(SDL_GetVideoSurface()->flags & SDL_FULLSCREEN);
    EXPECT_EQ(gameState, STATE_MENU);
}

TEST_F(MainLoop, ExposeRedrawsWithoutChangingTheScreen) {
    SDL_Event expose = {};
    expose.type = SDL_VIDEOEXPOSE;
    SDL_PushEvent(&expose);
    EXPECT_EQ(runMainLoopPass(loop), PassResult::Continue);
    EXPECT_TRUE(loop.display.videoOk);
    EXPECT_EQ(gameState, STATE_MENU);
}

// Run-length encoding frees a picture's pixels, so the pause screen's copy must own its own.
TEST_F(MainLoop, ThePauseBackgroundIsACopyOfTheMenuBackgroundWithAnAlphaOfItsOwn) {
    ASSERT_NE(pauseBackground, menuBackground);
    // Drawn (and so run-length encoded) first, as the game-over screen would.
    applySurface(0, 0, menuBackground, nullptr);
    std::vector<Uint32> menu = testing_support::screenPixels();
    setPictureAlpha(pauseBackground, pauseFadeAlpha(1));
    EXPECT_FALSE(menuBackground->flags & SDL_SRCALPHA) << "the fade is the pause screen's alone";
    setPictureAlpha(pauseBackground, SDL_ALPHA_OPAQUE);
    SDL_FillRect(screen, nullptr, 0);
    applySurface(0, 0, pauseBackground, nullptr);
    std::vector<Uint32> pause = testing_support::screenPixels();
    EXPECT_TRUE(pause == menu);
}

// Start-up encodes each picture as it loads, so no frame later holds a picture's plain pixels
// beside its encoding; the pixel test's sheets get their masks first, from the plain pixels. The
// skies have no white pixel and so no key: they draw as plain copies. Only the classic library
// encodes; on sdl12-compat the pictures draw plain, and the masks are made all the same.
TEST_F(MainLoop, StartUpEncodesThePicturesAndMasksTheSheetsBeforeTheFirstFrame) {
    const struct {
        const char* name;
        SDL_Surface* picture;
        bool keyed;
        bool encoded; // faded pictures are drawn from their plain pixels
        bool masked;
    } pictures[] = {
        {"sky", backgroundPicture, false, false, false},
        {"title", titlePicture, true, true, false},
        {"menu", menuBackground, false, false, false},
        {"player 1", player1Picture, true, true, true},
        {"player 2", player2Picture, true, true, true},
        {"heart", heartPicture, true, false, false},
        {"obstacles", obstacleSheet, true, true, true},
        {"coins", coinSheet, true, true, true},
        {"pause", pauseBackground, true, false, false},
        {"buttons", buttonSheet, true, true, false},
        {"portrait", ourfacePicture, true, true, false},
    };
    const bool encodes = testing_support::libraryEncodesRunLength();
    for (const auto& picture : pictures) {
        EXPECT_EQ((picture.picture->flags & SDL_SRCCOLORKEY) != 0, picture.keyed) << picture.name;
        if (encodes) {
            EXPECT_EQ((picture.picture->flags & SDL_RLEACCEL) != 0, picture.encoded)
                << picture.name;
        }
        EXPECT_EQ(findCollisionMask(picture.picture) != nullptr, picture.masked) << picture.name;
    }
}

// How many pixels of two screens differ by more than a few steps in some channel.
int pixelsApart(const std::vector<Uint32>& a, const std::vector<Uint32>& b) {
    constexpr int kSteps = 8; // more than the fade moves from one frame to the next
    int apart = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        Uint8 c[2][3];
        SDL_GetRGB(a[i], screen->format, &c[0][0], &c[0][1], &c[0][2]);
        SDL_GetRGB(b[i], screen->format, &c[1][0], &c[1][1], &c[1][2]);
        bool far = false;
        for (int channel = 0; channel < 3; ++channel) {
            far = far || std::abs(c[0][channel] - c[1][channel]) > kSteps;
        }
        apart += far;
    }
    return apart;
}

// A fullscreen switch gives a new window, which starts black: a pause shows on it what it showed
// before, at whatever point of its fade, even when the switch comes with the ESC that pauses.
TEST_F(MainLoop, F11DuringAPauseShowsThePictureOfBeforeTheSwitch) {
    auto passes = [this](int count) {
        for (int pass = 0; pass < count; ++pass) {
            ASSERT_EQ(runMainLoopPass(loop), PassResult::Continue);
        }
    };
    const struct {
        const char* when;
        int pausedPasses; // before the switch
    } cases[] = {{"with the ESC that pauses", 0},
                 {"while it fades", kPauseFadeFrames / 2},
                 {"once it has ended", kPauseFadeFrames + 10}};
    const int kScreenPixels = kScreenWidth * kScreenHeight;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.when);
        startOnePlayerGame();
        passes(5);
        pushKey(SDL_KEYDOWN, SDLK_ESCAPE);
        if (c.pausedPasses > 0) {
            passes(c.pausedPasses);
        }
        std::vector<Uint32> before = testing_support::screenPixels();
        if (c.pausedPasses > 0) {
            SDL_FillRect(screen, nullptr, 0); // as a new window starts, whatever the driver leaves
        }
        pushKey(SDL_KEYDOWN, SDLK_F11);
        passes(1);
        ASSERT_TRUE(loop.display.videoOk);
        ASSERT_EQ(gameState, STATE_PAUSE);
        std::vector<Uint32> after = testing_support::screenPixels();
        // The first frame of a pause adds its caption, its hint and button to the play scene.
        EXPECT_LT(pixelsApart(before, after), kScreenPixels / 50);
        if (c.pausedPasses > kPauseFadeFrames) {
            EXPECT_TRUE(after == before) << "the ended fade comes back pixel for pixel";
        }
        pushKey(SDL_KEYDOWN, SDLK_ESCAPE);
        passes(1);
    }
}

TEST(UnrunTime, OnlyAGapOfMoreThanHalfASecondIsSkippedAndOneFrameOfItCounts) {
    const struct {
        Uint32 last, now, skipped;
    } cases[] = {
        {1000, 1033, 0},
        {1000, 1100, 0}, // a slow pass is still flown
        {1000, 1500, 0},
        {1000, 1501, 468},
        {1000, 11000, 9967}, // ten seconds stopped: one frame of them counts
        {0xFFFFFF00u, 0x2710u, 0x2710u + 0x100u - 33}, // across the tick count's wrap
    };
    for (const auto& c : cases) {
        EXPECT_EQ(unrunTime(c.last, c.now, kFramePeriodMs), c.skipped) << c.last << " " << c.now;
    }
}

TEST(UnrunTime, OnlyARunningTimerSkipsTime) {
    testing_support::ManualClock::install(5000);
    RunTimer running = {}, paused = {}, stopped = {};
    running.start();
    paused.start();
    ManualClock::advance(300);
    paused.pause();
    ManualClock::advance(10000);
    for (RunTimer* timer : {&running, &paused, &stopped}) {
        timer->skip(10000);
    }
    EXPECT_EQ(running.getTicks(), 300);
    EXPECT_EQ(paused.getTicks(), 300);
    EXPECT_EQ(stopped.getTicks(), 0);
    paused.unpause();
    EXPECT_EQ(paused.getTicks(), 300);
    testing_support::ManualClock::uninstall();
}

// Stopped with Ctrl-Z (or a laptop asleep) in the middle of a game: the score, the immunity of the
// game's start and the ramp go on as if the game had been paused.
TEST_F(MainLoop, TimeTheGameDidNotRunIsNotFlown) {
    startOnePlayerGame();
    auto pass = [this] { ASSERT_EQ(runMainLoopPass(loop), PassResult::Continue); };
    for (int frame = 0; frame < 5; ++frame) {
        pass();
    }
    const struct {
        Uint32 stoppedMs;
        Sint32 flownMs; // the run time the next pass adds, its own frame included
    } gaps[] = {{400, 400 + 33}, {20000, 33}, {600, 33}};
    for (const auto& gap : gaps) {
        Sint32 before = timer1.getTicks();
        ManualClock::advance(gap.stoppedMs);
        pass();
        EXPECT_EQ(timer1.getTicks() - before, gap.flownMs) << gap.stoppedMs;
    }
    EXPECT_EQ(gameState, STATE_PLAY);
    EXPECT_TRUE(player1.immune) << "the two seconds of the start have not run out";
    EXPECT_EQ(speedLevel, 0) << "no step of difficulty for the stopped time";
    EXPECT_LT(timer1.score, 100) << "the score drawn holds none of the stopped time";
    clearGameMode();
}
