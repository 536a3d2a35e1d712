// The clip tables cut the sheets where the art puts each pose, highlight, obstacle and frame.
#include <gtest/gtest.h>

#include "media/clips.h"

namespace {
// SDL_Rect is a plain C struct with no ==, so the four fields are compared one by one.
bool same(const SDL_Rect& a, const SDL_Rect& b) {
    return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
}
} // namespace

TEST(ClipTables, HoldTheSheetLayout) {
    // The tables are filled by this call, so it must come before any clip is read; each test makes
    // it and can run alone.
    setClips();
    struct Case {
        const char* what;
        const SDL_Rect& clip;
        SDL_Rect expected;
    };
    // Coin frames run down the columns, four to each: frame 5 is in column 5 / 4 = 1 and row 5 % 4
    // = 1, at 32, 32, and frame 12 starts column 3 at 96, 0.
    const Case cases[] = {
        {"resting pose", playerClips[kPoseLevel], {5, 10, 60, 60}},
        {"forward and up", playerClips[kPoseForwardUp], {195, 10, 60, 60}},
        {"straight up", playerClips[kPoseUp], {260, 4, 60, 60}},
        {"backward", playerClips[kPoseBackward], {5, 70, 60, 60}},
        {"hit", playerClips[kPoseHit], {380, 10, 53, 60}},
        {"no highlight", buttonClips[kNoHighlight], {0, 0, 0, 0}},
        {"wide highlight", buttonClips[kWideHighlight], {0, 0, 280, 140}},
        {"small highlight", buttonClips[kSmallHighlight], {390, 0, 180, 160}},
        {"first obstacle", obstacleClips[0], {7, 6, 60, 78}},
        {"widest obstacle", obstacleClips[15], {297, 115, 280, 82}},
        {"tallest obstacle", obstacleClips[17], {14, 244, 50, 230}},
        {"coin 0", coinClips[0], {0, 0, 32, 32}},
        {"coin 3 ends the first column", coinClips[3], {0, 96, 32, 32}},
        {"coin 5", coinClips[5], {32, 32, 32, 32}},
        {"coin 12 starts the last column", coinClips[12], {96, 0, 32, 32}},
        {"coin 15", coinClips[15], {96, 96, 32, 32}},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(same(c.clip, c.expected)) << c.what;
    }
}

TEST(ClipTables, EveryObstacleAndCoinFrameLiesOnItsSheet) {
    setClips();
    // These are the sizes start-up demands of object.png and coin.png. A clip may end exactly on
    // the edge, as coin 15 does at 96 + 32 = 128, hence "less or equal". The sums are made in int,
    // so the 16-bit fields cannot wrap.
    constexpr int kObstacleSheetWidth = 710, kObstacleSheetHeight = 523, kCoinSheetSize = 128;
    for (const SDL_Rect& clip : obstacleClips) {
        EXPECT_LE(clip.x + clip.w, kObstacleSheetWidth);
        EXPECT_LE(clip.y + clip.h, kObstacleSheetHeight);
    }
    for (const SDL_Rect& clip : coinClips) {
        EXPECT_LE(clip.x + clip.w, kCoinSheetSize);
        EXPECT_LE(clip.y + clip.h, kCoinSheetSize);
    }
}
