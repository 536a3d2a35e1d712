// The main menu: its two views, the decorations, both game starts, and one action per click.
#include <SDL_mixer.h>
#include <gtest/gtest.h>
#include <vector>

#include "media/assets.h"
#include "media/captions.h"
#include "media/clips.h"
#include "play/coin.h"
#include "play/collision.h"
#include "play/gameState.h"
#include "play/newGame.h"
#include "play/obstacles.h"
#include "play/player.h"
#include "play/runTimer.h"
#include "play/scrollingBackground.h"
#include "screens/highScoreScreen.h"
#include "screens/mainMenu.h"
#include "screens/pauseScreen.h"
#include "system/window.h"
#include "testData.h"
#include "testSupport.h"

using testing_support::makeSheet;
using testing_support::ManualClock;
using testing_support::ScriptedDice;
using testing_support::setKeyEvent;
using testing_support::setMouseEvent;
using testing_support::silentWave;

namespace {

// Points on the screen, and what lies under them.
constexpr Uint16 kStartX = 300, kStartY = 200;
constexpr Uint16 kExitX = 300, kExitY = 350;
// Each point lies in one button alone. 1P spans x 70 to 250 and 2P 390 to 570, while START spans
// 205 to 435, so x 150 and x 480 miss START even where the boxes share rows.
constexpr Uint16 kOnePlayerX = 150, kOnePlayerY = 300;
constexpr Uint16 kTwoPlayerX = 480, kTwoPlayerY = 300;

void expectBox(const Button& button, Sint16 x, Sint16 y, Uint16 w, Uint16 h) {
    EXPECT_EQ(button.box.x, x);
    EXPECT_EQ(button.box.y, y);
    EXPECT_EQ(button.box.w, w);
    EXPECT_EQ(button.box.h, h);
}

// Runs the menu on blank surfaces in place of the real pictures. Tests send events through
// dispatch() and then call frame(), because handlers mostly record a click and the next frame acts
// on it.
class ScreensMenuTest : public testing_support::HeadlessTest {
  protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        setClips();
        backgroundPicture = makeSheet(640, 480);
        titlePicture = makeSheet(400, 150);
        fullscreenHintCaption = makeSheet(250, 20);
        buttonSheet = makeSheet(600, 200);
        obstacleSheet = makeSheet(720, 530);
        pauseBackground = makeSheet(640, 480);
        pauseCaption = makeSheet(100, 30);
        player1Picture = makeSheet(440, 140);
        player2Picture = makeSheet(440, 140);
        resetGame();
    }
    void TearDown() override {
        freeMenuButtons();
        backButton.destroy();
        obstacles.clear();
        // The list holds the addresses of the globals, so each pointer can be set to null as well
        // as its surface freed.
        for (SDL_Surface** picture :
             {&backgroundPicture, &titlePicture, &fullscreenHintCaption, &buttonSheet,
              &obstacleSheet, &pauseBackground, &pauseCaption, &player1Picture, &player2Picture}) {
            SDL_FreeSurface(*picture);
            *picture = nullptr;
        }
        HeadlessTest::TearDown();
    }
    // SetUp calls this once, and the tests that loop over cases call it again so that no case
    // inherits the last one's buttons or play state. The pictures are attached after the reset, so
    // they hold whatever the reset does to the players.
    void resetGame() {
        freeMenuButtons();
        backButton.destroy();
        testing_support::resetPlayState();
        player1.picture = player1Picture;
        player2.picture = player2Picture;
    }
    // One event as the main loop hands it on: noted, then given to the screen shown now.
    void dispatch() {
        notePointerEvent(event);
        // The state is looked up once per event, so a handler that changes gameState does not pass
        // the same event on to the next screen. A press that turns STATE_HIGH_SCORES into
        // STATE_MENU never reaches handleMenuEvent.
        if (gameState == STATE_MENU) {
            handleMenuEvent(event);
        } else if (gameState == STATE_PAUSE) {
            handlePauseEvent(event);
        } else if (gameState == STATE_HIGH_SCORES) {
            handleHighScoresEvent(event);
        }
    }
    void mouse(Uint8 type, Uint16 x, Uint16 y, Uint8 which = SDL_BUTTON_LEFT) {
        setMouseEvent(type, x, y, which);
        dispatch();
    }
    // Press and release are dispatched separately, and each goes to the screen current at that
    // moment. If the press changes the screen, the release lands on the new one.
    void click(Uint16 x, Uint16 y) {
        mouse(SDL_MOUSEBUTTONDOWN, x, y);
        mouse(SDL_MOUSEBUTTONUP, x, y);
    }
    void key(SDLKey sym) {
        setKeyEvent(SDL_KEYDOWN, sym, static_cast<Uint16>(sym));
        dispatch();
    }
    // Draws the menu or the pause screen only. Once a game has started, or on the high scores, a
    // call does nothing.
    void frame() {
        if (gameState == STATE_MENU) {
            menuFrame();
        } else if (gameState == STATE_PAUSE) {
            pauseFrame();
        }
    }
    // A view hides a button by zeroing its box, so a width other than 0 means the button is on
    // show.
    bool showsStartAndExit() const { return startButton.box.w != 0 && exitButton.box.w != 0; }
};

} // namespace

