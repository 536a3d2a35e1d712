// One frame of play: the order of its steps, the end of a game in either mode, and sound that
// never keeps a frame from being played and drawn.
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "media/assets.h"
#include "media/clips.h"
#include "media/collisionMask.h"
#include "media/sound.h"
#include "play/coin.h"
#include "play/collision.h"
#include "play/gameState.h"
#include "play/newGame.h"
#include "play/obstacles.h"
#include "play/playFrame.h"
#include "play/player.h"
#include "play/randomNumbers.h"
#include "play/runTimer.h"
#include "play/scrollingBackground.h"
#include "screens/mainMenu.h"
#include "screens/nameEntryKeys.h"
#include "screens/playScreen.h"
#include "system/window.h"
#include "testData.h"
#include "testSupport.h"

using testing_support::HeadlessTest;
using testing_support::makeSheet;
using testing_support::ManualClock;
using testing_support::paintOpaque;
using testing_support::screenPixel;
using testing_support::ScriptedDice;
using testing_support::silentWave;

namespace {

// The same colour that SetUp fills the background with (0x64, 0x96, 0xFA), so a screen pixel that
// still holds it has nothing drawn over the sky.
constexpr Uint32 kSky = 0x6496FA;
constexpr int kNoReturn = 0; // a coin roll that keeps the coin away

// Serves as the random source where a test runs too many frames to script each roll. Its 0 equals
// kNoReturn, so the coin stays away too.
int alwaysZero() {
    return 0;
}

// The surface belongs to the caller; here SetUp keeps it in a global and TearDown frees it.
SDL_Surface* filledSheet(int w, int h, Uint8 r, Uint8 g, Uint8 b) {
    SDL_Surface* sheet = makeSheet(w, h);
    SDL_FillRect(sheet, nullptr, SDL_MapRGB(sheet->format, r, g, b));
    return sheet;
}

// Runs whole frames on sheets painted fully opaque, with time that passes only when a test
// advances the clock. Each test begins in a one-player game and then changes the globals it needs.
// A game start leaves the characters immune, so a test about hits or pushes has to call
// makeFlying() first.
class PlayFrameTest : public HeadlessTest {
  protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        setClips();
        backgroundPicture = filledSheet(640, 480, 0x64, 0x96, 0xFA);
        player1Picture = makeSheet(440, 140);
        paintOpaque(player1Picture, 0, 0, 440, 140);
        player2Picture = makeSheet(440, 140);
        paintOpaque(player2Picture, 0, 0, 440, 140);
        obstacleSheet = makeSheet(720, 530);
        paintOpaque(obstacleSheet, 0, 0, 720, 530);
        coinSheet = makeSheet(128, 128);
        paintOpaque(coinSheet, 0, 0, 128, 128);
        heartPicture = makeSheet(20, 20);
        paintOpaque(heartPicture, 0, 0, 20, 20);
        // Comes last because it hands the sheets made above to the characters.
        startGame(false);
    }
    void TearDown() override {
        // Walks the addresses of the globals rather than their values, so that each one is nulled
        // as well as freed and no later test finds a freed sheet.
        for (SDL_Surface** picture : {&backgroundPicture, &player1Picture, &player2Picture,
                                      &obstacleSheet, &coinSheet, &heartPicture}) {
            SDL_FreeSurface(*picture);
            *picture = nullptr;
        }
        testing_support::resetPlayState();
        HeadlessTest::TearDown();
    }

    // The field and characters as a game start leaves them.
    void startGame(bool twoPlayers) {
        testing_support::resetPlayState();
        gameState = STATE_PLAY;
        playersInGame = twoPlayers ? 2 : 1;
        player1.box = SDL_Rect{0, 160, kPlayerWidth, kPlayerHeight};
        player1.picture = player1Picture;
        player1.clip = &playerClips[kPoseLevel];
        // Player 2 takes over everything from player 1, and then only its row and picture are
        // changed.
        player2 = player1;
        player2.box.y = 320;
        player2.picture = player2Picture;
        // The pictures have to be in place by now: resetPlayer() also fades the character's
        // picture to the immune alpha.
        resetPlayer(player1, 0, 160);
        resetPlayer(player2, 0, 320);
        timer1.start();
        timer2.start();
        hitTime1 = hitTime2 = 0;
    }

