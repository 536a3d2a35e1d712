// Touching pictures: pixel reads, the sampled overlap over drawn clips, hits, coins, immunity and
// the push between the two characters.
#include <SDL_mixer.h>
#include <gtest/gtest.h>
#include <vector>

#include "media/assets.h"
#include "media/clips.h"
#include "media/sound.h"
#include "play/coin.h"
#include "play/collision.h"
#include "play/obstacles.h"
#include "testSupport.h"

using testing_support::HeadlessTest;
using testing_support::makeSheet;
using testing_support::ManualClock;
using testing_support::paintOpaque;

namespace {

// Exercises the collision code on small surfaces made in memory, where the test decides which
// pixels are opaque, so each expected touch follows from coordinates. The fixture owns the sheets;
// the helpers after it place them in the global characters, obstacles and coin that
// checkPlayerHits and pushPlayers work on, while picturesOverlap and pixelIsTransparent are called
// directly. Tests of timing advance a manual clock and start or pause a run timer by hand. The
// derived sound fixture repeats the double hit with an open mixer, counting how often the hit
// channel is cut off.
class PlayCollisionTest : public HeadlessTest {
  protected:
    void TearDown() override {
        for (SDL_Surface* sheet : sheets) {
            SDL_FreeSurface(sheet);
        }
        // The global characters, obstacles and coin may still point at the sheets just freed, so
        // the state is reset before anything else can draw or test them.
        testing_support::resetPlayState();
        HeadlessTest::TearDown();
    }
    // A sheet of w x h, opaque all over unless asked for a white one.
    SDL_Surface* sheet(int w, int h, bool opaque = true) {
        SDL_Surface* made = makeSheet(w, h);
        if (opaque) {
            paintOpaque(made, 0, 0, w, h);
        }
        // The fixture keeps ownership: a test may share the returned sheet between several
        // sprites, but must not free it itself.
        sheets.push_back(made);
        return made;
    }
    std::vector<SDL_Surface*> sheets;
};

SDL_Rect at(int x, int y, int w, int h) {
    // SDL_Rect has 16-bit fields, and brace initialisation refuses to narrow an int silently,
    // hence the casts. Negative positions such as y -8 survive in the signed x and y; w and h are
    // unsigned.
    return SDL_Rect{static_cast<Sint16>(x), static_cast<Sint16>(y), static_cast<Uint16>(w),
                    static_cast<Uint16>(h)};
}

// A character whose whole box is opaque, drawn from a clip at the sheet's corner.
SDL_Rect characterClip = {0, 0, 60, 60};

void placeCharacter(Player& player, SDL_Surface* picture, int x, int y) {
    // Starting from a fresh Player clears falling, immune and the velocities left by an earlier
    // case, so a test sets its flags after this call, not before. The clip is stored by address,
    // which is why characterClip lives outside any test.
    player = Player{};
    player.box = at(x, y, kPlayerWidth, kPlayerHeight);
    player.picture = picture;
    player.clip = &characterClip;
    player.hearts = kStartHearts;
}

Sprite opaqueSprite(SDL_Surface* picture, int x, int y, int w, int h) {
    Sprite sprite = {};
    sprite.box = at(x, y, w, h);
    sprite.picture = picture;
    return sprite; // no clip: the whole picture from its corner
}

} // namespace