TEST_F(ScreensMenuTest, StartOpensTheModeChoiceAndTheRightButtonLeadsBack) {
    frame();
    EXPECT_EQ(Mix_PlayingMusic(), 0) << "the music cannot start here, yet the menu is drawn";
    EXPECT_EQ(backgroundX, -kBackgroundStep);
    expectBox(startButton, 205, 160, 230, 110);
    expectBox(exitButton, 205, 300, 230, 110);
    EXPECT_EQ(startButton.hoverClip, &buttonClips[kWideHighlight]);

    mouse(SDL_MOUSEBUTTONDOWN, kStartX, kStartY, SDL_BUTTON_RIGHT);
    frame();
    EXPECT_TRUE(showsStartAndExit()) << "the right button does nothing in this view";

    click(kStartX, kStartY);
    // The click sets the flag at once, but the boxes change only in the next frame, which lays out
    // the mode choice.
    EXPECT_EQ(startButton.clicked, 1);
    frame();
    expectBox(startButton, 0, 0, 0, 0);
    expectBox(exitButton, 0, 0, 0, 0);
    EXPECT_EQ(startButton.label, nullptr);
    EXPECT_EQ(startButton.hoverClip, nullptr);
    expectBox(onePlayerButton, 70, 240, 180, 160);
    expectBox(twoPlayerButton, 390, 240, 180, 160);
    EXPECT_EQ(onePlayerButton.hoverClip, &buttonClips[kSmallHighlight]);

    // The point (10, 10) is under no button, so it is the right button itself that leads back. It
    // clears the flag in the handler, and the frame after it restores the boxes.
    mouse(SDL_MOUSEBUTTONDOWN, 10, 10, SDL_BUTTON_RIGHT);
    EXPECT_EQ(startButton.clicked, 0);
    frame();
    expectBox(startButton, 205, 160, 230, 110);
    EXPECT_EQ(gameState, STATE_MENU);
}

TEST_F(ScreensMenuTest, ExitQuitsAtTheEndOfTheFrame) {
    frame();
    click(kExitX, kExitY);
    EXPECT_EQ(gameState, STATE_MENU);
    frame();
    EXPECT_EQ(gameState, STATE_QUIT);
}

TEST_F(ScreensMenuTest, TheSkyScrollsTwoPixelsAndWrapsAfterOnePictureWidth) {
    // Two steps short of the wrap: the first frame gives -638, and the second would give -640, the
    // full width of the picture, so it starts again at 0.
    backgroundX = -636;
    frame();
    EXPECT_EQ(backgroundX, -638);
    frame();
    EXPECT_EQ(backgroundX, 0);
}

TEST_F(ScreensMenuTest, AKeyLeavesTheHighlightUnderAPointerThatHasNotMoved) {
    frame();
    mouse(SDL_MOUSEMOTION, kStartX, kStartY);
    frame();
    ASSERT_EQ(startButton.clip, startButton.hoverClip);
    // SDL_Event is a union, so a key event has no pointer position to read. The highlight has to
    // come from the position noted at the last mouse event.
    key(SDLK_d);
    frame();
    EXPECT_EQ(startButton.clip, startButton.hoverClip) << "d pressed";
    setKeyEvent(SDL_KEYUP, SDLK_d, 0);
    dispatch();
    frame();
    EXPECT_EQ(startButton.clip, startButton.hoverClip) << "d released";
    EXPECT_NE(exitButton.clip, exitButton.hoverClip) << "only the button under the pointer";
}