    // An obstacle already in flight, counted as spawned.
    void addObstacle(Sint16 x, Sint16 y, Sint32 xVel, Sint32 yVel) {
        Sprite obstacle = {};
        obstacle.box = SDL_Rect{x, y, obstacleClips[9].w, obstacleClips[9].h};
        obstacle.picture = obstacleSheet;
        obstacle.clip = &obstacleClips[9];
        obstacle.xVel = xVel;
        obstacle.yVel = yVel;
        obstacles.push_back(obstacle);
        // Keeps the count in step with the list, as spawnObstacle() does. At level 0 one obstacle
        // already fills the limit, so the next frame spawns none and makes no spawn rolls.
        ++spriteCount;
    }

    // Ends the immunity of a game start, both the flag and the faded picture, so that hits and
    // pushes count. It leaves the falling flag alone.
    static void makeFlying(Player& player, Sint16 x, Sint16 y) {
        player.immune = false;
        setPictureAlpha(player.picture, kOpaqueAlpha);
        player.box.x = x;
        player.box.y = y;
    }

    // With no hearts left the fall is final. From row 475 one move of 10 pixels ends at 485, past
    // the window's 480 rows, and the character stays there.
    static void knockOut(Player& player, Sint16 y) {
        player.hearts = 0;
        player.falling = true;
        player.immune = false;
        player.box.y = y;
    }
};

} // namespace

TEST_F(PlayFrameTest, WithoutAmbienceTheFrameIsStillPlayedAndDrawn) {
    ASSERT_EQ(ambienceSound, nullptr); // and no mixer: the loop cannot start
    player1.xVel = 15;
    timer1.bonus = 2000;
    // The first four rolls are the new obstacle's kind, row, sideways speed and vertical speed;
    // the fifth is the coin's.
    ScriptedDice::install({0, 100, 0, 0, kNoReturn});
    playFrame();
    EXPECT_EQ(player1.box.x, 15);
    EXPECT_EQ(obstacles.size(), 1u);
    // The clock has not moved since the start, so the score is the bonus alone.
    EXPECT_EQ(timer1.score, 2000);
    EXPECT_NE(screenPixel(20, 180), kSky) << "the character is drawn";
    EXPECT_EQ(screenPixel(300, 300), kSky) << "the sky is drawn";
    EXPECT_NE(screenPixel(10, 10), kSky) << "the hearts are drawn";
}

TEST_F(PlayFrameTest, AtLevelZeroOneObstacleFliesAtATime) {
    // Five rolls serve the first frame, which spawns, and one serves the second, which rolls for
    // the coin only. The empty script checked below shows that the second frame tried no spawn.
    ScriptedDice::install({0, 100, 0, 0, kNoReturn, kNoReturn});
    playFrame();
    playFrame();
    EXPECT_TRUE(ScriptedDice::rolls.empty());
    ASSERT_EQ(obstacles.size(), 1u);
    EXPECT_EQ(obstacles[0].box.x, 640 - 2 * 10) << "spawned, then moved in both frames";
    EXPECT_EQ(spriteCount, 2);
}

TEST_F(PlayFrameTest, TheFrameThatPassesTenSecondsSpawnsASecondObstacleAtLevelOne) {
    // Fills the limit of level 0, so a second obstacle can appear only if the level rises before
    // the spawn within the same frame.
    addObstacle(300, 100, -10, 0);
    // One millisecond more than needed to reach 10000, because the step comes only once the
    // interval is passed.
    ManualClock::advance(10001);
    // At level 1 the speed roll can reach 10: an obstacle 20 pixels a frame fast.
    ScriptedDice::install({0, 100, 10, 0, kNoReturn});
    playFrame();
    EXPECT_EQ(speedLevel, 1);
    ASSERT_EQ(obstacles.size(), 2u);
    // A speed roll leaves a remainder below 10 + level, which is added to 10. At level 1 a roll of
    // 10 stays 10 and gives -20; at level 0 it would have wrapped to 0 and given -10.
    EXPECT_EQ(obstacles[1].xVel, -20);
    EXPECT_EQ(spriteCount, 3);
}

