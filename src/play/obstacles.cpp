// The obstacle field: spawning at the right edge, culling past the left edge, the difficulty ramp.
#include "play/obstacles.h"

#include <algorithm>
#include <limits>

#include "media/assets.h"
#include "media/clips.h"
#include "play/playerSlots.h"
#include "play/randomNumbers.h"
#include "play/runTimer.h"
#include "system/window.h"

static constexpr int kSlowestSpeed = 10; // pixels per frame leftwards, at any level
static constexpr int kSpeedSpread = 10;  // the spread of speeds at level 0; each level adds one
static constexpr int kDriftBias = 5;     // centres the vertical drift on 0 at level 0
// As the game's rules have it, an empty field counts one sprite, not the three made at start, so
// play keeps at most maxSprites - 1 obstacles in flight.
static constexpr Sint32 kEmptyFieldSprites = 1;
static constexpr Sint32 kFirstSpeedLevel = 0;

ObstacleField obstacleField;
std::vector<Sprite>& obstacles = obstacleField.obstacles;
Sint32& maxSprites = obstacleField.maxSprites;
Sint32& difficultyInterval = obstacleField.difficultyInterval;
Sint32& speedLevel = obstacleField.speedLevel;

void appendSprite(const Sprite& sprite) {
    obstacles.push_back(sprite);
}

void clearObstacles() {
    obstacles.clear();
    spriteCount = kEmptyFieldSprites;
}

void resetObstacleField() {
    difficultyInterval = kFirstDifficultyInterval;
    clearObstacles();
    maxSprites = kFirstMaxSprites;
    speedLevel = kFirstSpeedLevel;
}

// The new obstacle of kind k, still at the origin and at rest.
static Sprite obstacleOfKind(int kind) {
    Sprite obstacle = createSprite();
    obstacle.box.w = obstacleClips[kind].w;
    obstacle.box.h = obstacleClips[kind].h;
    obstacle.picture = obstacleSheet;
    obstacle.clip = &obstacleClips[kind];
    return obstacle;
}

void spawnObstacle(int level) {
    // The order of the rolls is fixed: kind, row, horizontal speed, vertical speed.
    int kind = nextRandom() % kObstacleKinds;
    appendSprite(obstacleOfKind(kind));
    Sprite& obstacle = obstacles.back();
    obstacle.box.x = kScreenWidth;
    obstacle.box.y = static_cast<Sint16>(nextRandom() % kScreenHeight);
    int spread = level + kSpeedSpread;
    obstacle.xVel = -kSlowestSpeed - nextRandom() % spread;
    obstacle.yVel = nextRandom() % spread - level / 2 - kDriftBias;
}

void cullObstacles() {
    auto pastLeftEdge = [](const Sprite& obstacle) {
        return static_cast<int>(obstacle.box.x) + static_cast<int>(obstacle.box.w) < 0;
    };
    auto kept = std::remove_if(obstacles.begin(), obstacles.end(), pastLeftEdge);
    spriteCount -= static_cast<Sint32>(obstacles.end() - kept);
    obstacles.erase(kept, obstacles.end());
}

void advanceDifficulty() {
    // As the game's rules have it, player 1's run time alone drives the ramp, in either mode.
    if (playerSlots[0].timer.getTicks() <= difficultyInterval) {
        return;
    }
    ++speedLevel;
    ++maxSprites;
    // After some two weeks of flying the next doubling no longer fits: the last step stays.
    constexpr Sint32 kLongestInterval = std::numeric_limits<Sint32>::max();
    difficultyInterval =
        difficultyInterval > kLongestInterval / 2 ? kLongestInterval : difficultyInterval * 2;
}
