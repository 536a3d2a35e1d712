// The characters: keys of both players, flight inside the window, poses, the fall, hearts.
#include <gtest/gtest.h>
#include <random>

#include "media/assets.h"
#include "media/clips.h"
#include "play/coin.h"
#include "play/gameState.h"
#include "play/player.h"
#include "play/playerKeys.h"
#include "play/playerSlots.h"
#include "system/window.h"
#include "testSupport.h"

using testing_support::HeadlessTest;
using testing_support::makeSheet;
using testing_support::paintOpaque;
using testing_support::screenPixel;
using testing_support::setKeyEvent;

namespace {

// The colour SetUp clears the screen to; any other value at a pixel means that something was drawn
// there.
constexpr Uint32 kWhite = 0xFFFFFF;

// Taken before any test runs: the characters, the coin and the sprite count are set up by constant
// initialisation, which comes before this.
const Player player1AtStart = player1;
const Player player2AtStart = player2;
const Sprite coinAtStart = coin;
const Sint32 spriteCountAtStart = spriteCount;

// At rest, not immune, not falling and without a picture, since the empty initialiser zeroes
// whatever is not set here. At (100, 100) it is clear of the window's edges, where the pose would
// level out.
Player freshPlayer() {
    Player player = {};
    player.box = SDL_Rect{100, 100, kPlayerWidth, kPlayerHeight};
    player.clip = &playerClips[kPoseLevel];
    player.hearts = kStartHearts;
    return player;
}

// A key reaches one player's slot (0 for player 1), as play hands every event to each slot.
void press(int slot, SDLKey key) {
    // Fills the global event, which is then handed on just as the main loop's would be.
    setKeyEvent(SDL_KEYDOWN, key);
    handlePlayerKey(event, slot);
}

void release(int slot, SDLKey key) {
    setKeyEvent(SDL_KEYUP, key);
    handlePlayerKey(event, slot);
}

// Puts both characters and the game state back before and after every test, because they are
// globals that the key handler changes directly. Tests set positions and velocities by hand where
// the keys are not what they check.
class PlayPlayerTest : public HeadlessTest {
  protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        setClips();
        player1 = freshPlayer();
        player2 = freshPlayer();
        gameState = STATE_PLAY;
        SDL_FillRect(screen, nullptr, SDL_MapRGB(screen->format, 255, 255, 255));
    }
    void TearDown() override {
        SDL_FreeSurface(heartPicture);
        heartPicture = nullptr;
        // Most tests make no sheet; SDL_FreeSurface ignores a null pointer.
        SDL_FreeSurface(sheet);
        // Also drops the picture pointers, which may still refer to the sheet just freed.
        player1 = freshPlayer();
        player2 = freshPlayer();
        gameState = STATE_MENU;
        HeadlessTest::TearDown();
    }
    // Kept by the fixture so that it is freed even when a failed assertion leaves the test early.
    SDL_Surface* sheet = nullptr;
};

} // namespace

// Looks at the copies taken at program start, because the globals may have been changed by tests
// that ran earlier.
TEST(PlayProgramStart, BothCharactersWaitAtRestAndTheCoinIsBlank) {
    for (const Player* player : {&player1AtStart, &player2AtStart}) {
        EXPECT_EQ(player->box.x, 10);
        EXPECT_EQ(player->box.y, 240);
        EXPECT_EQ(player->box.w, 52);
        EXPECT_EQ(player->box.h, 45);
        EXPECT_EQ(player->clip, &playerClips[kPoseLevel]);
        EXPECT_EQ(player->hearts, 3);
        EXPECT_FALSE(player->immune);
        EXPECT_FALSE(player->falling);
        EXPECT_EQ(player->xVel, 0);
        EXPECT_EQ(player->yVel, 0);
    }
    EXPECT_EQ(coinAtStart.box.x, 0);
    EXPECT_EQ(coinAtStart.clip, nullptr);
    EXPECT_EQ(spriteCountAtStart, 3) << "both characters and the coin";
}

