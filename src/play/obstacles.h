// The obstacles in flight (also the menu's decorations), their spawning, culling and the ramp.
#pragma once

#include <vector>

#include "play/sprite.h"

constexpr Sint32 kFirstDifficultyInterval = 10000;
constexpr Sint32 kFirstMaxSprites = 2;
constexpr int kDecorationLevel = 10;
constexpr Sint32 kDecorationLimit = 1000;

// The field as the first frame finds it, one record: the names below are its members.
struct ObstacleField {
    std::vector<Sprite> obstacles;        // in insertion order; held by value
    Sint32 maxSprites = kFirstMaxSprites; // play spawns while spriteCount is below this
    Sint32 difficultyInterval =
        kFirstDifficultyInterval; // run time that must pass for the next step
    Sint32 speedLevel = 0;        // feeds the velocity formulas
};
extern ObstacleField obstacleField;

extern std::vector<Sprite>& obstacles;
extern Sint32& maxSprites;
extern Sint32& difficultyInterval;
extern Sint32& speedLevel;

void appendSprite(const Sprite& sprite);
// Empties the field: no obstacle in flight.
void clearObstacles();
// The field of a new game: empty, two obstacles at most, speed level 0, the first step at 10 s.
void resetObstacleField();
// One new obstacle at the right edge on a random row, with speeds for the level.
void spawnObstacle(int level);
// Removes every obstacle wholly left of the window.
void cullObstacles();
// One step of difficulty once player 1's run time passes the interval.
void advanceDifficulty();