TEST_F(PlayFrameTest, ThingsMoveBeforeTheyAreTestedAndAreTestedBeforeTheyAreDrawn) {
    makeFlying(player1, 100, 100);
    // The move takes it from column 161 to 151, the last column of the 52-pixel box that starts at
    // 100.
    addObstacle(161, 100, -10, 0); // reaches the character only by this frame's move
    ScriptedDice::install({kNoReturn, kNoReturn});
    playFrame();
    EXPECT_TRUE(player1.falling);
    EXPECT_EQ(player1.hearts, 2);
    EXPECT_EQ(player1.clip, &playerClips[kPoseLevel]) << "drawn in the pose it was hit in";
    EXPECT_FALSE(timer1.paused) << "the run time stops only from the next frame";
    ManualClock::advance(33);
    // Read after the clock moved, while the timer still runs, so these ticks include the 33 ms.
    // The next frame pauses the timer and must keep them.
    Sint32 ticks = timer1.getTicks();
    playFrame();
    EXPECT_EQ(player1.clip, &playerClips[kPoseHit]) << "falling from the next frame";
    EXPECT_TRUE(timer1.paused);
    EXPECT_EQ(timer1.getTicks(), ticks);
}

// Seen in play with the real sheets: a character flying down to (75, 380) past obstacle 4 at
// (112, 356). The level pose of the frame before would touch it; the diving pose drawn does not.
TEST_F(PlayFrameTest, AHitIsDecidedOnThePoseThatIsDrawn) {
    const std::string data = NUBELORA_DATA_DIR;
    SDL_Surface* hero = loadImage((data + "/character.png").c_str());
    SDL_Surface* sheet = loadImage((data + "/object.png").c_str());
    ASSERT_NE(hero, nullptr);
    ASSERT_NE(sheet, nullptr);
    addCollisionMask(hero);
    addCollisionMask(sheet);
    player1.picture = hero;
    makeFlying(player1, 75, 365);
    player1.yVel = 15;
    player1.clip = &playerClips[kPoseLevel]; // the pose of the frame before
    Sprite obstacle = {};
    obstacle.picture = sheet;
    obstacle.clip = &obstacleClips[4];
    obstacle.box = SDL_Rect{112, 356, obstacle.clip->w, obstacle.clip->h};
    obstacles.push_back(obstacle);
    // The obstacle was put in the list by hand, without counting it; a full count keeps the frame
    // from spawning another, so the coin's roll is the only one.
    spriteCount = maxSprites;
    const SDL_Rect movedTo = {75, 380, kPlayerWidth, kPlayerHeight};
    // Guards the test itself: if the old pose missed the obstacle as well, the frame would pass
    // whichever pose it tested. The row is 365 + 15 = 380.
    ASSERT_TRUE(picturesOverlap(hero, &playerClips[kPoseLevel], movedTo, sheet, obstacle.clip,
                                obstacle.box))
        << "the level pose there would be hit";
    ScriptedDice::install({kNoReturn});
    playFrame();
    EXPECT_EQ(player1.box.y, 380);
    EXPECT_EQ(player1.clip, &playerClips[kPoseDown]);
    EXPECT_EQ(player1.hearts, kStartHearts) << "the diving pose shown misses the obstacle";
    EXPECT_FALSE(player1.falling);
    freeCollisionMasks();
    SDL_FreeSurface(hero);
    SDL_FreeSurface(sheet);
}

TEST_F(PlayFrameTest, AOnePlayerGameEndsTheFrameAfterTheCharacterDropsOut) {
    // The first frame drops the character from 475 to 485, and only the second finds it below the
    // window and ends the game.
    knockOut(player1, 475);
    addObstacle(300, 300, -10, 0);
    timer1.bonus = 1000;
    ScriptedDice::install({kNoReturn, kNoReturn});
    playFrame();
    EXPECT_EQ(gameState, STATE_PLAY);
    EXPECT_EQ(player1.box.y, 485);
    // Values that SDL would not report here, so a query that wrote nothing could not pass for a
    // delay of 0.
    int delay = -1, interval = -1;
    SDL_GetKeyRepeat(&delay, &interval);
    EXPECT_EQ(delay, 0) << "no key repeat in play";
    playScreenFrame(); // play as the main loop runs it, with the name entry's keys
    EXPECT_EQ(gameState, STATE_GAME_OVER);
    SDL_GetKeyRepeat(&delay, &interval);
    EXPECT_EQ(delay, SDL_DEFAULT_REPEAT_DELAY) << "held keys repeat on the name entry";
    EXPECT_EQ(interval, SDL_DEFAULT_REPEAT_INTERVAL);
    closeNameEntryKeys();
    EXPECT_TRUE(timer1.paused);
    EXPECT_EQ(obstacles[0].box.x, 280) << "the last frame still moves everything";
    EXPECT_EQ(timer1.score, 1000) << "and draws the score";
}

