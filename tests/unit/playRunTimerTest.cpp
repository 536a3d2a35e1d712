// The run timer: elapsed time that stands still while paused, the score and where it is drawn.
#include <algorithm>
#include <cstdlib>
#include <gtest/gtest.h>

#include "media/assets.h"
#include "play/runTimer.h"
#include "system/window.h"
#include "testSupport.h"

using testing_support::HeadlessTest;
using testing_support::ManualClock;
using testing_support::screenPixel;

namespace {

// Checks the run timer against a clock that moves only when a test advances it, so elapsed times
// are exact. A timer is started, paused or stopped, getTicks gives its milliseconds, and showScore
// turns them and the bonus into a score, which it then draws. The place of the text comes from
// scoreLeftEdge, tested by itself with plain numbers first and then through the pixels that
// showScore leaves on a white screen.
constexpr Uint32 kWhite = 0xFFFFFF;

class PlayRunTimerTest : public HeadlessTest {
  protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        timer = RunTimer{};
    }
    RunTimer timer;
};

// The columns and rows of the screen that are not white, as a bounding box; w 0 if none.
SDL_Rect inkedArea() {
    // The limits start inside out, so the first inked pixel sets all four; right still at -1
    // afterwards means there was none.
    int left = kScreenWidth, right = -1, top = kScreenHeight, bottom = -1;
    for (int y = 0; y < kScreenHeight; ++y) {
        for (int x = 0; x < kScreenWidth; ++x) {
            if (screenPixel(x, y) != kWhite) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    if (right < 0) {
        return SDL_Rect{0, 0, 0, 0};
    }
    // Both ends belong to the box, hence the 1 added: columns 12 to 15 are 4 wide.
    return SDL_Rect{static_cast<Sint16>(left), static_cast<Sint16>(top),
                    static_cast<Uint16>(right - left + 1), static_cast<Uint16>(bottom - top + 1)};
}

void whiteScreen() {
    SDL_FillRect(screen, nullptr, SDL_MapRGB(screen->format, 255, 255, 255));
}

// Measures the text by rendering it with the game's own font, which has to be loaded. The caller
// of TTF_RenderText_Solid owns the surface, so the width is taken before it is freed.
int renderedWidth(const char* text) {
    SDL_Surface* rendering = TTF_RenderText_Solid(font, text, textColor);
    int w = rendering->w;
    SDL_FreeSurface(rendering);
    return w;
}

} // namespace

TEST_F(PlayRunTimerTest, CountsFromItsStartAndScoresTruncatedTenthsPlusBonus) {
    struct Case {
        const char* what;
        Uint32 startTick;
        Uint32 elapsed;
        Sint32 bonus;
        Sint32 ticks;
        Sint32 score;
    };
    // The score is the milliseconds divided by 10, truncated, plus the bonus: 995 / 10 + 2000 =
    // 2099. In the last case the clock passes from 0xFFFFFFF0 to 0x10, and unsigned subtraction
    // still yields 32.
    const Case cases[] = {
        {"199 ms truncate to 19 points", 500, 199, 0, 199, 19},
        {"coins count in full", 500, 995, 2000, 995, 2099},
        {"a tick count that wraps round", 0xFFFFFFF0u, 32, 0, 32, 3},
    };
    for (const Case& c : cases) {
        ManualClock::install(c.startTick);
        timer = RunTimer{};
        timer.bonus = c.bonus;
        timer.start();
        ManualClock::advance(c.elapsed);
        EXPECT_EQ(timer.getTicks(), c.ticks) << c.what;
        // Called for the score, which is worked out here and not by getTicks.
        timer.showScore(5, SCORE_CENTER);
        EXPECT_EQ(timer.score, c.score) << c.what;
    }
}

TEST_F(PlayRunTimerTest, PausedTimeIsNotCounted) {
    timer.start();
    ManualClock::advance(300);
    timer.pause();
    ManualClock::advance(10000);
    EXPECT_EQ(timer.getTicks(), 300);
    // The clock is 10000 ms past the first pause, so freezing anew would read 10300.
    timer.pause(); // a second pause keeps the first frozen value
    EXPECT_EQ(timer.getTicks(), 300);
    timer.unpause();
    EXPECT_EQ(timer.getTicks(), 300);
    EXPECT_FALSE(timer.paused);
    EXPECT_EQ(timer.pausedTicks, 0);
    ManualClock::advance(50);
    // pausedTicks is 0 by now; resuming from it again would throw away the 350 ms counted so far.
    timer.unpause(); // a running timer is not moved
    EXPECT_EQ(timer.getTicks(), 350);
}

TEST_F(PlayRunTimerTest, AStoppedTimerReadsZeroAndIgnoresPause) {
    timer.start();
    ManualClock::advance(700);
    timer.stop();
    EXPECT_EQ(timer.getTicks(), 0);
    timer.pause();
    EXPECT_FALSE(timer.paused);
    timer.bonus = 3000;
    // A stopped timer adds 0 points for its time, so the bonus of 3000 is the whole score.
    timer.showScore(5, SCORE_CENTER);
    EXPECT_EQ(timer.score, 3000);
    timer.start(); // a restart counts from 0 again and keeps the bonus
    ManualClock::advance(40);
    EXPECT_EQ(timer.getTicks(), 40);
    EXPECT_EQ(timer.bonus, 3000);
}

TEST(PlayScoreLeftEdge, PlacesEachScoreByItsWidth) {
    struct Case {
        int placement;
        int w;
        Sint16 x;
    };
    // Centred text starts at (640 - 100) / 2 = 270. For width 701 the half is -30.5 and becomes
    // -30, where rounding down would give -31. The far places lie 60 pixels outside the near ones.
    const Case cases[] = {
        {SCORE_CENTER, 100, 270},     {SCORE_LEFT_NEAR, 100, 175}, {SCORE_RIGHT_NEAR, 100, 365},
        {SCORE_LEFT_FAR, 100, 115},   {SCORE_RIGHT_FAR, 100, 425}, {SCORE_RIGHT_NEAR, 101, 364},
        {SCORE_CENTER, 701, -30}, // divisions truncate toward zero, also below zero
        {SCORE_RIGHT_NEAR, 701, -85},
    };
    for (const Case& c : cases) {
        Sint16 x = 0;
        ASSERT_TRUE(scoreLeftEdge(c.placement, c.w, &x)) << c.placement;
        EXPECT_EQ(x, c.x) << "placement " << c.placement << " width " << c.w;
    }
    // A value no call would leave by chance: an unknown placement has to return false and not
    // write through the pointer.
    Sint16 untouched = 77;
    EXPECT_FALSE(scoreLeftEdge(5, 100, &untouched));
    EXPECT_FALSE(scoreLeftEdge(-1, 100, &untouched));
    EXPECT_EQ(untouched, 77);
}

TEST(PlayScoreLeftEdge, TwoPlayerScoresLieSymmetricAndTheFarOnesFurtherOut) {
    // Steps of 7 take in odd and even widths, so the truncated divisions are tried as well.
    for (int w = 10; w <= 200; w += 7) {
        Sint16 leftNear, rightNear, leftFar, rightFar;
        scoreLeftEdge(SCORE_LEFT_NEAR, w, &leftNear);
        scoreLeftEdge(SCORE_RIGHT_NEAR, w, &rightNear);
        scoreLeftEdge(SCORE_LEFT_FAR, w, &leftFar);
        scoreLeftEdge(SCORE_RIGHT_FAR, w, &rightFar);
        // Twice the distance of each text's middle from the screen's middle column.
        int leftGap = 2 * (kScreenWidth / 2) - (2 * leftNear + w);
        // Doubling keeps the middle of an odd width whole. For width 100 the edges 175 and 365
        // give 640 - 450 = 190 and 830 - 640 = 190.
        int rightGap = (2 * rightNear + w) - 2 * (kScreenWidth / 2);
        // In doubled units 2 is a single pixel, the room that truncation needs.
        EXPECT_LE(std::abs(leftGap - rightGap), 2) << "width " << w;
        EXPECT_EQ(leftNear - leftFar, 60) << "width " << w;
        EXPECT_EQ(rightFar - rightNear, 60) << "width " << w;
    }
}

TEST_F(PlayRunTimerTest, ShowScoreDrawsTheTextAtItsPlacementAndRow) {
    timer.bonus = 2000; // stopped: the score is the bonus alone
    whiteScreen();
    timer.showScore(130, SCORE_RIGHT_FAR);
    EXPECT_EQ(timer.score, 2000);
    Sint16 left = 0;
    int w = renderedWidth("2000");
    scoreLeftEdge(SCORE_RIGHT_FAR, w, &left);
    SDL_Rect ink = inkedArea();
    ASSERT_GT(ink.w, 0) << "nothing was drawn";
    // Bounds rather than equal edges, since glyphs may leave blank columns at the sides of their
    // rendering.
    EXPECT_GE(ink.x, left);
    EXPECT_LE(ink.x + ink.w, left + w);
    EXPECT_GE(ink.y, 130);
    EXPECT_EQ(timer.scoreSurface, nullptr) << "the rendering outlived the call";
}

TEST_F(PlayRunTimerTest, WithoutAPlacementOrAFontTheScoreIsKeptButNotDrawn) {
    timer.bonus = 1000;
    whiteScreen();
    timer.showScore(5, 5);
    EXPECT_EQ(timer.score, 1000);
    TTF_Font* gameFont = font;
    font = nullptr;
    timer.bonus = 4000;
    timer.showScore(5, SCORE_CENTER);
    // The font is global, so it is put back before the checks, for the teardown and later tests.
    font = gameFont;
    EXPECT_EQ(timer.score, 4000);
    // The screen was whitened once, before both calls, so this covers the unknown placement and
    // the absent font together.
    EXPECT_EQ(inkedArea().w, 0);
}
