// The rectangles that cut the sprite sheets into poses, highlights, obstacles and coin frames.
#pragma once

#include <SDL.h>

constexpr int kPlayerClipCount = 7;
constexpr int kButtonClipCount = 3;
constexpr int kObstacleKinds = 18;
constexpr int kCoinFrames = 16;

// Character poses, indexes into playerClips.
constexpr int kPoseLevel = 0;
constexpr int kPoseForwardDown = 1;
constexpr int kPoseDown = 2;
constexpr int kPoseForwardUp = 3;
constexpr int kPoseUp = 4;
constexpr int kPoseBackward = 5;
constexpr int kPoseHit = 6;

// Button highlights, indexes into buttonClips.
constexpr int kNoHighlight = 0;
constexpr int kWideHighlight = 1;
constexpr int kSmallHighlight = 2;

extern SDL_Rect playerClips[kPlayerClipCount]; // poses on both character sheets
extern SDL_Rect buttonClips[kButtonClipCount]; // highlights on the button sheet
extern SDL_Rect obstacleClips[kObstacleKinds]; // one per obstacle kind on the obstacle sheet
extern SDL_Rect coinClips[kCoinFrames];        // the spinning coin, column by column

// Fills the four tables; called once at start-up, after the pictures are loaded.
void setClips();

// The sheets the clip tables cut.
enum class ClipSheet { Player, Button, Obstacle, Coin };

struct SheetSize {
    int w;
    int h;
};

// The least size of a sheet that holds every clip cut from it; a smaller picture would show
// nothing, or only part, of some pose, highlight, obstacle or coin frame.
SheetSize neededSheetSize(ClipSheet sheet);
