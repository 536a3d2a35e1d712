// The players' own keys: two players never share a key, the keys that keep their own work stay
// theirs, a key taken twice by one player swaps, and the keys' lines in the settings file.
#include <gtest/gtest.h>
#include <string>

#include "play/keyBindings.h"
#include "scores/settingsFile.h"
#include "testSupport.h"

namespace {

// Starts and ends each test with the default keys, since the bindings are globals that bindKey()
// and the settings reader change in place. The teardown also takes the settings hooks out again,
// so that a later test reads and writes the sound alone.
class KeyBindings : public ::testing::Test {
  protected:
    void SetUp() override { resetBindings(); }
    void TearDown() override {
        resetBindings();
        keepMoreSettings(MoreSettings{nullptr, nullptr, nullptr, nullptr});
    }
};

TEST_F(KeyBindings, TwoPlayersNeverShareAKeyAndOnePlayersTwiceSwaps) {
    struct Case {
        const char* what;
        int player;
        int action;
        SDLKey key;
        BindResult result;
        // Both players' full sets are compared in every row, so a refused key must leave
        // everything as it was and an accepted one may touch only its own player.
        KeyBinding after1; // player 1's keys after it
        KeyBinding after2;
    };
    const KeyBinding p1 = kDefaultBindings[0], p2 = kDefaultBindings[1];
    // In the swap row player 1 asks for Down on the up action while Down already flies down. The
    // old Up key moves to the down action, so neither action is left without a key. Esc is refused
    // to player 2 as reserved, not as the other player's key. The last row passes kKeyActionCount,
    // one past the last action, and is refused in the same way.
    const Case cases[] = {
        {"a free key",
         0,
         kFlyUp,
         SDLK_i,
         BindResult::Bound,
         {SDLK_i, SDLK_DOWN, SDLK_LEFT, SDLK_RIGHT, SDLK_ESCAPE},
         p2},
        {"the other player's key", 0, kFlyUp, SDLK_w, BindResult::OtherPlayer, p1, p2},
        {"player 1's key for player 2", 1, kFlyLeft, SDLK_LEFT, BindResult::OtherPlayer, p1, p2},
        {"player 1's pause for player 2", 1, kPauseGame, SDLK_ESCAPE, BindResult::Reserved, p1, p2},
        {"one's own other key swaps",
         0,
         kFlyUp,
         SDLK_DOWN,
         BindResult::Bound,
         {SDLK_DOWN, SDLK_UP, SDLK_LEFT, SDLK_RIGHT, SDLK_ESCAPE},
         p2},
        {"Esc for a direction", 0, kFlyLeft, SDLK_ESCAPE, BindResult::Reserved, p1, p2},
        {"M, the sound's", 1, kFlyUp, SDLK_m, BindResult::Reserved, p1, p2},
        {"Enter", 0, kFlyDown, SDLK_RETURN, BindResult::Reserved, p1, p2},
        {"F11", 1, kFlyDown, SDLK_F11, BindResult::Reserved, p1, p2},
        {"the keypad's plus", 1, kFlyDown, SDLK_KP_PLUS, BindResult::Reserved, p1, p2},
        {"a pause key for player 2",
         1,
         kPauseGame,
         SDLK_p,
         BindResult::Bound,
         p1,
         {SDLK_w, SDLK_s, SDLK_a, SDLK_d, SDLK_p}},
        {"player 1's pause moved",
         0,
         kPauseGame,
         SDLK_p,
         BindResult::Bound,
         {SDLK_UP, SDLK_DOWN, SDLK_LEFT, SDLK_RIGHT, SDLK_p},
         p2},
        {"no such action", 0, kKeyActionCount, SDLK_i, BindResult::Reserved, p1, p2},
    };
    auto same = [](const KeyBinding& a, const KeyBinding& b) {
        return a.up == b.up && a.down == b.down && a.left == b.left && a.right == b.right &&
               a.pause == b.pause;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every row starts from the defaults, so the order of the rows does not matter.
        resetBindings();
        EXPECT_EQ(bindKey(c.player, c.action, c.key), c.result);
        EXPECT_TRUE(same(keyBindings[0], c.after1));
        EXPECT_TRUE(same(keyBindings[1], c.after2));
    }
}

// SDL names the keys once its video has started, as in the game.
class KeyLabels : public testing_support::HeadlessTest {};

// SDL's own names are in lower case, such as "right shift"; the label capitalises each word. No
// key at all shows as a dash.
TEST_F(KeyLabels, AreTheKeysNamesAsPlayersReadThem) {
    EXPECT_EQ(keyLabel(SDLK_UP), "Up");
    EXPECT_EQ(keyLabel(SDLK_w), "W");
    EXPECT_EQ(keyLabel(SDLK_RSHIFT), "Right Shift");
    EXPECT_EQ(keyLabel(SDLK_UNKNOWN), "-");
}

// The settings file keeps the keys beside the sound; a file whose keys do not hold together
// leaves the keys, and the sound, at their defaults.
TEST_F(KeyBindings, TheSettingsTextKeepsThemAndRefusesKeysThatClash) {
    keepMoreSettings(
        MoreSettings{startReadingBindings, readBindingLine, keepReadBindings, bindingsText});
    ASSERT_EQ(bindKey(0, kFlyUp, SDLK_i), BindResult::Bound);
    // The order matters: while player 1 still held Up this call would return OtherPlayer.
    ASSERT_EQ(bindKey(1, kFlyUp, SDLK_UP), BindResult::Bound); // free once player 1 let it go
    padChoice[1] = 0;
    // Keys are written as SDL's key numbers: 105 is the i key and 273 is Up.
    const std::string text = settingsText(SoundLevel{true, 3});
    EXPECT_NE(text.find("muted=1\nvolume=3\n"), std::string::npos) << text;
    EXPECT_NE(text.find("player1.up=105\n"), std::string::npos) << text;
    EXPECT_NE(text.find("player2.up=273\n"), std::string::npos) << text;
    EXPECT_NE(text.find("player2.pad=0\n"), std::string::npos) << text;
    // The defaults must be back before the reading below, or the written text could pass without
    // having been read.
    resetBindings();

    // A text can fail at two points. A line that is wrong by itself, such as a number out of range
    // or an unknown player, makes readSettings() fail. Lines that are each valid but clash
    // together are read, and then refused as a set by keepReadBindings().
    struct Case {
        const char* what;
        std::string text;
        bool read;
        bool kept;
    };
    // 105 is the i key, 109 is M, and 0 means no key, which is accepted as a pause key for player
    // 2 but not for player 1.
    const Case cases[] = {
        {"the text written", text, true, true},
        {"an older file, the sound alone", "muted=0\nvolume=5\n", true, true},
        {"a key number out of range", "player1.up=99999\n", false, false},
        {"a third player", "player3.up=105\n", false, false},
        {"a pad beyond the second", "player1.pad=2\n", false, false},
        {"two players on one key", "player1.up=105\nplayer2.down=105\n", true, false},
        {"one player's key twice", "player1.up=105\nplayer1.down=105\n", true, false},
        {"the sound's key", "player2.left=109\n", true, false},
        {"player 1 without a pause", "player1.pause=0\n", true, false},
        {"player 2 without a pause", "player2.pause=0\n", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        resetBindings();
        SoundLevel level = kDefaultSoundLevel;
        std::string why;
        EXPECT_EQ(readSettings(c.text, &level, &why), c.read) << why;
        EXPECT_EQ(keyBindings[0].up, SDLK_UP) << "nothing changes before the whole text is kept";
        // Keeping is tried only after a successful read, as a failed one may have stopped halfway
        // through the text.
        if (c.read) {
            EXPECT_EQ(keepReadBindings(), c.kept);
        }
    }
    resetBindings();
    SoundLevel level = kDefaultSoundLevel;
    std::string why;
    ASSERT_TRUE(readSettings(text, &level, &why));
    ASSERT_TRUE(keepReadBindings());
    EXPECT_EQ(keyBindings[0].up, SDLK_i);
    EXPECT_EQ(keyBindings[1].up, SDLK_UP);
    EXPECT_EQ(padChoice[1], 0);
    // Player 1's pad was never changed, so the round trip must bring back the default.
    EXPECT_EQ(padChoice[0], kAnyPad);
}

} // namespace
