// The game-over screen: who may type a name, whose turn comes first, and Enter saving the table.
#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

#include "media/assets.h"
#include "media/captions.h"
#include "play/gameState.h"
#include "play/newGame.h"
#include "play/runTimer.h"
#include "scores/highScoreFile.h"
#include "scores/highScoreTable.h"
#include "screens/gameOver.h"
#include "screens/mainMenu.h"
#include "screens/nameEntryKeys.h"
#include "system/window.h"
#include "testData.h"
#include "testSupport.h"

using testing_support::makeSheet;
using testing_support::ManualClock;
using testing_support::ScratchGameDir;
using testing_support::screenPixel;
using testing_support::setKeyEvent;

namespace {

using testing_support::Rows;
using testing_support::rowsOf;
using testing_support::tableOf;

// Seven entries fill the table, so a newcomer must reach at least the last score, 100, to get in.
const Rows kFullTable = {{"A", 700}, {"B", 600}, {"C", 500}, {"D", 400},
                         {"E", 300}, {"F", 200}, {"G", 100}};

// With two entries beyond the seventh, the score to reach is still G's 100 and not the 80 at the
// end of the list.
const Rows kNineEntries = {{"A", 700}, {"B", 600}, {"C", 500}, {"D", 400}, {"E", 300},
                           {"F", 200}, {"G", 100}, {"H", 90},  {"I", 80}};

// Builds the text of a score file, one name#score line per row, such as ACE#300. It serves both to
// write the starting file and to check the saved one.
std::string fileOf(const Rows& rows) {
    std::string text;
    for (const auto& row : rows) {
        text += row.first + "#" + std::to_string(row.second) + "\n";
    }
    return text;
}

void setScore(RunTimer& timer, Sint32 score) {
    // A stopped timer counts no time, so its bonus is the whole score showScore recomputes.
    timer = RunTimer{};
    timer.bonus = score;
    timer.score = score;
}

// Every caption is a bar of its own colour, ten rows high, so the screen tells which one is shown.
struct CaptionBar {
    // This is the address of the global caption pointer, so the fixture can create, look up and
    // reset the captions by walking one table.
    SDL_Surface** caption;
    // Red, green and blue from the high byte to the low, the form in which screenPixel results are
    // compared.
    Uint32 colour;
};

const CaptionBar kCaptionBars[] = {
    {&yourScoreCaption, 0x100000},
    {&newHighScoreCaption, 0x200000},
    {&enterNameCaption, 0x300000},
    {&noNewHighScoreCaption, 0x400000},
    {&scoreCaption, 0x500000},
    {&playerHeadingsCaption, 0x600000},
    {&player1HighScoreCaption, 0x700000},
    {&player2HighScoreCaption, 0x800000},
    {&enterNameCaption2, 0x900000},
};

// Captions are matched by pointer. The 0 for an unknown one is a colour no bar uses.
Uint32 colourOf(SDL_Surface* caption) {
    for (const CaptionBar& bar : kCaptionBars) {
        if (*bar.caption == caption) {
            return bar.colour;
        }
    }
    return 0;
}

// Runs the game-over screen against a score file in a scratch directory, with a clock that moves
// only when a test advances it. A test calls startGameOver, lets chooseEntryTurn pick the player,
// then draws and sends keys. One test may go through this several times, so startGameOver resets
// the table, timers, field and state.
class ScreensGameOverTest : public testing_support::HeadlessTest {
  protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        menuBackground = makeSheet(640, 480);
        for (const CaptionBar& bar : kCaptionBars) {
            *bar.caption = makeSheet(200, 10);
            // The colour is split into its three bytes: 0x300000 becomes red 0x30 with green and
            // blue 0.
            SDL_FillRect(*bar.caption, nullptr,
                         SDL_MapRGB((*bar.caption)->format, (bar.colour >> 16) & 0xFF,
                                    (bar.colour >> 8) & 0xFF, bar.colour & 0xFF));
        }
        field.create();
        ManualClock::install();
    }
    void TearDown() override {
        // A test can end with a name entry still open, as the one for the centred field does, so
        // the key handling is closed here before the next test.
        closeNameEntryKeys();
        ManualClock::uninstall();
        field.destroy();
        for (const CaptionBar& bar : kCaptionBars) {
            SDL_FreeSurface(*bar.caption);
            *bar.caption = nullptr;
        }
        SDL_FreeSurface(menuBackground);
        menuBackground = nullptr;
        highScores.clear();
        HeadlessTest::TearDown();
    }
    void startGameOver(bool twoPlayers, const Rows& table, Sint32 score1, Sint32 score2) {
        playersInGame = twoPlayers ? 2 : 1;
        // The table as the game has it: read from its file at start-up.
        dir.write("high_score.txt", fileOf(table));
        highScores.clear();
        loadHighScores(dir.data("high_score.txt").c_str());
        // A failed ASSERT_EQ returns from the function it stands in, which is why this helper
        // returns void.
        ASSERT_EQ(rowsOf(highScores), table);
        setScore(timer1, score1);
        setScore(timer2, score2);
        // The field is shared by all cases of a test, so text left by one case must not lead into
        // the next name.
        field.setText("");
        gameState = STATE_GAME_OVER;
        openNameEntryKeys(); // as the last frame of play does
    }
    // One drawing of the screen on a blank window.
    void draw() {
        // The fill colour 0x010203 is neither a bar's colour nor the black of text, so a spot left
        // undrawn can be told apart.
        SDL_FillRect(screen, nullptr, SDL_MapRGB(screen->format, 1, 2, 3));
        showGameOver(field);
    }
    static bool shows(SDL_Surface* caption, int y) {
        // The bars are ten rows high, so y + 5 samples the middle of one drawn at y. The caption
        // has to be listed in kCaptionBars, as any other is looked up as 0.
        return screenPixel(kScreenWidth / 2, y + 5) == colourOf(caption);
    }
    // Keys go where the main loop sends them in the current state.
    void press(SDLKey sym, Uint16 unicode) {
        setKeyEvent(SDL_KEYDOWN, sym, unicode);
        // The state is read anew at each key, so once Enter hands the turn over, the following
        // keys go to player 2.
        if (gameState == STATE_ENTRY_P2) {
            handlePlayer2Entry(event, field);
        } else {
            handlePlayer1Entry(event, field);
        }
    }
    void release(SDLKey sym) {
        setKeyEvent(SDL_KEYUP, sym, 0);
        if (gameState == STATE_ENTRY_P2) {
            handlePlayer2Entry(event, field);
        } else {
            handlePlayer1Entry(event, field);
        }
    }
    // A name typed once the screen has been open for half a second.
    void typeName(const std::string& name) {
        // Keys pressed before the guard time has passed are ignored, so the clock moves on first.
        ManualClock::advance(kNameEntryGuardMs);
        for (char c : name) {
            // SDL names letter keys by their lowercase character, while the unicode value carries
            // what was typed: 'Z' is sent as the z key with the character Z. This works for names
            // in capital letters only.
            press(static_cast<SDLKey>(c + ('a' - 'A')), static_cast<Uint16>(c));
        }
        press(SDLK_RETURN, '\r');
    }