// Every row also checks the other character, so a key that reached both would fail. The rows with
// ignored keys expect no motion, and the Esc row expects that player 2 cannot pause with it.
TEST_F(PlayPlayerTest, EachPlayerSteersWithItsOwnKeysOnly) {
    struct Case {
        const char* who;
        int slot;
        Player* player;
        SDLKey key;
        Sint32 xVel;
        Sint32 yVel;
    };
    const Case cases[] = {
        {"player 1 up", 0, &playerSlots[0].player, SDLK_UP, 0, -15},
        {"player 1 down", 0, &playerSlots[0].player, SDLK_DOWN, 0, 15},
        {"player 1 left", 0, &playerSlots[0].player, SDLK_LEFT, -15, 0},
        {"player 1 right", 0, &playerSlots[0].player, SDLK_RIGHT, 15, 0},
        {"player 2 up", 1, &playerSlots[1].player, SDLK_w, 0, -15},
        {"player 2 down", 1, &playerSlots[1].player, SDLK_s, 0, 15},
        {"player 2 left", 1, &playerSlots[1].player, SDLK_a, -15, 0},
        {"player 2 right", 1, &playerSlots[1].player, SDLK_d, 15, 0},
        {"player 1 ignores w", 0, &playerSlots[0].player, SDLK_w, 0, 0},
        {"player 2 ignores the arrows", 1, &playerSlots[1].player, SDLK_UP, 0, 0},
        {"player 2 ignores ESC", 1, &playerSlots[1].player, SDLK_ESCAPE, 0, 0},
    };
    for (const Case& c : cases) {
        player1 = freshPlayer();
        player2 = freshPlayer();
        press(c.slot, c.key);
        EXPECT_EQ(c.player->xVel, c.xVel) << c.who;
        EXPECT_EQ(c.player->yVel, c.yVel) << c.who;
        // Works because the slot's player is the same object as the global player1 or player2, not
        // a copy.
        Player& bystander = c.player == &player1 ? player2 : player1;
        EXPECT_EQ(bystander.xVel, 0) << c.who;
        EXPECT_EQ(bystander.yVel, 0) << c.who;
        EXPECT_EQ(gameState, STATE_PLAY) << c.who;
        release(c.slot, c.key);
        EXPECT_EQ(c.player->xVel, 0) << c.who;
        EXPECT_EQ(c.player->yVel, 0) << c.who;
    }
}

// With every press and release seen, the held keys give the same velocities as adding a step per
// press and taking it back per release.
TEST_F(PlayPlayerTest, SeenKeysGiveTheVelocitiesOfStepsAddedAndTakenBack) {
    // The three tables share one index, so entry k gives a key and the step it adds.
    const SDLKey keys[] = {SDLK_UP, SDLK_DOWN, SDLK_LEFT, SDLK_RIGHT};
    const int dx[] = {0, 0, -15, 15};
    const int dy[] = {-15, 15, 0, 0};
    bool held[4] = {};
    int xVel = 0, yVel = 0;
    // A fixed seed, so that a failure comes back at the same event number.
    std::mt19937 dice(7);
    for (int i = 0; i < 400; ++i) {
        int k = static_cast<int>(dice() % 4);
        // A key that is already held can only be released, which takes its step back; otherwise it
        // is pressed. No press is ever repeated and no release comes without its press.
        int sign = held[k] ? -1 : 1;
        held[k] ? release(0, keys[k]) : press(0, keys[k]);
        held[k] = !held[k];
        xVel += sign * dx[k];
        yVel += sign * dy[k];
        ASSERT_EQ(player1.xVel, xVel) << "event " << i;
        ASSERT_EQ(player1.yVel, yVel) << "event " << i;
    }
}

