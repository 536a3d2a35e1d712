// The main loop in the test's process: window events, quitting, pacing on the test clock.
#include <gtest/gtest.h>

#include "play/collisionMask.h"
#include "scores/highScoreTable.h"
#include "screens/pauseScreen.h"
#include "shell/assets.h"
#include "shell/gameState.h"
#include "shell/mainLoop.h"
#include "testSupport.h"

using testing_support::ManualClock;
using testing_support::pushKey;
using testing_support::ScratchGameDir;

class MainLoop : public ::testing::Test {
  protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        dir.write("high_score.txt", "ACE#300\n");
        ManualClock::install();
        highScores.clear();
        ASSERT_TRUE(startUp(shell));
    }
    void TearDown() override {
        if (!shutDownDone) {
            shutDown(shell);
        }
        ManualClock::uninstall();
        highScores.clear();
    }
    void quit() {
        SDL_Event quitEvent = {};
        quitEvent.type = SDL_QUIT;
        SDL_PushEvent(&quitEvent);
    }

    ScratchGameDir dir;
    ScratchGameDir::Enter inside{dir};
    Shell shell{};
    bool shutDownDone = false;
};

TEST_F(MainLoop, StartsInTheMenuAndPacesEachPassToThirtyThreeMilliseconds) {
    EXPECT_EQ(gameState, STATE_MENU);
    for (int pass = 0; pass < 3; ++pass) {
        EXPECT_EQ(runMainLoopPass(shell), PassResult::Continue);
    }
    EXPECT_EQ(ManualClock::slept, 3 * kFramePeriodMs);
}

TEST_F(MainLoop, ClosingTheWindowQuitsAfterThatPassAndWritesTheTable) {
    insertHighScore("NEW", 400);
    quit();
    EXPECT_EQ(runMainLoopPass(shell), PassResult::Quit);
    EXPECT_EQ(ManualClock::slept, kFramePeriodMs) << "the last pass still flips and paces";
    shutDown(shell);
    shutDownDone = true;
    EXPECT_EQ(dir.read("high_score.txt"), "NEW#400\nACE#300\n");
}

TEST_F(MainLoop, F11TwiceReturnsToWindowedMode) {
    pushKey(SDL_KEYDOWN, SDLK_F11);
    ASSERT_EQ(runMainLoopPass(shell), PassResult::Continue);
    EXPECT_FALSE(shell.display.windowed);
    EXPECT_TRUE(SDL_GetVideoSurface()->flags & SDL_FULLSCREEN);
    pushKey(SDL_KEYDOWN, SDLK_F11);
    ASSERT_EQ(runMainLoopPass(shell), PassResult::Continue);
    EXPECT_TRUE(shell.display.windowed);
    EXPECT_FALSE(SDL_GetVideoSurface()->flags & SDL_FULLSCREEN);
    EXPECT_EQ(gameState, STATE_MENU);
}

TEST_F(MainLoop, ExposeRedrawsWithoutChangingTheScreen) {
    SDL_Event expose = {};
    expose.type = SDL_VIDEOEXPOSE;
    SDL_PushEvent(&expose);
    EXPECT_EQ(runMainLoopPass(shell), PassResult::Continue);
    EXPECT_TRUE(shell.display.videoOk);
    EXPECT_EQ(gameState, STATE_MENU);
}

// Run-length encoding frees a picture's pixels, so the pause screen's copy must own its own.
TEST_F(MainLoop, ThePauseBackgroundIsACopyOfTheMenuBackgroundWithAnAlphaOfItsOwn) {
    ASSERT_NE(pauseBackground, menuBackground);
    // Drawn (and so run-length encoded) first, as the game-over screen would.
    applySurface(0, 0, menuBackground, nullptr);
    std::vector<Uint32> menu = testing_support::screenPixels();
    setPictureAlpha(pauseBackground, kPauseFadeAlpha);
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

// A fullscreen switch gives a new window, black: a settled pause fades into the sky again.
TEST_F(MainLoop, AfterAFullscreenSwitchTheSettledPauseFadesAgain) {
    gameState = STATE_PAUSE;
    auto passes = [this](int count) {
        for (int pass = 0; pass < count; ++pass) {
            ASSERT_EQ(runMainLoopPass(shell), PassResult::Continue);
        }
    };
    passes(kPauseFadeSettleFrames + 10);
    pushKey(SDL_KEYDOWN, SDLK_F11);
    passes(1);
    ASSERT_TRUE(shell.display.videoOk);
    SDL_FillRect(screen, nullptr, 0); // as a new window starts, whatever the driver leaves
    passes(kPauseFadeSettleFrames + 10);
    EXPECT_GT(testing_support::screenPixel(5, 5) & 0xFF, 60u) << "the sky is laid on again";
}