TEST_F(ScreensMenuTest, TheDKeyTogglesDecorationsInBothViews) {
    // Each decoration takes four rolls, so these eight cover one frame of START and EXIT and one
    // frame of the mode choice.
    ScriptedDice::install({0, 100, 0, 0, 0, 100, 0, 0}); // one decoration in each of two frames
    key(SDLK_d);
    EXPECT_EQ(decorationsOn, 1);
    frame();
    click(kStartX, kStartY);
    frame();
    key(SDLK_d);
    EXPECT_EQ(decorationsOn, 0);
    key(SDLK_e);
    EXPECT_EQ(decorationsOn, 0);
}

TEST_F(ScreensMenuTest, DecorationsFlyOnlyWhileSwitchedOn) {
    for (int i = 0; i < 3; ++i) {
        appendSprite(createSprite());
    }
    // With decorations off, a menu frame also removes obstacles that are already there. The count
    // goes back to 1, not 0, so it reads 2 once the first decoration is added.
    frame();
    EXPECT_TRUE(obstacles.empty());
    EXPECT_EQ(spriteCount, 1);

    decorationsOn = 1;
    ScriptedDice::install({0, 100, 5, 10, 1, 200, 0, 10});
    frame();
    ASSERT_EQ(obstacles.size(), 1u);
    EXPECT_EQ(spriteCount, 2);
    EXPECT_LT(obstacles[0].box.x, kScreenWidth) << "moved in the frame that added it";
    frame();
    EXPECT_EQ(obstacles.size(), 2u) << "one decoration more per frame";

    // At the limit the frame must not roll at all. The total stays at the eight rolls that the two
    // earlier decorations used.
    spriteCount = kDecorationLimit;
    frame(); // an unscripted roll would fail the test
    EXPECT_EQ(obstacles.size(), 2u);
    EXPECT_EQ(ScriptedDice::calls, 8);
}

namespace {

// Leftovers of an earlier game that every start must clear.
void dirtyTheField() {
    // Every value here differs from what a start should leave, so a field the start forgets shows
    // up in the checks below.
    for (Player* player : {&player1, &player2}) {
        player->hearts = 0;
        player->falling = true;
        player->immune = false;
        player->xVel = 5;
        player->yVel = -5;
        player->box.x = 300;
        player->box.y = 500;
        // Passing 0 for the flags clears SDL_SRCALPHA, so the see-through picture found later must
        // come from the start itself.
        SDL_SetAlpha(player->picture, 0, 255);
    }
    appendSprite(createSprite());
    spriteCount = 9;
    maxSprites = 7;
    difficultyInterval = 80000;
    speedLevel = 3;
    coin.box.x = 200;
    coin.box.y = 200;
    for (RunTimer* timer : {&timer1, &timer2}) {
        timer->score = 55;
        timer->bonus = 1000;
    }
    hitTime1 = 77;
    hitTime2 = 77;
}

// The height is a parameter because it depends on the mode: 217 for a lone player, 160 and 320 for
// two.
void expectFreshPlayer(const Player& player, Sint16 y) {
    EXPECT_EQ(player.hearts, 3);
    EXPECT_EQ(player.box.x, 0);
    EXPECT_EQ(player.box.y, y);
    EXPECT_EQ(player.xVel, 0);
    EXPECT_EQ(player.yVel, 0);
    EXPECT_TRUE(player.immune);
    EXPECT_FALSE(player.falling);
    // SDL applies a surface's alpha only while SDL_SRCALPHA is set, so the flag and the value are
    // both checked. An alpha of 100 out of 255 draws the immune player faintly.
    EXPECT_TRUE(player.picture->flags & SDL_SRCALPHA);
    EXPECT_EQ(player.picture->format->alpha, 100);
}

void expectStartedTimer(const RunTimer& timer) {
    EXPECT_TRUE(timer.started);
    EXPECT_FALSE(timer.paused);
    EXPECT_EQ(timer.getTicks(), 0);
    EXPECT_EQ(timer.score, 0);
    EXPECT_EQ(timer.bonus, 0);
}

} // namespace