TEST_F(PlayCollisionTest, PixelReadsCompareTheRawValueWithTheColourKeyAtAnyDepth) {
    for (int depth : {8, 16, 24, 32}) {
        // Six pixels at 24 bits fill 18 bytes, which SDL pads to a pitch of 20. A read that
        // stepped by width instead of pitch would therefore miss the ink in row 3.
        SDL_Surface* surface = SDL_CreateRGBSurface(SDL_SWSURFACE, 6, 5, depth, 0, 0, 0, 0);
        ASSERT_NE(surface, nullptr) << depth;
        // An 8-bit surface holds palette indexes: any two differ.
        bool indexed = depth == 8;
        Uint32 key = indexed ? 1 : SDL_MapRGB(surface->format, 255, 255, 255);
        Uint32 ink = indexed ? 2 : SDL_MapRGB(surface->format, 0, 0, 0);
        SDL_FillRect(surface, nullptr, key);
        SDL_SetColorKey(surface, SDL_SRCCOLORKEY, key);
        SDL_Rect spot = at(4, 3, 1, 1);
        SDL_FillRect(surface, &spot, ink);
        EXPECT_FALSE(pixelIsTransparent(surface, 4, 3)) << depth << " bits";
        EXPECT_TRUE(pixelIsTransparent(surface, 3, 3)) << depth << " bits";
        EXPECT_TRUE(pixelIsTransparent(surface, 5, 4)) << depth << " bits";
        // One step outside each side of the 6 x 5 surface: columns run 0 to 5 and rows 0 to 4, so
        // 6 and 5 are the first values out of range. Such reads count as see-through.
        const int outside[][2] = {{-1, 0}, {6, 0}, {0, -1}, {0, 5}};
        for (const auto& point : outside) {
            EXPECT_TRUE(pixelIsTransparent(surface, point[0], point[1]))
                << depth << " bits at " << point[0] << "," << point[1];
        }
        SDL_FreeSurface(surface);
    }
    EXPECT_TRUE(pixelIsTransparent(nullptr, 0, 0));
}