TEST_F(PlayPlayerTest, LeftAndRightTogetherStopTheCharacterSideways) {
    press(0, SDLK_LEFT);
    press(0, SDLK_RIGHT);
    press(0, SDLK_DOWN);
    EXPECT_EQ(player1.xVel, 0);
    EXPECT_EQ(player1.yVel, 15);
    // The two sideways keys cancel out, so the pose follows the downward motion alone.
    EXPECT_EQ(choosePose(player1), kPoseDown);
    release(0, SDLK_LEFT);
    // Right is still held, so letting go of Left brings its 15 back at once.
    EXPECT_EQ(player1.xVel, 15);
}

TEST_F(PlayPlayerTest, EventsMissedOrCutByThePauseLeaveNoDrift) {
    // A release whose press came before the game started.
    release(0, SDLK_UP);
    release(1, SDLK_a);
    EXPECT_EQ(player1.yVel, 0);
    EXPECT_EQ(player2.xVel, 0);

    // Keys held into the pause, released while it is shown, where play sees no keys.
    press(0, SDLK_UP);
    press(1, SDLK_d);
    // Pausing lets go of every held key. Otherwise Up and D, released while play sees no events,
    // would keep both characters drifting.
    press(0, SDLK_ESCAPE);
    EXPECT_EQ(gameState, STATE_PAUSE);
    EXPECT_EQ(player1.yVel, 0);
    EXPECT_EQ(player2.xVel, 0);
    gameState = STATE_PLAY; // the pause screen's ESC
    release(0, SDLK_ESCAPE);
    EXPECT_EQ(player1.yVel, 0);
    EXPECT_EQ(player2.xVel, 0);

    // Keys held through the pause and released after it.
    press(0, SDLK_LEFT);
    press(0, SDLK_ESCAPE);
    gameState = STATE_PLAY;
    // The pause already forgot Left, so this release must change nothing; taking back a step here
    // would send the character right at 15.
    release(0, SDLK_LEFT);
    EXPECT_EQ(player1.xVel, 0);
}

TEST_F(PlayPlayerTest, EscTogglesPauseEvenWhenItsSoundCannotPlay) {
    ASSERT_EQ(pauseSound, nullptr); // so the mixer refuses to play it
    press(0, SDLK_ESCAPE);
    EXPECT_EQ(gameState, STATE_PAUSE);
    // The same handler leads back into play when the state is already paused.
    press(0, SDLK_ESCAPE);
    EXPECT_EQ(gameState, STATE_PLAY);
    press(0, SDLK_DOWN);
    release(0, SDLK_ESCAPE); // a release alone neither toggles nor lets go of Down
    EXPECT_EQ(player1.yVel, 15);
    EXPECT_EQ(gameState, STATE_PLAY);
}

TEST_F(PlayPlayerTest, AGameStartLetsGoOfTheKeysAndMakesTheCharacterImmune) {
    sheet = makeSheet(60, 60);
    player1.picture = sheet;
    player1.hearts = -1;
    player1.falling = true;
    // Held when the reset comes, so that the release further down arrives with no press on record.
    press(0, SDLK_RIGHT);
    resetPlayer(player1, 0, 217);
    EXPECT_EQ(player1.hearts, 3);
    EXPECT_EQ(player1.box.x, 0);
    EXPECT_EQ(player1.box.y, 217);
    EXPECT_TRUE(player1.immune);
    EXPECT_FALSE(player1.falling);
    EXPECT_EQ(player1.xVel, 0);
    EXPECT_EQ(sheet->format->alpha, kImmuneAlpha);
    EXPECT_TRUE(sheet->flags & SDL_SRCALPHA);
    // Simply subtracting a step here would leave the character drifting left at -15.
    release(0, SDLK_RIGHT);
    EXPECT_EQ(player1.xVel, 0);

    // resetPlayer() has to cope without a picture: it skips the fading and still sets the
    // position.
    player2.picture = nullptr; // before the pictures are given out
    resetPlayer(player2, 0, 320);
    EXPECT_EQ(player2.box.y, 320);
}