TEST_F(PlayFrameTest, ATwoPlayerGameGoesOnUntilBothAreOut) {
    startGame(true);
    // Already below the window, so player 1 is out from the first frame on.
    knockOut(player1, 485);
    makeFlying(player2, 300, 400);
    player2.hearts = 1;
    ManualClock::advance(5000);
    // Frozen at 5000 ms, short of the 10000 ms that the first level step needs, while player 2's
    // timer runs on to 30000 ms.
    timer1.pause(); // player 1 went out at 5 s of run time
    ManualClock::advance(25000);
    // Zero rolls give speeds of -10 and -5 from row 0, so the obstacles leave through the top and
    // never come near player 2 at row 400, who has a single heart to lose.
    setRandomSource(alwaysZero); // every obstacle starts in the top corner and flies up
    for (int frame = 0; frame < 100; ++frame) {
        playFrame();
        ASSERT_EQ(gameState, STATE_PLAY) << "frame " << frame;
    }
    EXPECT_EQ(player1.box.y, 485) << "out for good";
    EXPECT_EQ(speedLevel, 0) << "the ramp follows player 1's run time alone";
    // 30000 ms of run time at one point per 10 ms, with no bonus.
    EXPECT_EQ(timer2.score, 3000) << "player 2 still flies and scores";

    knockOut(player2, 475);
    playFrame();
    EXPECT_EQ(gameState, STATE_PLAY);
    playFrame();
    EXPECT_EQ(gameState, STATE_GAME_OVER);
    EXPECT_TRUE(timer1.paused);
    EXPECT_TRUE(timer2.paused);
}

// Player 1 moves down from 100 to 115, so its 45-pixel box ends at 160 and overlaps player 2 at
// 150. A push carries player 2 along by the same 15, to 165. Without a push it stays at 150, or
// sinks by its own fall of 10 to 160. In a one-player game even that fall does not happen.
TEST_F(PlayFrameTest, CharactersPushOnlyWhenNeitherIsImmuneOrFalling) {
    struct Case {
        const char* what;
        bool twoPlayers;
        bool immune1, falling1, immune2, falling2;
        Sint16 expectY2;
    };
    const Case cases[] = {
        {"both flying", true, false, false, false, false, 165},
        {"player 1 immune", true, true, false, false, false, 150},
        {"player 1 falling", true, false, true, false, false, 150},
        {"player 2 immune", true, false, false, true, false, 150},
        {"player 2 falling", true, false, false, false, true, 160},
        {"one-player game: player 2 takes no part", false, false, false, false, true, 150},
    };
    for (const Case& c : cases) {
        // Each row needs a new start, which also clears the falling flags of the row before.
        startGame(c.twoPlayers);
        makeFlying(player1, 100, 100);
        makeFlying(player2, 100, 150);
        player1.yVel = 15;
        // Set after makeFlying(), which would clear the immunity again.
        player1.immune = c.immune1;
        player1.falling = c.falling1;
        player2.immune = c.immune2;
        player2.falling = c.falling2;
        spriteCount = maxSprites; // no obstacle this frame
        ScriptedDice::install({kNoReturn});
        playFrame();
        EXPECT_EQ(player2.box.y, c.expectY2) << c.what;
    }
}