TEST_F(ScreensMenuTest, EachModeButtonStartsItsGameFromAFreshField) {
    struct Case {
        const char* mode;
        Uint16 x, y;
        bool twoPlayers;
    };
    const Case cases[] = {{"1P", kOnePlayerX, kOnePlayerY, false},
                          {"2P", kTwoPlayerX, kTwoPlayerY, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        resetGame();
        dirtyTheField();
        // Moves the clock away from its starting point, so a timer reading 0 shows that it began
        // at the moment of the start. The clock moves only by hand, so no time passes before the
        // check.
        ManualClock::advance(5000);
        frame();
        click(kStartX, kStartY);
        frame();
        click(c.x, c.y);
        EXPECT_EQ(gameState, STATE_MENU) << "the game starts in the frame, not in the handler";
        frame();

        EXPECT_EQ(gameState, STATE_PLAY);
        EXPECT_EQ(playerCount() == 1, !c.twoPlayers);
        EXPECT_EQ(playerCount() == 2, c.twoPlayers);
        EXPECT_EQ(startButton.clicked, 0) << "the next menu opens with START and EXIT";
        EXPECT_TRUE(obstacles.empty());
        EXPECT_EQ(spriteCount, 1);
        EXPECT_EQ(maxSprites, kFirstMaxSprites);
        EXPECT_EQ(difficultyInterval, kFirstDifficultyInterval);
        EXPECT_EQ(speedLevel, 0);
        EXPECT_EQ(coin.box.x, kCoinParkX);
        EXPECT_EQ(coin.box.y, kCoinParkY);
        expectStartedTimer(timer1);
        EXPECT_EQ(hitTime1, 0);
        if (c.twoPlayers) {
            expectFreshPlayer(player1, 160);
            expectFreshPlayer(player2, 320);
            expectStartedTimer(timer2);
            EXPECT_EQ(hitTime2, 0);
        } else {
            expectFreshPlayer(player1, 217);
            // The 0 is the value dirtyTheField() left, which shows that a one-player start does
            // not touch player 2.
            EXPECT_EQ(player2.hearts, 0) << "player 2 takes no part";
            EXPECT_FALSE(timer2.started);
        }

        // Back in the menu after the game: the mode ends and the timers stop.
        gameState = STATE_MENU;
        // One menu frame is enough to end the mode and stop the timers, although gameState was set
        // by hand here.
        frame();
        EXPECT_EQ(playerCount(), 0);
        EXPECT_FALSE(timer1.started || timer2.started);
        EXPECT_TRUE(showsStartAndExit());
    }
}

TEST_F(ScreensMenuTest, AStartClickInsideAModeButtonOnlyOpensTheChoice) {
    // START's hot area overlaps 1P at x 206 to 249 and 2P at x 391 to 434, y 241 to 269.
    for (Uint16 x : {220, 420}) {
        SCOPED_TRACE(x);
        resetGame();
        // A first visit to the mode choice leaves 1P and 2P standing where they were shown.
        frame();
        click(kStartX, kStartY);
        frame();
        mouse(SDL_MOUSEBUTTONDOWN, 10, 10, SDL_BUTTON_RIGHT);
        frame();
        // At y 250 the point is inside START and also inside the box that 1P (x 220) or 2P (x 420)
        // kept from the first visit. Only START may take the click.
        click(x, 250);
        EXPECT_EQ(startButton.clicked, 1);
        frame();
        // The first frame opens the mode choice. A click wrongly recorded for 1P or 2P would start
        // a game by this second one.
        frame();
        EXPECT_EQ(gameState, STATE_MENU);
        EXPECT_EQ(playerCount(), 0);
        EXPECT_TRUE(onePlayerButton.clip == onePlayerButton.hoverClip ||
                    twoPlayerButton.clip == twoPlayerButton.hoverClip)
            << "the button under the pointer is highlighted";
    }
}

TEST_F(ScreensMenuTest, TwoModeClicksInOnePassStartOnlyTheFirstGame) {
    frame();
    click(kStartX, kStartY);
    frame();
    click(kOnePlayerX, kOnePlayerY);
    // Both clicks arrive before any frame has run, so the one frame that follows finds them
    // together and must settle on a single mode.
    click(kTwoPlayerX, kTwoPlayerY);
    frame();
    EXPECT_EQ(gameState, STATE_PLAY);
    EXPECT_TRUE(playerCount() == 1);
    EXPECT_FALSE(playerCount() == 2) << "exactly one mode flag is set while a game runs";
}

TEST_F(ScreensMenuTest, BackToTheMenuAtAPointExitCoversDoesNotQuit) {
    gameState = STATE_PAUSE;
    frame();
    click(300, 380); // inside BACK TO MAIN MENU and inside EXIT
    EXPECT_EQ(gameState, STATE_MENU);
    frame();
    // The first menu frame puts EXIT under the resting pointer, and a second one gives a stray
    // click the chance to quit.
    frame();
    EXPECT_EQ(gameState, STATE_MENU);
    EXPECT_EQ(exitButton.clicked, 0);
    EXPECT_EQ(exitButton.clip, exitButton.hoverClip) << "only the highlight follows the pointer";
}

TEST_F(ScreensMenuTest, TheClickThatLeavesTheHighScoresDoesNotPressStart) {
    gameState = STATE_HIGH_SCORES;
    mouse(SDL_MOUSEBUTTONDOWN, kStartX, kStartY);
    EXPECT_EQ(gameState, STATE_MENU);
    frame();
    // The press went to the high scores and only the release reaches the menu, by now over START.
    // A release without its own press in the menu does not count.
    mouse(SDL_MOUSEBUTTONUP, kStartX, kStartY);
    frame();
    EXPECT_EQ(startButton.clicked, 0);
    EXPECT_TRUE(showsStartAndExit());
    // The next click on START, pressed in the menu, works.
    click(kStartX, kStartY);
    EXPECT_EQ(startButton.clicked, 1);
}

namespace {

class ScreensMenuMusicTest : public ScreensMenuTest {
  protected:
    // Set in the constructor because googletest calls SetUp only after construction, so the flag
    // is in place before the base fixture prepares anything.
    ScreensMenuMusicTest() { withAudio = true; }
    void TearDown() override {
        Mix_HaltMusic();
        // Closing the mixer keeps its channel count; with none left, a later test of this process
        // that asks about a channel finds none instead of freed memory.
        Mix_AllocateChannels(0);
        ScreensMenuTest::TearDown();
    }
};

} // namespace

// The hover blip belongs to each visit of a view: the mode choice opened after a game blips for a
// pointer moving onto the button that started that game.
TEST_F(ScreensMenuMusicTest, TheModeChoiceAfterAGameBlipsAgain) {
    std::vector<Uint8> silence(22050 * 4 * 10); // outlasts the test, so the channels count starts
    // Mix_QuickLoad_RAW does not copy the samples. The chunk plays straight from the vector, which
    // must outlive it.
    clickSound = Mix_QuickLoad_RAW(silence.data(), static_cast<Uint32>(silence.size()));
    for (int game = 0; game < 2; ++game) {
        SCOPED_TRACE(game);
        gameState = STATE_MENU;
        frame();
        click(kStartX, kStartY);
        frame();
        // Sounds from earlier clicks and visits are still playing, so the test compares with this
        // count and not with 0.
        int before = Mix_Playing(-1);
        mouse(SDL_MOUSEMOTION, kOnePlayerX, kOnePlayerY);
        // Still inside 1P, which reaches to x 250, so this second movement must add no blip of its
        // own.
        mouse(SDL_MOUSEMOTION, kOnePlayerX + 5, kOnePlayerY);
        EXPECT_EQ(Mix_Playing(-1), before + 1) << "one blip for this visit";
        click(kOnePlayerX, kOnePlayerY);
        frame();
        ASSERT_EQ(gameState, STATE_PLAY);
    }
    // Channels stop before the chunk is freed, and both happen before the vector behind them goes
    // out of scope.
    Mix_HaltChannel(-1);
    Mix_FreeChunk(clickSound);
    clickSound = nullptr;
}

// The song has not come (a browser fetches it late): the menu plays without it until it has.
TEST_F(ScreensMenuMusicTest, AMusicStartThatFailsIsTriedAgainNextFrame) {
    testing_support::ScratchGameDir dir;
    dir.remove("background_song.mp3");
    testing_support::ScratchGameDir::Enter inside(dir);
    frame();
    EXPECT_EQ(Mix_PlayingMusic(), 0);
    EXPECT_TRUE(showsStartAndExit()) << "the frame is drawn without its music";

    std::vector<Uint8> wave = silentWave(10);
    SDL_RWops* source = SDL_RWFromConstMem(wave.data(), static_cast<int>(wave.size()));
    // Stands in for the song arriving late. The music plays from source, which reads the bytes in
    // wave without copying them, so both must last until the music is freed.
    backgroundMusic = Mix_LoadMUS_RW(source);
    ASSERT_NE(backgroundMusic, nullptr) << Mix_GetError();
    frame();
    EXPECT_EQ(Mix_PlayingMusic(), 1);

    // Taken down in the reverse order of use: playback, then the music, then the stream it read
    // from. The global is set to null so that no later frame finds the freed music.
    Mix_HaltMusic();
    Mix_FreeMusic(backgroundMusic);
    backgroundMusic = nullptr;
    SDL_FreeRW(source);
}