    ScratchGameDir dir;
    // Members are built in the order they are declared and destroyed in reverse, so dir has to
    // stand above the object that refers to it.
    ScratchGameDir::Enter inside{dir};
    TextInput field{};
};

} // namespace

TEST_F(ScreensGameOverTest, ASingleScoreGetsANameEntryExactlyWhenItEntersTheTable) {
    struct Case {
        const char* what;
        Rows table;
        Sint32 score;
        bool entersTable;
    };
    // An empty or partly filled table takes any score, even 0. With seven or more entries the
    // score must at least equal the seventh: 100 gets in and 99 does not.
    const Case cases[] = {
        {"empty table", {}, 0, true},
        {"room left, below the last score", {{"ACE", 300}, {"BOB", 200}}, 50, true},
        {"full, equal to the last score", kFullTable, 100, true},
        {"full, below the last score", kFullTable, 99, false},
        // A file may hold more than seven: ranking eighth would be trimmed away at once.
        {"nine, would rank seventh", kNineEntries, 150, true},
        {"nine, would rank eighth", kNineEntries, 95, false},
        {"nine, equal to the seventh", kNineEntries, 100, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        startGameOver(false, c.table, c.score, 0);
        chooseEntryTurn();
        // A single player gets this state even when the score is too low; the screen then says so
        // and waits for Enter.
        EXPECT_EQ(gameState, STATE_ENTRY_P1);
        draw();
        EXPECT_TRUE(shows(yourScoreCaption, 80)) << "drawn though the music cannot start";
        // The two outcomes use different rows, 240 and 280 against 260, so each check samples a
        // place of its own.
        EXPECT_EQ(shows(newHighScoreCaption, 240), c.entersTable);
        EXPECT_EQ(shows(enterNameCaption, 280), c.entersTable);
        EXPECT_EQ(shows(noNewHighScoreCaption, 260), !c.entersTable);

        // The name is typed in every case, also where the score does not rank, to show that it is
        // then discarded.
        typeName("ZED");
        EXPECT_EQ(gameState, STATE_HIGH_SCORES) << "the silent confirmation still confirms";
        // The expected table comes from the same insertion function the game has, so the loop
        // below checks separately that ZED is present or absent.
        HighScoreTable expected = tableOf(c.table);
        insertHighScore(expected, c.entersTable ? "ZED" : "", c.score);
        EXPECT_EQ(rowsOf(highScores), rowsOf(expected));
        bool kept = false;
        for (const HighScoreEntry& entry : highScores) {
            kept = kept || (entry.name == "ZED" && entry.score == c.score);
        }
        EXPECT_EQ(kept, c.entersTable);
        EXPECT_EQ(dir.read("high_score.txt"), fileOf(rowsOf(highScores))) << "saved at Enter";
        EXPECT_EQ(field.text, "");
        EXPECT_EQ(field.textSurface, nullptr);
    }
}

TEST_F(ScreensGameOverTest, TwoPlayersTypeTheirNamesInTurnAgainstTheTableOfTheMoment) {
    struct Case {
        const char* what;
        Rows table;
        Sint32 score1, score2;
        GameState firstTurn;
        Rows finalTable;
    };
    // Player 2 is judged after player 1's entry. In the third case both 150 and 120 beat the old
    // last score of 100, but once ONE holds seventh place with 150, 120 no longer ranks and player
    // 2 gets no turn.
    const Case cases[] = {
        {"only player 2 enters",
         kFullTable,
         50,
         150,
         STATE_ENTRY_P2,
         {{"A", 700}, {"B", 600}, {"C", 500}, {"D", 400}, {"E", 300}, {"F", 200}, {"TWO", 150}}},
        {"neither enters", kFullTable, 50, 60, STATE_ENTRY_P1, kFullTable},
        {"player 2 falls below player 1's new entry",
         kFullTable,
         150,
         120,
         STATE_ENTRY_P1,
         {{"A", 700}, {"B", 600}, {"C", 500}, {"D", 400}, {"E", 300}, {"F", 200}, {"ONE", 150}}},
        {"player 1 fills the last place, player 2 passes it",
         {{"A", 700}, {"B", 600}, {"C", 500}, {"D", 400}, {"E", 300}, {"F", 200}},
         50,
         60,
         STATE_ENTRY_P1,
         {{"A", 700}, {"B", 600}, {"C", 500}, {"D", 400}, {"E", 300}, {"F", 200}, {"TWO", 60}}},
        {"player 2 equals player 1's new last entry",
         kFullTable,
         150,
         150,
         STATE_ENTRY_P1,
         {{"A", 700}, {"B", 600}, {"C", 500}, {"D", 400}, {"E", 300}, {"F", 200}, {"TWO", 150}}},
        {"empty table", {}, 0, 0, STATE_ENTRY_P1, {{"TWO", 0}, {"ONE", 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        startGameOver(true, c.table, c.score1, c.score2);
        chooseEntryTurn();
        ASSERT_EQ(gameState, c.firstTurn);
        if (gameState == STATE_ENTRY_P1) {
            // This is read before any typing, because player 1's own entry changes the table it
            // compares with.
            bool entersTable = beatsTable(c.score1);
            draw();
            EXPECT_EQ(shows(player1HighScoreCaption, 240), entersTable);
            EXPECT_EQ(shows(noNewHighScoreCaption, 260), !entersTable);
            // In the case where neither enters, ONE is typed too and must not show up in the final
            // table.
            typeName("ONE");
            EXPECT_EQ(dir.read("high_score.txt"), fileOf(rowsOf(highScores)))
                << "player 1's entry is saved before player 2 types";
        }
        // A separate test and not an else: player 1's Enter above may just have moved the state to
        // player 2. When player 2 goes first, the block above is skipped.
        if (gameState == STATE_ENTRY_P2) {
            draw();
            EXPECT_TRUE(shows(player2HighScoreCaption, 240));
            EXPECT_TRUE(shows(enterNameCaption2, 280));
            EXPECT_EQ(field.textSurface, nullptr) << "player 2's field starts empty";
            typeName("TWO");
        }
        EXPECT_EQ(gameState, STATE_HIGH_SCORES);
        // A newcomer is placed above an equal score. With two scores of 150, TWO takes seventh
        // place and ONE is trimmed off; in the empty table TWO stands before ONE.
        EXPECT_EQ(rowsOf(highScores), c.finalTable);
        EXPECT_EQ(dir.read("high_score.txt"), fileOf(c.finalTable));
    }
}

TEST_F(ScreensGameOverTest, TheNameFieldIsDrawnCentredUnderThePrompt) {
    startGameOver(false, {}, 10, 0);
    chooseEntryTurn();
    ManualClock::advance(kNameEntryGuardMs);
    press(SDLK_a, 'A');
    draw();
    ASSERT_NE(field.textSurface, nullptr);
    int left = (kScreenWidth - field.textSurface->w) / 2;
    bool inked = false;
    // Any black pixel within the area where the centred text belongs is enough, and both loops
    // stop at the first one.
    for (int x = left; x < left + field.textSurface->w && !inked; ++x) {
        for (int y = kNameFieldY; y < kNameFieldY + field.textSurface->h && !inked; ++y) {
            inked = screenPixel(x, y) == 0;
        }
    }
    EXPECT_TRUE(inked);
}

TEST_F(ScreensGameOverTest, WithoutAModeNothingIsDrawn) {
    startGameOver(false, {}, 10, 0);
    playersInGame = 0;
    // The state is set by hand, so the missing player count is the only thing that can keep the
    // screen from being drawn.
    gameState = STATE_ENTRY_P1;
    draw();
    // Row 85 is the middle of the place where the yourScoreCaption bar appears in a game with one
    // player. Finding the fill colour there shows that the bar was not drawn.
    EXPECT_EQ(screenPixel(kScreenWidth / 2, 85), 0x010203u);
}

// Returns the delay in milliseconds before a held key repeats; SDL uses 0 for repeat switched off.
static int keyRepeatDelay() {
    int delay = -1, interval = -1;
    SDL_GetKeyRepeat(&delay, &interval);
    return delay;
}

// Player 2 still steering as a two-player game ends, or player 1 still typing as player 2's turn
// comes: keys of a screen's first half second are nobody's name, and a key held from then does not
// type when it repeats. Held keys repeat on these screens only.
TEST_F(ScreensGameOverTest, KeysOfTheFirstHalfSecondAreNobodysName) {
    // Into an empty table both scores enter, so the two name entries follow one another.
    startGameOver(true, {}, 300, 200);
    chooseEntryTurn();
    ASSERT_EQ(gameState, STATE_ENTRY_P1);
    EXPECT_EQ(keyRepeatDelay(), SDL_DEFAULT_REPEAT_DELAY);
    press(SDLK_s, 's');
    release(SDLK_s);
    press(SDLK_w, 'w'); // held on
    press(SDLK_RETURN, '\r');
    EXPECT_EQ(gameState, STATE_ENTRY_P1) << "Enter too waits for the screen";
    // The clock stops one millisecond short of the guard, so d is still refused. The next step
    // reaches the limit exactly, and w is then refused only because it has been held since before.
    ManualClock::advance(kNameEntryGuardMs - 1);
    press(SDLK_d, 'd');
    ManualClock::advance(1);
    press(SDLK_w, 'w'); // the held key repeating
    EXPECT_EQ(field.text, "");
    // All three keys went down too early. Each needs a release before it counts again, Enter
    // included, or the confirmation below would be ignored.
    for (SDLKey key : {SDLK_w, SDLK_d, SDLK_RETURN}) {
        release(key);
    }
    press(SDLK_w, 'w');
    EXPECT_EQ(field.text, "w") << "pressed anew, it types";
    press(SDLK_RETURN, '\r');
    ASSERT_EQ(gameState, STATE_ENTRY_P2);

    // The clock has not moved since player 2's screen opened, so its own guard time is still
    // running in full.
    press(SDLK_x, 'x'); // player 1 typing on
    EXPECT_EQ(field.text, "");
    typeName("TWO");
    EXPECT_EQ(gameState, STATE_HIGH_SCORES);
    EXPECT_EQ(rowsOf(highScores), (Rows{{"w", 300}, {"TWO", 200}}));
    EXPECT_EQ(keyRepeatDelay(), 0) << "the table and play keep no key repeat";
}
