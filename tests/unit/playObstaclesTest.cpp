// The obstacle field and the coin: spawning and its rolls, the ramp, culling, re-entry, spin.
#include <gtest/gtest.h>

#include "media/assets.h"
#include "media/clips.h"
#include "play/coin.h"
#include "play/obstacles.h"
#include "play/runTimer.h"
#include "system/window.h"
#include "testSupport.h"

using testing_support::ManualClock;
using testing_support::ScriptedDice;

namespace {

class PlayObstaclesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        setClips();
        ManualClock::install(1000);
        testing_support::resetPlayState();
    }
    void TearDown() override {
        ScriptedDice::uninstall();
        ManualClock::uninstall();
        testing_support::resetPlayState();
    }
};

Sprite obstacleAt(Sint16 x, Uint16 w) {
    Sprite obstacle = {};
    obstacle.box = SDL_Rect{x, 100, w, 40};
    return obstacle;
}

} // namespace

TEST_F(PlayObstaclesTest, SpawnRollsKindRowAndSpeedsInThatOrder) {
    ScriptedDice::install({18 * 5 + 17, 480 + 479, 3, 4});
    spawnObstacle(0);
    EXPECT_EQ(ScriptedDice::calls, 4);
    ASSERT_EQ(obstacles.size(), 1u);
    const Sprite& obstacle = obstacles.back();
    EXPECT_EQ(obstacle.clip, &obstacleClips[17]);
    EXPECT_EQ(obstacle.box.w, 50);
    EXPECT_EQ(obstacle.box.h, 230);
    EXPECT_EQ(obstacle.box.x, 640);
    EXPECT_EQ(obstacle.box.y, 479); // it may start almost wholly below the window
    EXPECT_EQ(obstacle.xVel, -13);
    EXPECT_EQ(obstacle.yVel, -1);
    EXPECT_EQ(obstacle.picture, obstacleSheet);
    EXPECT_FALSE(obstacle.animated);
    EXPECT_EQ(spriteCount, 2);
}

TEST_F(PlayObstaclesTest, SpeedsSpreadWiderWithTheLevel) {
    struct Case {
        int level;
        Sint32 fastest, slowest; // xVel at the highest and the lowest roll
        Sint32 up, down;         // yVel at the lowest and the highest roll
    };
    const Case cases[] = {
        {0, -19, -10, -5, 4},
        {1, -20, -10, -5, 5},
        {2, -21, -10, -6, 5},
        {10, -29, -10, -10, 9},
    };
    for (const Case& c : cases) {
        int top = c.level + 10 - 1; // the largest remainder a roll can leave
        ScriptedDice::install({0, 0, top, 0, 0, 0, 0, top});
        spawnObstacle(c.level);
        spawnObstacle(c.level);
        ASSERT_EQ(obstacles.size(), 2u);
        EXPECT_EQ(obstacles[0].xVel, c.fastest) << "level " << c.level;
        EXPECT_EQ(obstacles[0].yVel, c.up) << "level " << c.level;
        EXPECT_EQ(obstacles[1].xVel, c.slowest) << "level " << c.level;
        EXPECT_EQ(obstacles[1].yVel, c.down) << "level " << c.level;
        obstacles.clear();
    }
}

TEST_F(PlayObstaclesTest, DifficultyStepsOnceTheRunTimePassesTheInterval) {
    timer1.start();
    ManualClock::advance(10000);
    advanceDifficulty();
    EXPECT_EQ(speedLevel, 0) << "exactly 10000 ms is not yet past";
    ManualClock::advance(1);
    advanceDifficulty();
    EXPECT_EQ(speedLevel, 1);
    EXPECT_EQ(maxSprites, 3);
    EXPECT_EQ(difficultyInterval, 20000);
    advanceDifficulty();
    EXPECT_EQ(speedLevel, 1) << "one step per frame";

    ManualClock::advance(60000); // far past several intervals: still one step per call
    advanceDifficulty();
    EXPECT_EQ(speedLevel, 2);
    EXPECT_EQ(difficultyInterval, 40000);

    timer1.pause();
    advanceDifficulty(); // the frozen 70001 ms are still past 40000
    EXPECT_EQ(speedLevel, 3);
    ManualClock::advance(100000);
    advanceDifficulty(); // while paused the run time stands still
    EXPECT_EQ(speedLevel, 3);
    EXPECT_EQ(difficultyInterval, 80000);
}