TEST_F(PlayCollisionTest, BoxesMustShareAPixelAndTheGridStartsAtTheOverlapCorner) {
    SDL_Surface* solid = sheet(10, 10);
    struct Case {
        const char* what;
        SDL_Rect boxB;
        bool touching;
    };
    const Case cases[] = {
        {"shared boundary row", at(0, 7, 8, 8), true},
        {"shared boundary column", at(7, 0, 8, 8), true},
        {"adjacent below", at(0, 8, 8, 8), false},
        {"adjacent to the right", at(8, 0, 8, 8), false},
        {"adjacent above", at(0, -8, 8, 8), false},
        {"one corner pixel", at(7, 7, 8, 8), true},
        {"far apart", at(300, 300, 8, 8), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(picturesOverlap(solid, nullptr, at(0, 0, 8, 8), solid, nullptr, c.boxB),
                  c.touching)
            << c.what;
    }
}

TEST_F(PlayCollisionTest, OpaquePixelsBetweenSamplePointsDoNotTouch) {
    SDL_Surface* solid = sheet(16, 16);
    struct Case {
        int x, y; // a 3 x 3 opaque patch on an otherwise see-through picture
        bool touching;
    };
    // Sample points lie 4 pixels apart from the overlap corner, here at 0, 4, 8 and 12. A patch at
    // 1 covers 1 to 3 and one at 5 covers 5 to 7, so both slip between points; one at 2 reaches 4,
    // and the patch at 6,7 covers the point 8,8.
    const Case cases[] = {{1, 1, false}, {5, 5, false}, {2, 2, true}, {0, 0, true}, {6, 7, true}};
    for (const Case& c : cases) {
        SDL_Surface* patch = sheet(16, 16, false);
        paintOpaque(patch, c.x, c.y, 3, 3);
        EXPECT_EQ(
            picturesOverlap(solid, nullptr, at(0, 0, 16, 16), patch, nullptr, at(0, 0, 16, 16)),
            c.touching)
            << "patch at " << c.x << "," << c.y;
        // The same patch is tried as the first picture too, since the result must not depend on
        // the order of the arguments.
        EXPECT_EQ(
            picturesOverlap(patch, nullptr, at(0, 0, 16, 16), solid, nullptr, at(0, 0, 16, 16)),
            c.touching)
            << "patch first, at " << c.x << "," << c.y;
    }
}

TEST_F(PlayCollisionTest, EachPictureIsReadInsideTheClipItIsDrawnWith) {
    // The left half of the sheet is see-through, the right half opaque.
    SDL_Surface* halves = sheet(40, 20, false);
    paintOpaque(halves, 20, 0, 20, 20);
    SDL_Surface* solid = sheet(20, 20);
    SDL_Rect opaqueHalf = {20, 0, 20, 20};
    SDL_Rect clearHalf = {0, 0, 20, 20};
    SDL_Rect box = at(100, 100, 20, 20);
    // A box pixel is looked up relative to the box and then shifted by the clip's corner: screen
    // pixel 100,100 is sheet pixel 20,0 through opaqueHalf but 0,0 through clearHalf. Only the
    // clip differs between the expected hits and misses.
    EXPECT_TRUE(picturesOverlap(halves, &opaqueHalf, box, solid, nullptr, box));
    EXPECT_TRUE(picturesOverlap(solid, nullptr, box, halves, &opaqueHalf, box));
    EXPECT_FALSE(picturesOverlap(halves, &clearHalf, box, solid, nullptr, box));
    EXPECT_FALSE(picturesOverlap(solid, nullptr, box, halves, &clearHalf, box));
}

TEST_F(PlayCollisionTest, ABoxReachingPastItsClipIsSeeThroughThere) {
    SDL_Surface* solid = sheet(40, 40);
    SDL_Rect small = {0, 0, 10, 10};
    SDL_Rect bigBox = at(0, 0, 20, 20);
    // The overlap starts at 12,12, beyond the 10 x 10 clip, so nothing is drawn there although the
    // sheet itself is opaque at that spot. With the other box at 4,4 the samples at 4 and 8 fall
    // inside the clip and touch.
    EXPECT_FALSE(picturesOverlap(solid, &small, bigBox, solid, nullptr, at(12, 12, 8, 8)));
    EXPECT_FALSE(picturesOverlap(solid, nullptr, at(12, 12, 8, 8), solid, &small, bigBox));
    EXPECT_TRUE(picturesOverlap(solid, &small, bigBox, solid, nullptr, at(4, 4, 8, 8)));
}

TEST_F(PlayCollisionTest, EveryObstacleTouchedInOnePassCostsAHeartWithOrWithoutTheSound) {
    ASSERT_EQ(ouchSound, nullptr); // the mixer cannot play it
    SDL_Surface* solid = sheet(60, 60);
    placeCharacter(player1, solid, 100, 100);
    // The first and last obstacles overlap the character and the middle one is far away. Three
    // hearts thus become one, which shows that the pass neither stops at the first hit nor skips
    // the rest once falling is set.
    obstacles = {opaqueSprite(solid, 120, 90, 20, 20), opaqueSprite(solid, 300, 300, 20, 20),
                 opaqueSprite(solid, 140, 130, 20, 20)};
    timer1.start();
    ManualClock::advance(1234);
    Sint32 hitTime = 0;
    checkPlayerHits(player1, timer1, hitTime);
    EXPECT_EQ(player1.hearts, 1);
    EXPECT_TRUE(player1.falling);
    EXPECT_EQ(hitTime, 1234);

    // Placing the character again clears falling, without which the next check would skip it.
    // Hearts are not held at zero, so code reading them must accept a negative count.
    placeCharacter(player1, solid, 100, 100);
    player1.hearts = 1;
    checkPlayerHits(player1, timer1, hitTime);
    EXPECT_EQ(player1.hearts, -1) << "two hits on the last heart";

    Sint32 hearts = player1.hearts;
    checkPlayerHits(player1, timer1, hitTime); // a falling character is not tested
    EXPECT_EQ(player1.hearts, hearts);
}

TEST_F(PlayCollisionTest, ACaughtCoinPaysAndIsParkedWithOrWithoutTheJingle) {
    ASSERT_EQ(coinSound, nullptr);
    SDL_Surface* solid = sheet(60, 60);
    struct Case {
        const char* what;
        bool immune, falling;
        Sint32 bonus;
    };
    // Immunity shields from obstacles but not from the coin, while a falling character catches
    // nothing.
    const Case cases[] = {
        {"flying", false, false, 1000},
        {"immune", true, false, 1000},
        {"falling", false, true, 0},
    };
    for (const Case& c : cases) {
        placeCharacter(player1, solid, 100, 100);
        player1.immune = c.immune;
        player1.falling = c.falling;
        coin = opaqueSprite(solid, 130, 120, 32, 32);
        coin.xVel = -5;
        // A new timer drops the bonus of the case before; otherwise the falling case would still
        // see the 1000 earned earlier.
        timer1 = RunTimer{};
        Sint32 hitTime = 0;
        checkPlayerHits(player1, timer1, hitTime);
        EXPECT_EQ(timer1.bonus, c.bonus) << c.what;
        bool parked = coin.box.x == kCoinParkX && coin.box.y == kCoinParkY;
        EXPECT_EQ(parked, c.bonus > 0) << c.what;
        // Parking moves only the coin's box and leaves its speed as it was.
        EXPECT_EQ(coin.xVel, -5) << c.what;
    }
}

TEST_F(PlayCollisionTest, ACoinCaughtByPlayerOneIsGoneWhenPlayerTwoLooks) {
    SDL_Surface* solid = sheet(60, 60);
    placeCharacter(player1, solid, 100, 100);
    placeCharacter(player2, solid, 110, 110);
    coin = opaqueSprite(solid, 130, 120, 32, 32);
    // Both boxes cover the coin, so the order of the calls decides who is paid: the first check
    // parks it before the second looks.
    checkPlayerHits(player1, timer1, hitTime1);
    checkPlayerHits(player2, timer2, hitTime2);
    EXPECT_EQ(timer1.bonus, 1000);
    EXPECT_EQ(timer2.bonus, 0);
}

TEST_F(PlayCollisionTest, ImmunityLastsTwoSecondsOfRunTimeAndItsLastFrameIsSafe) {
    SDL_Surface* solid = sheet(60, 60);
    placeCharacter(player1, solid, 100, 100);
    player1.immune = true;
    SDL_SetAlpha(solid, SDL_SRCALPHA, kImmuneAlpha);
    obstacles = {opaqueSprite(solid, 120, 90, 20, 20)};
    timer1.start();
    // The hit time is read from the run timer, not the wall clock, because immunity is measured as
    // the difference between two readings of that timer.
    Sint32 hitTime = timer1.getTicks();

    ManualClock::advance(1500);
    timer1.pause(); // a pause, or a fall, does not use up immunity
    ManualClock::advance(5000);
    checkPlayerHits(player1, timer1, hitTime);
    EXPECT_TRUE(player1.immune);
    timer1.unpause();
    // Run time is now 1500 + 500 = 2000 ms, with the 5000 ms of pause left out. The limit must be
    // exceeded, so one more millisecond is needed to end immunity.
    ManualClock::advance(500);
    checkPlayerHits(player1, timer1, hitTime);
    EXPECT_TRUE(player1.immune) << "2000 ms exactly";

    ManualClock::advance(1);
    checkPlayerHits(player1, timer1, hitTime);
    EXPECT_FALSE(player1.immune);
    EXPECT_EQ(solid->format->alpha, kOpaqueAlpha);
    EXPECT_EQ(player1.hearts, 3) << "no obstacle test in the frame immunity ends";
    checkPlayerHits(player1, timer1, hitTime);
    EXPECT_EQ(player1.hearts, 2);
}

TEST_F(PlayCollisionTest, TouchingCharactersCarryEachOtherOrStopBesideAnEdge) {
    SDL_Surface* solid = sheet(60, 60);
    struct Case {
        const char* what;
        int x1, y1, xVel1, yVel1;
        int x2, y2, xVel2, yVel2;
        int expectX1, expectY1, expectX2, expectY2;
    };
    // Positions are those after the characters have moved. The one pushed takes on the other's
    // speed, as in 130 + 15 = 145. Where it has no room, the pusher is set back beside it instead:
    // 46 pixels away vertically (435 - 46 = 389) or 53 horizontally (588 - 53 = 535).
    const Case cases[] = {
        {"1 down pushes 2", 100, 100, 0, 15, 100, 130, 0, 0, 100, 100, 100, 145},
        {"1 down onto 2 on the floor", 100, 400, 0, 15, 100, 435, 0, 0, 100, 389, 100, 435},
        {"2 up pushes 1", 100, 100, 0, 0, 100, 130, 0, -15, 100, 85, 100, 130},
        {"2 up under 1 at the top", 100, 0, 0, 0, 100, 30, 0, -15, 100, 0, 100, 46},
        {"1 up pushes 2", 100, 130, 0, -15, 100, 100, 0, 0, 100, 130, 100, 85},
        {"1 up under 2 at the top", 100, 30, 0, -15, 100, 0, 0, 0, 100, 46, 100, 0},
        {"2 down pushes 1", 100, 130, 0, 0, 100, 100, 0, 15, 100, 145, 100, 100},
        {"2 down onto 1 on the floor: also aligned", 120, 435, 0, 0, 100, 400, 0, 15, 120, 435, 120,
         389},
        {"1 right pushes 2", 100, 100, 15, 0, 130, 100, 0, 0, 100, 100, 145, 100},
        {"1 right into 2 at the edge", 560, 100, 15, 0, 588, 100, 0, 0, 535, 100, 588, 100},
        {"2 left pushes 1", 100, 100, 0, 0, 130, 100, -15, 0, 85, 100, 130, 100},
        {"2 left into 1 at the edge", 0, 100, 0, 0, 30, 100, -15, 0, 0, 100, 53, 100},
        {"1 left pushes 2", 130, 100, -15, 0, 100, 100, 0, 0, 130, 100, 85, 100},
        {"1 left into 2 at the edge", 30, 100, -15, 0, 0, 100, 0, 0, 53, 100, 0, 100},
        {"2 right pushes 1", 130, 100, 0, 0, 100, 100, 15, 0, 145, 100, 100, 100},
        {"2 right into 1 at the edge", 588, 100, 0, 0, 560, 100, 15, 0, 588, 100, 535, 100},
        {"both down: each carries the other", 100, 100, 0, 15, 100, 130, 0, 15, 100, 115, 100, 145},
        {"apart: nothing", 0, 0, 15, 15, 300, 300, -15, -15, 0, 0, 300, 300},
    };
    for (const Case& c : cases) {
        placeCharacter(player1, solid, c.x1, c.y1);
        placeCharacter(player2, solid, c.x2, c.y2);
        player1.xVel = c.xVel1;
        player1.yVel = c.yVel1;
        player2.xVel = c.xVel2;
        player2.yVel = c.yVel2;
        pushPlayers();
        EXPECT_EQ(player1.box.x, c.expectX1) << c.what;
        EXPECT_EQ(player1.box.y, c.expectY1) << c.what;
        EXPECT_EQ(player2.box.x, c.expectX2) << c.what;
        EXPECT_EQ(player2.box.y, c.expectY2) << c.what;
    }
}

namespace {

// Mix_ChannelFinished takes a bare function pointer with no user data, so the count has to be a
// global.
int channelZeroEndings = 0;

void countChannelZeroEndings(int channel) {
    if (channel == kHitChannel) {
        ++channelZeroEndings;
    }
}

class PlayCollisionSoundTest : public PlayCollisionTest {
  protected:
    PlayCollisionSoundTest() { withAudio = true; }
    void TearDown() override {
        // The callback goes first, so that halting the channels does not add to the count.
        Mix_ChannelFinished(nullptr);
        Mix_HaltChannel(-1);
        // This frees only the chunk, since its samples belong to the silence vector. The global is
        // then cleared because other tests assert that no sound is loaded.
        Mix_FreeChunk(ouchSound);
        ouchSound = nullptr;
        // Closing the mixer keeps its channel count; with none left, a later test of this process
        // that asks about a channel finds none instead of freed memory.
        Mix_AllocateChannels(0);
        PlayCollisionTest::TearDown();
    }
    std::vector<Uint8> silence = std::vector<Uint8>(22050 * 4 * 10); // outlasts the test
};

} // namespace

// On a real mixer the second hit of one pass starts the ouch again on channel 0, cutting the first.
TEST_F(PlayCollisionSoundTest, TheSecondHitOfAPassRestartsTheOuchOnItsChannel) {
    // The chunk points straight into the vector without copying, so silence must not be resized or
    // destroyed while it plays.
    ouchSound = Mix_QuickLoad_RAW(silence.data(), static_cast<Uint32>(silence.size()));
    ASSERT_NE(ouchSound, nullptr);
    channelZeroEndings = 0;
    Mix_ChannelFinished(countChannelZeroEndings);
    SDL_Surface* solid = sheet(60, 60);
    placeCharacter(player1, solid, 100, 100);
    obstacles = {opaqueSprite(solid, 120, 90, 20, 20), opaqueSprite(solid, 140, 130, 20, 20)};
    Sint32 hitTime = 0;
    // The first hit starts the ouch and the second starts it again on the same channel, which
    // SDL_mixer reports as one ending. The long sample keeps a natural ending out of the count.
    checkPlayerHits(player1, timer1, hitTime);
    EXPECT_EQ(player1.hearts, 1);
    EXPECT_EQ(channelZeroEndings, 1) << "the first ouch was cut by the second";
    EXPECT_EQ(Mix_Playing(kHitChannel), 1);
    EXPECT_EQ(Mix_GetChunk(kHitChannel), ouchSound);
    EXPECT_EQ(Mix_Playing(-1), 1) << "both on channel 0, none elsewhere";
}
