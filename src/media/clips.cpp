// The clip tables: where each pose, highlight, obstacle and coin frame sits on its sheet.
#include "media/clips.h"

#include <algorithm>

// Cuts sprite sheets into rectangles, held as constant layouts that setClips copies into the
// global tables used for drawing. Coin frames form a regular grid, so they are calculated instead
// of listed. Until setClips runs, every global rectangle is zero-sized. neededSheetSize works from
// the constants alone, so it can be asked before the tables are filled.
SDL_Rect playerClips[kPlayerClipCount];
SDL_Rect buttonClips[kButtonClipCount];
SDL_Rect obstacleClips[kObstacleKinds];
SDL_Rect coinClips[kCoinFrames];

static constexpr int kCoinFrameSize = 32;
static constexpr int kCoinColumns = 4;
static constexpr int kCoinRows = 4;

static const SDL_Rect kButtonLayout[kButtonClipCount] = {
    {0, 0, 0, 0},      // no highlight: a zero-sized blit draws nothing
    {0, 0, 280, 140},  // wide: START, EXIT, BACK TO MAIN MENU
    {390, 0, 180, 160} // small: 1P and 2P
};

// The order must match the kPose indexes in the header. The last entry, kPoseHit, is 53 pixels
// wide where the others are 60.
static const SDL_Rect kPlayerLayout[kPlayerClipCount] = {
    {5, 10, 60, 60},  {68, 10, 60, 60}, {136, 10, 60, 60}, {195, 10, 60, 60},
    {260, 4, 60, 60}, {5, 70, 60, 60},  {380, 10, 53, 60}};

static const SDL_Rect kObstacleLayout[kObstacleKinds] = {
    {7, 6, 60, 78},       {80, 6, 60, 78},    {156, 7, 62, 80},    {236, 0, 60, 84},
    {14, 99, 78, 60},     {13, 168, 78, 60},  {114, 102, 78, 60},  {305, 7, 64, 80},
    {383, 7, 64, 80},     {465, 8, 50, 34},   {523, 8, 50, 34},    {465, 47, 50, 37},
    {523, 54, 50, 29},    {590, 15, 120, 15}, {211, 104, 67, 120}, {297, 115, 280, 82},
    {350, 393, 250, 130}, {14, 244, 50, 230}};

static void fillCoinClips() {
    // The coin spins down each column of its sheet before moving to the next one.
    for (int column = 0; column < kCoinColumns; ++column) {
        for (int row = 0; row < kCoinRows; ++row) {
            // Column-first numbering: column 2, row 1 gives frame 2 * 4 + 1 = 9, cut at x = 64, y
            // = 32.
            SDL_Rect& clip = coinClips[column * kCoinRows + row];
            clip.x = static_cast<Sint16>(kCoinFrameSize * column);
            clip.y = static_cast<Sint16>(kCoinFrameSize * row);
            clip.w = kCoinFrameSize;
            clip.h = kCoinFrameSize;
        }
    }
}

void setClips() {
    for (int i = 0; i < kButtonClipCount; ++i) {
        buttonClips[i] = kButtonLayout[i];
    }
    for (int i = 0; i < kPlayerClipCount; ++i) {
        playerClips[i] = kPlayerLayout[i];
    }
    for (int i = 0; i < kObstacleKinds; ++i) {
        obstacleClips[i] = kObstacleLayout[i];
    }
    fillCoinClips();
}

// Takes the furthest right and bottom edges separately, so they may come from different clips. For
// the player layout the width is 380 + 53 = 433, from the last pose, and the height 70 + 60 = 130,
// from the sixth.
static SheetSize extentOf(const SDL_Rect* layout, int count) {
    SheetSize size = {0, 0};
    for (int i = 0; i < count; ++i) {
        size.w = std::max(size.w, layout[i].x + layout[i].w);
        size.h = std::max(size.h, layout[i].y + layout[i].h);
    }
    return size;
}

SheetSize neededSheetSize(ClipSheet sheet) {
    switch (sheet) {
    case ClipSheet::Player:
        return extentOf(kPlayerLayout, kPlayerClipCount);
    case ClipSheet::Button:
        return extentOf(kButtonLayout, kButtonClipCount);
    case ClipSheet::Obstacle:
        return extentOf(kObstacleLayout, kObstacleKinds);
    case ClipSheet::Coin:
        // The grid fills its sheet exactly, so the size is 4 * 32 = 128 each way, with no need for
        // coinClips to be filled.
        return SheetSize{kCoinFrameSize * kCoinColumns, kCoinFrameSize * kCoinRows};
    }
    // Reached only by a value outside the enumerators; a zero size then demands nothing of the
    // picture.
    return SheetSize{0, 0};
}