TEST_F(PlayObstaclesTest, TheIntervalStopsDoublingWhereItWouldNoLongerFit) {
    difficultyInterval = 1500000000;
    timer1.start();
    ManualClock::advance(1600000000);
    advanceDifficulty();
    EXPECT_EQ(speedLevel, 1);
    EXPECT_EQ(difficultyInterval, 2147483647);
    advanceDifficulty();
    EXPECT_EQ(speedLevel, 1);
}

TEST_F(PlayObstaclesTest, CullingRemovesEveryObstacleWhollyPastTheLeftEdgeInOnePass) {
    obstacles = {obstacleAt(-61, 60), obstacleAt(-60, 60), obstacleAt(-300, 280),
                 obstacleAt(620, 60)};
    obstacles[1].box.y = -500; // off the top: not culled for that
    spriteCount = 5;
    cullObstacles();
    ASSERT_EQ(obstacles.size(), 2u);
    EXPECT_EQ(spriteCount, 3);
    EXPECT_EQ(obstacles[0].box.x, -60) << "the right edge still on column 0";
    EXPECT_EQ(obstacles[1].box.x, 620) << "order kept";
}

TEST_F(PlayObstaclesTest, MotionWrapsInSixteenBits) {
    Sprite sprite = obstacleAt(32760, 10);
    sprite.xVel = 10;
    sprite.yVel = -7;
    moveSprite(sprite);
    EXPECT_EQ(sprite.box.x, -32766);
    EXPECT_EQ(sprite.box.y, 93);
}

TEST_F(PlayObstaclesTest, TheCoinMayReturnOnlyOnceWhollyPastTheLeftEdge) {
    struct Case {
        Sint16 x;
        std::vector<int> rolls;
        Sint16 expectX, expectY;
        Sint32 expectXVel;
    };
    const Case cases[] = {
        {-32, {}, -32, 0, 0},                      // a column still on screen: no roll at all
        {-33, {200 + 1, 448 + 447}, 640, 447, -5}, // re-enters on the lowest row that fits
        {-33, {2}, -33, 0, 0},                     // any other roll: stays
        {-100, {0}, -100, 0, 0},
    };
    for (const Case& c : cases) {
        coin = Sprite{};
        coin.box.x = c.x;
        ScriptedDice::install(c.rolls);
        prepareCoin();
        EXPECT_EQ(ScriptedDice::calls, static_cast<int>(c.rolls.size())) << "x " << c.x;
        EXPECT_EQ(coin.box.x, c.expectX) << "x " << c.x;
        EXPECT_EQ(coin.box.y, c.expectY) << "x " << c.x;
        EXPECT_EQ(coin.xVel, c.expectXVel) << "x " << c.x;
    }
}

TEST_F(PlayObstaclesTest, TheCoinSpinsThroughItsSixteenFrames) {
    // A screen and a sheet of their own: the coin is drawn as in play, parked off the screen.
    SDL_Surface* const playScreen = screen;
    SDL_Surface* const playSheet = coinSheet;
    coinSheet = testing_support::makeSheet(128, 128); // before the screen: no video mode to match
    screen = SDL_CreateRGBSurface(SDL_SWSURFACE, 640, 480, 32, 0xFF0000, 0x00FF00, 0x0000FF, 0);
    ScriptedDice::install(std::vector<int>(40, 0));
    for (int drawn = 0; drawn < 40; ++drawn) {
        prepareCoin();
        ASSERT_EQ(coin.clip, &coinClips[drawn % 16]) << "frame " << drawn;
        EXPECT_EQ(coin.box.w, 32);
        EXPECT_EQ(coin.box.h, 32);
        EXPECT_EQ(coin.picture, coinSheet);
        drawSprite(coin);
    }
    EXPECT_EQ(coin.frame, 40 % 16);
    SDL_FreeSurface(coinSheet);
    SDL_FreeSurface(screen);
    coinSheet = playSheet;
    screen = playScreen;
}
