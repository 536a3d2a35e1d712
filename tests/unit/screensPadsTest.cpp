// The gamepads through the real event path: joystick events pushed into SDL's queue and taken by
// the main loop's passes, as a pad's would be; the layouts by name, the dead zone, name entry
// with a pad, and a pad pulled out mid-game.
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "app/mainLoop.h"
#include "play/gameState.h"
#include "play/keyBindings.h"
#include "play/newGame.h"
#include "play/player.h"
#include "scores/highScoreTable.h"
#include "screens/mainMenu.h"
#include "screens/nameEntryKeys.h"
#include "screens/padControl.h"
#include "screens/padNotice.h"
#include "screens/pads.h"
#include "system/clock.h"
#include "testSupport.h"

using testing_support::ManualClock;
using testing_support::pushKey;

namespace {

// The four numbers are south, east, start and dpadFirst, in that order. The first three are
// joystick button numbers; dpadFirst is the first of the d-pad's buttons, and -1 marks a pad whose
// directions come from a hat instead.
constexpr PadLayout kHatPad = {0, 1, 9, -1};     // a Linux pad of no name the table knows
constexpr PadLayout kXboxPad = {0, 1, 7, -1};    // the Xbox family
constexpr PadLayout kBrowserPad = {0, 1, 9, 12}; // a browser's standard gamepad

// A hat event carries the whole position, not a change, so there is no release event:
// SDL_HAT_CENTERED is what lets go of every direction. SDL copies the event into its queue, so the
// local may go out of scope, and nothing happens until the next pass.
void pushHat(int pad, Uint8 value) {
    SDL_Event e = {};
    e.type = SDL_JOYHATMOTION;
    e.jhat.which = static_cast<Uint8>(pad);
    e.jhat.hat = 0;
    e.jhat.value = value;
    SDL_PushEvent(&e);
}

void pushAxis(int pad, int axis, Sint16 value) {
    SDL_Event e = {};
    e.type = SDL_JOYAXISMOTION;
    e.jaxis.which = static_cast<Uint8>(pad);
    e.jaxis.axis = static_cast<Uint8>(axis);
    e.jaxis.value = value;
    SDL_PushEvent(&e);
}

// SDL tells a press from a release twice, in the event type and in the state field; both are set
// so that they agree whichever one the handler reads.
void pushButton(int pad, int button, bool down) {
    SDL_Event e = {};
    e.type = down ? SDL_JOYBUTTONDOWN : SDL_JOYBUTTONUP;
    e.jbutton.which = static_cast<Uint8>(pad);
    e.jbutton.button = static_cast<Uint8>(button);
    e.jbutton.state = down ? SDL_PRESSED : SDL_RELEASED;
    SDL_PushEvent(&e);
}

void pressButton(int pad, int button) {
    pushButton(pad, button, true);
    pushButton(pad, button, false);
}

// Answers that no pad is present. Its signature has to match what setPadPresence takes.
bool padGone(const Pad&) {
    return false;
}

class Pads : public testing_support::StartedGameTest {
  protected:
    void SetUp() override {
        StartedGameTest::SetUp();
        closePads(); // whatever this machine has, the tests stand in their own
    }
    void TearDown() override {
        setPadPresence(nullptr);
        closePads();
        StartedGameTest::TearDown();
    }
    void pass() { ASSERT_EQ(runMainLoopPass(loop), PassResult::Continue); }
    // A game under way, its characters held still and away from every edge.
    void play(int players, std::vector<PadLayout> layouts) {
        for (std::size_t i = 0; i < layouts.size(); ++i) {
            addPad(static_cast<int>(i), layouts[i]);
        }
        players == 1 ? startOnePlayerGame() : startTwoPlayerGame();
        pass();
        ASSERT_EQ(gameState, STATE_PLAY);
    }
};

TEST(PadLayouts, ComeFromTheNameTableOrTheBrowsersStandardOrTheDefault) {
    struct Case {
        const char* name;
        int buttons;
        int hats;
        PadLayout layout;
    };
    // Under SDL 2's HIDAPI drivers (sdl12-compat): A B X Y, Back, Guide, Start, ..., the d-pad.
    constexpr PadLayout kHidapiPad = {0, 1, 6, 11};
    const Case cases[] = {
        {"Microsoft X-Box 360 pad", 11, 1, kXboxPad},
        {"Xbox 360 Controller", 11, 1, kXboxPad}, // SDL 2's name for the same pad
        {"Microsoft X-Box One pad", 11, 1, kXboxPad},
        {"Xbox One Controller", 16, 0, kHidapiPad},
        {"Xbox Wireless Controller", 11, 1, kXboxPad},
        {"Xbox Wireless Controller", 16, 1, {0, 1, 11, -1}}, // over Bluetooth, with gaps
        {"PS4 Controller", 16, 0, kHidapiPad},
        {"PS4 Controller", 13, 1, kHatPad},
        {"Sony Computer Entertainment Wireless Controller", 14, 1, {1, 2, 9, -1}},
        {"Sony Interactive Entertainment DualSense Wireless Controller", 13, 1, kHatPad},
        {"PS5 Controller", 17, 0, kHidapiPad},
        {"Nintendo Switch Pro Controller", 14, 1, {0, 1, 10, -1}},
        {"Nintendo Switch Pro Controller", 16, 0, {1, 0, 6, 11}},
        {"8BitDo SN30 Pro+", 16, 1, {1, 0, 11, -1}},
        {"8Bitdo SF30 Pro", 15, 1, {1, 0, 11, -1}},
        {"8BitDo SN30 Pro+ (X-input)", 11, 1, kHatPad}, // a count of buttons the table lacks
        {"Logitech Gamepad F310", 11, 1, kXboxPad},
        {"Sony Interactive Entertainment Wireless Controller", 13, 1, kHatPad},
        {"Xbox 360 Controller (XInput STANDARD GAMEPAD)", 17, 0, kBrowserPad},
        {"054c-09cc-Wireless Controller", 17, 0, kBrowserPad}, // a standard pad Firefox names
        {"Generic   USB  Joystick  ", 12, 1, kHatPad},
        {"Tiny pad", 6, 1, {0, 1, 5, -1}}, // Start is the last of a small pad's buttons
        {nullptr, 10, 1, kHatPad},
    };
    for (const Case& c : cases) {
        PadLayout got = padLayoutFor(c.name, c.buttons, c.hats);
        SCOPED_TRACE(c.name != nullptr ? c.name : "no name");
        EXPECT_EQ(got.south, c.layout.south);
        EXPECT_EQ(got.east, c.layout.east);
        EXPECT_EQ(got.start, c.layout.start);
        EXPECT_EQ(got.dpadFirst, c.layout.dpadFirst);
    }
}

// The dead zone is round and the eight directions equally wide, wherever the stick stands.
TEST(PadStick, ARoundDeadZoneAndEightEqualDirections) {
    struct Case {
        const char* what;
        Sint16 x, y;
        HeldKeys held; // up, down, left, right
    };
    const Case cases[] = {
        {"at rest", 0, 0, {false, false, false, false}},
        {"on the zone's edge", 0, kStickDeadZone, {false, false, false, false}},
        {"just past it", kStickDeadZone + 1, 0, {false, false, false, true}},
        {"a small diagonal, past the edge only together", 6000, 6000, {false, true, false, true}},
        {"a small diagonal inside the zone", 5600, -5600, {false, false, false, false}},
        {"full tilt 20 degrees right of up", 11207, -30791, {true, false, false, false}},
        {"full tilt 20 degrees left of up", -11207, -30791, {true, false, false, false}},
        {"full tilt 30 degrees right of up", 16384, -28378, {true, false, false, true}},
        {"the corner", -32768, 32767, {false, true, true, false}},
        {"full tilt left", -32768, 0, {false, false, true, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HeldKeys got = stickDirections(c.x, c.y);
        EXPECT_EQ(got.up, c.held.up);
        EXPECT_EQ(got.down, c.held.down);
        EXPECT_EQ(got.left, c.held.left);
        EXPECT_EQ(got.right, c.held.right);
    }
}

TEST(PadPlayers, FirstPadFliesPlayerOneALonePadInATwoPlayerGamePlayerTwo) {
    struct Case {
        int pad, openPads, players, player;
    };
    // Players count from 0 and -1 means nobody. In {0, 1, 2, 1} the only pad flies index 1, which
    // is player 2; in {1, 2, 1, 0} the second pad also flies player 1, as there is no one else. No
    // game, or a pad number not below the open count, gives -1.
    const Case cases[] = {{0, 1, 1, 0}, {1, 2, 1, 0},  {0, 2, 2, 0}, {1, 2, 2, 1},
                          {0, 1, 2, 1}, {0, 1, 0, -1}, {2, 2, 2, -1}};
    for (const Case& c : cases) {
        EXPECT_EQ(padPlayer(c.pad, c.openPads, c.players), c.player)
            << "pad " << c.pad << " of " << c.openPads << ", " << c.players << " players";
    }
}

// What each player flies after the events, pushed into SDL's queue and taken in one pass.
struct FlightCase {
    const char* what;
    int players;
    std::vector<PadLayout> layouts;
    // A plain function pointer, so the lambdas in the table cannot capture anything.
    void (*push)();
    int x1, y1, x2, y2; // velocities in steps of 15
};

TEST_F(Pads, DirectionsFlyAsTheKeysDoPastTheDeadZone) {
    const FlightCase cases[] = {
        {"hat up", 1, {kHatPad}, [] { pushHat(0, SDL_HAT_UP); }, 0, -1, 0, 0},
        {"hat at a diagonal is two keys",
         1,
         {kHatPad},
         [] { pushHat(0, SDL_HAT_RIGHTDOWN); },
         1,
         1,
         0,
         0},
        {"hat back to the centre",
         1,
         {kHatPad},
         [] {
             // Both positions are queued before the one pass, so the later must undo the earlier
             // within that pass.
             pushHat(0, SDL_HAT_LEFT);
             pushHat(0, SDL_HAT_CENTERED);
         },
         0,
         0,
         0,
         0},
        {"stick at the dead zone's edge",
         1,
         {kHatPad},
         [] { pushAxis(0, 0, kStickDeadZone); },
         0,
         0,
         0,
         0},
        {"stick just past it",
         1,
         {kHatPad},
         [] { pushAxis(0, 0, kStickDeadZone + 1); },
         1,
         0,
         0,
         0},
        {"stick full left and down",
         1,
         {kHatPad},
         [] {
             // The lowest Sint16 has no positive counterpart in 16 bits, so a dead zone test that
             // negated it in that type would go wrong at full left.
             pushAxis(0, 0, -32768);
             pushAxis(0, 1, 32767);
         },
         -1,
         1,
         0,
         0},
        {"stick back inside the dead zone",
         1,
         {kHatPad},
         [] {
             pushAxis(0, 1, -20000);
             pushAxis(0, 1, -kStickDeadZone);
         },
         0,
         0,
         0,
         0},
        {"other axes (the right stick) fly nobody",
         1,
         {kHatPad},
         [] { pushAxis(0, 3, 30000); },
         0,
         0,
         0,
         0},
        {"hat and stick together are one key held",
         1,
         {kHatPad},
         [] {
             // Up is held twice over but must count once, giving -15 and not -30. When the hat
             // centres, the stick still holds up, so the player flies on.
             pushHat(0, SDL_HAT_UP);
             pushAxis(0, 1, -30000);
             pushHat(0, SDL_HAT_CENTERED);
         },
         0,
         -1,
         0,
         0},
        {"a browser's d-pad buttons",
         1,
         {kBrowserPad},
         [] {
             // With dpadFirst at 12, button 12 is up and 15, three further on, is right.
             pushButton(0, 12, true);
             pushButton(0, 15, true);
         },
         1,
         -1,
         0,
         0},
        {"second pad flies player 2",
         2,
         {kHatPad, kHatPad},
         [] {
             // The second pad's event goes in first, so the result depends on the pad number in
             // each event and not on the order of arrival.
             pushHat(1, SDL_HAT_LEFT);
             pushHat(0, SDL_HAT_DOWN);
         },
         0,
         1,
         -1,
         0},
        {"a lone pad in a two-player game flies player 2",
         2,
         {kHatPad},
         [] { pushHat(0, SDL_HAT_UP); },
         0,
         0,
         0,
         -1},
        {"a pad SDL did not give us flies nobody",
         1,
         {kHatPad},
         [] { pushHat(3, SDL_HAT_UP); },
         0,
         0,
         0,
         0},
        {"south and east do nothing in play",
         1,
         {kHatPad},
         [] {
             pressButton(0, 0);
             pressButton(0, 1);
         },
         0,
         0,
         0,
         0},
    };
    for (const FlightCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts clean: pads are numbered from 0 again, and directions held by the case
        // before are let go, or they would add to this one's velocities.
        closePads();
        releaseKeys(player1);
        releaseKeys(player2);
        play(c.players, c.layouts);
        c.push();
        pass();
        EXPECT_EQ(gameState, STATE_PLAY);
        // For the diagonal hat, x1 and y1 are 1, so both velocities must be 15. Up is negative y.
        // Player 2 is checked in one-player cases too, and must stay at 0.
        EXPECT_EQ(player1.xVel, 15 * c.x1);
        EXPECT_EQ(player1.yVel, 15 * c.y1);
        EXPECT_EQ(player2.xVel, 15 * c.x2);
        EXPECT_EQ(player2.yVel, 15 * c.y2);
        // Leaves the game by hand so that the next case can start one from the menu.
        clearGameMode();
        gameState = STATE_MENU;
    }
}

// A pad chosen on the Controls screen flies its player; the pads nobody chose fly the player who
// chose none.
TEST_F(Pads, APadChosenFliesItsPlayer) {
    struct Case {
        const char* what;
        int players;
        int choice1, choice2;
        int x1, x2; // velocities in steps of 15, with pad 1 held right and pad 2 left
    };
    const Case cases[] = {
        {"no choice: the first pad player 1", 2, kAnyPad, kAnyPad, 1, -1},
        {"player 1 on the second pad", 2, 1, kAnyPad, -1, 1},
        {"both chose, the other way round", 2, 1, 0, -1, 1},
        {"both on the second pad: the first flies nobody", 2, 1, 1, -1, 0},
        {"one player on the second pad", 1, 1, kAnyPad, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        closePads();
        releaseKeys(player1);
        releaseKeys(player2);
        padChoice[0] = c.choice1;
        padChoice[1] = c.choice2;
        play(c.players, {kHatPad, kHatPad});
        pushHat(0, SDL_HAT_RIGHT);
        pushHat(1, SDL_HAT_LEFT);
        pass();
        EXPECT_EQ(player1.xVel, 15 * c.x1);
        EXPECT_EQ(player2.xVel, 15 * c.x2);
        clearGameMode();
        gameState = STATE_MENU;
    }
    resetBindings();
}

TEST_F(Pads, TheKeyboardFliesBesideThePad) {
    play(1, {kHatPad});
    pushKey(SDL_KEYDOWN, SDLK_UP);
    pushHat(0, SDL_HAT_UP);
    // The hat lets go of a direction the arrow key also holds, and must not release it on the
    // keyboard's behalf.
    pushHat(0, SDL_HAT_CENTERED);
    pass();
    EXPECT_EQ(player1.yVel, -15) << "the arrow is still held";
    pushKey(SDL_KEYUP, SDLK_UP);
    pass();
    EXPECT_EQ(player1.yVel, 0);
}

TEST_F(Pads, StartPausesAndResumesAndWhatThePadHoldsFliesOn) {
    const PadLayout layouts[] = {kHatPad, kXboxPad};
    for (const PadLayout& layout : layouts) {
        closePads();
        play(1, {layout});
        pushButton(0, layout.start, false); // a release alone does nothing
        pushHat(0, SDL_HAT_RIGHT);
        pushButton(0, layout.start, true);
        pass();
        EXPECT_EQ(gameState, STATE_PAUSE);
        EXPECT_EQ(player1.xVel, 0);
        pushButton(0, layout.start, false);
        pushButton(0, layout.start, true);
        pass();
        EXPECT_EQ(gameState, STATE_PLAY);
        EXPECT_EQ(player1.xVel, 15) << "the hat held through the pause flies on";
        // Esc tapped on the keyboard round a pause lets go of nothing the pad holds.
        pushKey(SDL_KEYDOWN, SDLK_ESCAPE);
        pushKey(SDL_KEYUP, SDLK_ESCAPE);
        pass();
        pushKey(SDL_KEYDOWN, SDLK_ESCAPE);
        pass();
        pushKey(SDL_KEYUP, SDLK_ESCAPE);
        pass();
        EXPECT_EQ(gameState, STATE_PLAY);
        EXPECT_EQ(player1.xVel, 15) << "Esc's release lets go of no direction of the pad's";
        clearGameMode();
        gameState = STATE_MENU;
    }
}

TEST_F(Pads, APadPulledOutMidGamePausesInsteadOfHoldingItsDirection) {
    play(2, {kHatPad, kHatPad});
    // No centring event follows, as none would from a pad pulled out; left alone, player 2 would
    // keep flying up.
    pushHat(1, SDL_HAT_UP);
    pass();
    ASSERT_EQ(player2.yVel, -15);
    // No event announces the loss: the pass itself has to ask whether the pads are there.
    setPadPresence(padGone);
    pass();
    EXPECT_EQ(gameState, STATE_PAUSE);
    EXPECT_EQ(player2.yVel, 0);
    EXPECT_EQ(padCount, 0) << "the pads gone stay out until the menu";
    setPadPresence(nullptr);
    pushKey(SDL_KEYDOWN, SDLK_ESCAPE);
    pass();
    // The second pass gives the loop a chance to notice the lost pads again after the resume.
    pass();
    EXPECT_EQ(gameState, STATE_PLAY) << "the game resumes and is not paused again";
}

bool secondPadGone(const Pad& pad) {
    return pad.index != 1;
}

// Each pad is judged on its own: the one pulled out pauses the game and goes, the other keeps its
// player, its Start and what it holds.
TEST_F(Pads, OnePadPulledOutLeavesTheOtherItsPlayer) {
    play(2, {kHatPad, kXboxPad});
    pushHat(0, SDL_HAT_RIGHT);
    pushHat(1, SDL_HAT_UP);
    pass();
    ASSERT_EQ(player1.xVel, 15);
    ASSERT_EQ(player2.yVel, -15);
    setPadPresence(secondPadGone);
    pass();
    EXPECT_EQ(gameState, STATE_PAUSE);
    ASSERT_EQ(padCount, 1);
    EXPECT_EQ(pads[0].index, 0) << "the first pad stays";
    pressButton(0, kHatPad.start);
    pass();
    EXPECT_EQ(gameState, STATE_PLAY) << "its Start resumes";
    EXPECT_EQ(player1.xVel, 15) << "and it flies player 1 still, not player 2";
    EXPECT_EQ(player2.yVel, 0);
    pushHat(0, SDL_HAT_DOWN);
    pass();
    EXPECT_EQ(player1.yVel, 15);
    EXPECT_EQ(player2.yVel, 0);
}

// A pad found is named for a moment over the menu; a name of any length stays one short line.
TEST_F(Pads, APadFoundIsNamedForAMoment) {
    pass();
    std::vector<Uint32> without = testing_support::screenPixels();
    notePadFound("Xbox 360 Controller");
    EXPECT_STREQ(padNoticeText(), "PAD FOUND: Xbox 360 Controller");
    pass();
    EXPECT_NE(testing_support::screenPixels(), without) << "the notice is drawn";
    ManualClock::advance(kPadNoticeMs);
    pass();
    EXPECT_STREQ(padNoticeText(), "");
    notePadFound(std::string(200, 'x').c_str());
    EXPECT_EQ(std::string(padNoticeText()), "PAD FOUND: " + std::string(40, 'x') + "...");
    notePadFound(nullptr);
    EXPECT_STREQ(padNoticeText(), "PAD FOUND: a gamepad");
}

TEST_F(Pads, SouthConfirmsAndTheDirectionsSpellTheName) {
    addPad(0, kHatPad);
    playersInGame = 1;           // a short game's score still enters a table of one
    gameState = STATE_GAME_OVER; // as the game's end leaves it
    openNameEntryKeys();
    pass(); // the game-over screen opens on player 1's entry
    ASSERT_EQ(gameState, STATE_ENTRY_P1);
    pushHat(0, SDL_HAT_UP); // still the flight's, as the screen opens
    pushHat(0, SDL_HAT_CENTERED);
    pass();
    EXPECT_EQ(loop.nameField.text, "");
    ManualClock::advance(kNameEntryGuardMs);
    pushHat(0, SDL_HAT_UP); // A
    pushHat(0, SDL_HAT_CENTERED);
    pushHat(0, SDL_HAT_UP);    // B
    pushHat(0, SDL_HAT_RIGHT); // on to the second place
    pushHat(0, SDL_HAT_DOWN);  // a space: down from nothing starts at the list's end
    pushHat(0, SDL_HAT_CENTERED);
    pushHat(0, SDL_HAT_DOWN); // 9
    pushHat(0, SDL_HAT_LEFT); // back to the first
    pushHat(0, SDL_HAT_DOWN); // A
    pass();
    EXPECT_EQ(loop.nameField.text, "A9");
    pushKey(SDL_KEYDOWN, SDLK_z, 'Z'); // the keyboard still types
    pressButton(0, kHatPad.south);
    pass();
    EXPECT_EQ(gameState, STATE_HIGH_SCORES);
    std::vector<std::string> names;
    for (const HighScoreEntry& entry : highScores) {
        names.push_back(entry.name);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"ACE", "A9Z"}));
    pressButton(0, kHatPad.south);
    pass();
    EXPECT_EQ(gameState, STATE_MENU) << "south is Enter on the table too";
}

TEST(PadNames, StayWithinTheNamesRules) {
    struct Case {
        PadName name;
        PadStep step;
        PadName after;
    };
    // Each name is its text and a cursor counted from 0; a cursor equal to the length stands on
    // the empty place after the last letter. Eleven letters is the limit, so at 11 the cursor is
    // first drawn back to 10, where up turns K into L. A cursor of 7 in "AB" is drawn back to 2,
    // and left then makes it 1.
    const Case cases[] = {
        {{"", 0}, PadStep::Up, {"A", 0}},
        {{"", 0}, PadStep::Down, {" ", 0}},
        {{"Z", 0}, PadStep::Up, {"0", 0}},
        {{" ", 0}, PadStep::Up, {"A", 0}},
        {{"a", 0}, PadStep::Up, {"A", 0}}, // a typed small letter steps into the list
        {{"AB", 1}, PadStep::Right, {"AB", 2}},
        {{"AB", 2}, PadStep::Right, {"AB", 2}},
        {{"", 0}, PadStep::Left, {"", 0}},
        {{"ABCDEFGHIJK", 11}, PadStep::Up, {"ABCDEFGHIJL", 10}}, // never a twelfth letter
        {{"ABCDEFGHIJ", 9}, PadStep::Right, {"ABCDEFGHIJ", 10}},
        {{"ABCDEFGHIJK", 10}, PadStep::Right, {"ABCDEFGHIJK", 10}},
        {{"AB", 7}, PadStep::Left, {"AB", 1}}, // a cursor past a shortened name comes back
    };
    for (const Case& c : cases) {
        PadName got = stepPadName(c.name, c.step);
        EXPECT_EQ(got.text, c.after.text) << c.name.text << " at " << c.name.cursor;
        EXPECT_EQ(got.cursor, c.after.cursor) << c.name.text << " at " << c.name.cursor;
    }
}

TEST_F(Pads, MenusArePlayedWithTheHighlightSouthPressesAndEastGoesBack) {
    addPad(0, kHatPad);
    pressButton(0, kHatPad.south); // START, the first button
    pass();
    ASSERT_NE(startButton.clicked, 0);
    pushHat(0, SDL_HAT_RIGHT); // on to 2P
    pushHat(0, SDL_HAT_CENTERED);
    pushButton(0, kHatPad.east, true); // and back to START and EXIT
    pass();
    EXPECT_EQ(startButton.clicked, 0);
    pressButton(0, kHatPad.south);
    pass();
    pushAxis(0, 0, 30000); // the stick moves the highlight as the hat does
    pushAxis(0, 0, 0);
    pressButton(0, kHatPad.south);
    pass();
    EXPECT_EQ(gameState, STATE_PLAY);
    EXPECT_EQ(playerCount(), 2);
    pushButton(0, kHatPad.start, true);
    pass();
    EXPECT_EQ(gameState, STATE_PAUSE);
    pushButton(0, kHatPad.east, true); // back to the game, as Esc
    pass();
    EXPECT_EQ(gameState, STATE_PLAY);
    pressButton(0, kHatPad.start);
    pressButton(0, kHatPad.south); // back to the game too: the button is not chosen yet
    pass();
    EXPECT_EQ(gameState, STATE_PLAY);
    pressButton(0, kHatPad.start);
    pushHat(0, SDL_HAT_DOWN); // the highlight onto BACK TO MAIN MENU
    pushHat(0, SDL_HAT_CENTERED);
    pressButton(0, kHatPad.south);
    pass();
    EXPECT_EQ(gameState, STATE_MENU) << "chosen, then pressed";
}

TEST_F(Pads, TheMenuLooksForPadsAgainOnTheWayBack) {
    addPad(0, kHatPad);
    gameState = STATE_HIGH_SCORES;
    pass();
    // The table leaves the pads alone; they are looked for again only on reaching the menu.
    ASSERT_EQ(padCount, 1);
    pressButton(0, kHatPad.south);
    pass();
    EXPECT_EQ(gameState, STATE_MENU);
    // The pad added by hand is gone by now. The count depends on what is plugged into the machine
    // running the test, so it is compared with SDL's own, capped at kMostPads.
    EXPECT_EQ(padCount, SDL_NumJoysticks() < kMostPads ? SDL_NumJoysticks() : kMostPads)
        << "the joystick subsystem restarted and opened the pads it sees now";
}

} // namespace