TEST_F(PlayPlayerTest, FlightStaysInsideTheWindow) {
    struct Case {
        Sint16 x, y;
        Sint32 xVel, yVel;
        Sint16 expectX, expectY;
    };
    // The furthest positions are 640 - 52 = 588 and 480 - 45 = 435. From 580 a step of 15 would
    // reach 595 and is cut to 588, while from 573 it lands on 588 exactly.
    const Case cases[] = {
        {580, 100, 15, 0, 588, 100},  {573, 100, 15, 0, 588, 100}, {5, 100, -15, 0, 0, 100},
        {100, 430, 0, 15, 100, 435},  {100, 10, 0, -15, 100, 0},   {580, 430, 15, 15, 588, 435},
        {100, 200, -15, 15, 85, 215},
    };
    for (const Case& c : cases) {
        player1.box.x = c.x;
        player1.box.y = c.y;
        player1.xVel = c.xVel;
        player1.yVel = c.yVel;
        movePlayer(player1);
        EXPECT_EQ(player1.box.x, c.expectX) << "from " << c.x << "," << c.y;
        EXPECT_EQ(player1.box.y, c.expectY) << "from " << c.x << "," << c.y;
    }
}

TEST_F(PlayPlayerTest, ThePoseFollowsTheMotionAndLevelsOutAtAnEdge) {
    struct Case {
        bool falling;
        Sint16 y;
        Sint32 xVel, yVel;
        int pose;
    };
    // The rows show which rule wins. Falling comes before everything, even at the top edge. Next,
    // rows 0 and 435 level the pose whatever the motion, while 434 does not. After that, flying
    // left gives the backward pose even when climbing, and only then does the vertical motion
    // choose.
    const Case cases[] = {
        {true, 0, 15, 15, kPoseHit},
        {false, 0, -15, 15, kPoseLevel},
        {false, 435, 0, -15, kPoseLevel},
        {false, 200, 15, 0, kPoseLevel},
        {false, 200, -15, 0, kPoseBackward},
        {false, 200, -15, -15, kPoseBackward},
        {false, 200, 15, 15, kPoseForwardDown},
        {false, 200, 0, 15, kPoseDown},
        {false, 200, 15, -15, kPoseForwardUp},
        {false, 200, 0, -15, kPoseUp},
        {false, 200, 0, 0, kPoseLevel},
        {false, 434, 0, 15, kPoseDown},
    };
    for (const Case& c : cases) {
        player1.falling = c.falling;
        player1.box.y = c.y;
        player1.xVel = c.xVel;
        player1.yVel = c.yVel;
        EXPECT_EQ(choosePose(player1), c.pose)
            << "falling " << c.falling << " y " << c.y << " v " << c.xVel << "," << c.yVel;
    }
}

TEST_F(PlayPlayerTest, MovingChoosesThePoseAndDrawingShowsIt) {
    sheet = makeSheet(440, 140);
    const SDL_Rect& backward = playerClips[kPoseBackward];
    // Only this pose's part of the sheet is opaque, so a changed pixel proves that this clip was
    // the one drawn.
    paintOpaque(sheet, backward.x, backward.y, backward.w, backward.h);
    player1.picture = sheet;
    player1.box.x = 215;
    player1.box.y = 200;
    player1.xVel = -15;
    movePlayer(player1); // to (200, 200)
    EXPECT_EQ(player1.clip, &backward) << "chosen with the move, before any test reads it";
    drawPlayer(player1);
    EXPECT_EQ(player1.clip, &backward);
    EXPECT_NE(screenPixel(201, 201), kWhite);
    // The clip covers 60 by 60 pixels from (200, 200), so (259, 259) is its last pixel and (260,
    // 260) is the first one beyond it.
    EXPECT_NE(screenPixel(259, 259), kWhite); // the clip reaches past the 52 x 45 box
    EXPECT_EQ(screenPixel(260, 260), kWhite);
}