// A push may carry a character past the window's edge: it is drawn there in that frame, and its
// own move of the next frame brings it back inside.
TEST_F(PlayFrameTest, APushPastAnEdgeIsUndoneByTheNextMove) {
    // In the first row player 1 moves from 380 to 395 and pushes player 2 from 430 to 445; its
    // next move holds it at 435, the lowest row for a 45-pixel box in 480. In the second row
    // player 2 moves left by 15 and takes player 1 from 5 to -10, which the next move brings back
    // to 0.
    struct Case {
        const char* what;
        Sint16 x1, y1, x2, y2;
        Sint32 xVel2, yVel1;
        Sint16 pushedX1, pushedY2; // after the push
        Sint16 backX1, backY2;     // after the next frame's move
    };
    const Case cases[] = {
        {"player 1 carries player 2 down past the bottom", 100, 380, 100, 430, 0, 15, 100, 445, 100,
         435},
        {"player 2 carries player 1 left past the left edge", 5, 200, 50, 200, -15, 0, -10, 200, 0,
         200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        startGame(true);
        makeFlying(player1, c.x1, c.y1);
        makeFlying(player2, c.x2, c.y2);
        player1.yVel = c.yVel1;
        player2.xVel = c.xVel2;
        spriteCount = maxSprites; // no obstacle
        ScriptedDice::install({kNoReturn, kNoReturn});
        playFrame();
        EXPECT_EQ(player1.box.x, c.pushedX1);
        EXPECT_EQ(player2.box.y, c.pushedY2);
        player1.yVel = 0; // the keys let go: only the pushed character's own move is left
        player2.xVel = 0;
        playFrame();
        EXPECT_EQ(player1.box.x, c.backX1);
        EXPECT_EQ(player2.box.y, c.backY2);
    }
}

namespace {

class PlayFrameSoundTest : public PlayFrameTest {
  protected:
    // Set in the constructor because SetUp() runs after it and is where the base fixture starts
    // SDL.
    PlayFrameSoundTest() { withAudio = true; }
    // Playback is halted before the sounds are freed, as the mixer may still be reading them, and
    // the base fixture's teardown comes last.
    void TearDown() override {
        Mix_HaltChannel(-1);
        Mix_HaltMusic();
        if (ambienceSound != nullptr) {
            Mix_FreeChunk(ambienceSound);
            ambienceSound = nullptr;
        }
        if (backgroundMusic != nullptr) {
            Mix_FreeMusic(backgroundMusic);
            backgroundMusic = nullptr;
        }
        PlayFrameTest::TearDown();
    }
    // Both the music stream and the ambience chunk read straight from this buffer without copying
    // it. As a member it outlives them, since TearDown() frees them before the fixture is
    // destroyed.
    std::vector<Uint8> wave = silentWave();
};

} // namespace

TEST_F(PlayFrameSoundTest, PlayHaltsTheMusicAndKeepsTheAmbienceLooping) {
    SDL_RWops* source = SDL_RWFromConstMem(wave.data(), static_cast<int>(wave.size()));
    // The last argument makes the mixer close the source itself, so the test does not.
    backgroundMusic = Mix_LoadMUSType_RW(source, MUS_WAV, 1);
    ASSERT_NE(backgroundMusic, nullptr) << Mix_GetError();
    ASSERT_EQ(Mix_PlayMusic(backgroundMusic, -1), 0) << Mix_GetError();
    ASSERT_EQ(Mix_PlayingMusic(), 1);
    spriteCount = maxSprites;
    ScriptedDice::install({kNoReturn, kNoReturn, kNoReturn});

    playFrame(); // no ambience yet: played and drawn all the same
    EXPECT_EQ(Mix_PlayingMusic(), 0);
    EXPECT_EQ(Mix_Playing(kAmbienceChannel), 0);

    // The chunk takes raw samples, so the 44 bytes in front of them are skipped in both the
    // pointer and the length.
    ambienceSound = Mix_QuickLoad_RAW(wave.data() + 44, static_cast<Uint32>(wave.size() - 44));
    ASSERT_NE(ambienceSound, nullptr);
    playFrame(); // the next frame tries again
    EXPECT_EQ(Mix_Playing(kAmbienceChannel), 1);
    Mix_HaltChannel(kAmbienceChannel); // as the pause screen does
    playFrame();
    EXPECT_EQ(Mix_Playing(kAmbienceChannel), 1);
}