TEST_F(PlayPlayerTest, AFallingCharacterDropsAndRespawnsAtTheLeftEdge) {
    sheet = makeSheet(60, 60);
    player1.picture = sheet;
    const Sint16 starts[][2] = {{100, 300}, {500, 0}};
    for (const auto& start : starts) {
        player1.box.x = start[0];
        player1.box.y = start[1];
        player1.falling = true;
        player1.immune = false;
        player1.hearts = 2;
        player1.xVel = 15; // velocities are ignored while falling, and kept
        int frames = 0;
        // The cap of 100 turns a character that never respawns into a failed count instead of an
        // endless loop.
        while (player1.falling && frames < 100) {
            Sint16 x = player1.box.x;
            Sint16 y = player1.box.y;
            movePlayer(player1);
            ++frames;
            if (player1.falling) {
                EXPECT_EQ(player1.box.x, x - 1);
                EXPECT_EQ(player1.box.y, y + 10);
                EXPECT_LE(player1.box.y, 480);
            }
        }
        // From row 300 the character is at 480 after 18 moves and still falling; the 19th brings
        // it back. From row 0 it takes 49.
        EXPECT_EQ(frames, (480 - start[1]) / 10 + 1);
        EXPECT_EQ(player1.box.x, 0);
        // Half of the 480 - 45 rows left free by the box, rounded down.
        EXPECT_EQ(player1.box.y, 217);
        EXPECT_TRUE(player1.immune);
        EXPECT_EQ(player1.xVel, 15);
        EXPECT_EQ(sheet->format->alpha, kImmuneAlpha);
    }
}

TEST_F(PlayPlayerTest, AnOutCharacterStaysBelowTheWindowForGood) {
    // A count below zero must be treated as out, just like zero.
    for (Sint32 hearts : {0, -1}) {
        player1.box.x = 100;
        player1.box.y = 470;
        player1.falling = true;
        player1.hearts = hearts;
        movePlayer(player1);
        // The first move ends at 480, which is not yet past the window; the second ends at 490,
        // where the character stays.
        movePlayer(player1);
        ASSERT_GT(player1.box.y, 480) << "hearts " << hearts;
        Sint16 outX = player1.box.x;
        Sint16 outY = player1.box.y;
        // Far longer than a 16-bit row count would last at 10 pixels a frame.
        for (int frame = 0; frame < 10000; ++frame) {
            movePlayer(player1);
        }
        EXPECT_TRUE(player1.falling);
        EXPECT_EQ(player1.box.y, outY) << "hearts " << hearts;
        EXPECT_EQ(player1.box.x, outX) << "hearts " << hearts;
    }
}

TEST_F(PlayPlayerTest, HeartsRunInFromEachPlayersCorner) {
    heartPicture = makeSheet(20, 20);
    paintOpaque(heartPicture, 0, 0, 20, 20);
    struct Case {
        Sint32 hearts1, hearts2;
        std::vector<int> drawn; // columns, one heart's middle each
        std::vector<int> blank;
    };
    // Hearts stand 40 pixels apart. Player 1's run right from column 10 and player 2's run left
    // from 610, so the blank columns are where one more heart would be. A count of 0 or -1 draws
    // none.
    const Case cases[] = {
        {3, 3, {10, 50, 90, 610, 570, 530}, {130, 490}},
        {1, 2, {10, 610, 570}, {50, 530}},
        {0, -1, {}, {10, 610}},
    };
    for (const Case& c : cases) {
        // Clears the hearts of the row before, which would otherwise show up in the blank columns.
        SDL_FillRect(screen, nullptr, SDL_MapRGB(screen->format, 255, 255, 255));
        player1.hearts = c.hearts1;
        player2.hearts = c.hearts2;
        for (int slot = 0; slot < kMaxPlayers; ++slot) {
            drawPlayerHearts(slot);
        }
        for (int x : c.drawn) {
            EXPECT_NE(screenPixel(x, 10), kWhite) << "column " << x << " hearts " << c.hearts1;
        }
        for (int x : c.blank) {
            EXPECT_EQ(screenPixel(x, 10), kWhite) << "column " << x << " hearts " << c.hearts1;
        }
    }
    // Drawing sets the alpha on the shared picture itself, and it stays set afterwards.
    EXPECT_EQ(heartPicture->format->alpha, 100);
}
