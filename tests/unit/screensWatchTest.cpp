// Picking a row of the high-score table and watching its recorded game: the keys, the pointer,
// the old ways back to the menu, and a watch that ends on the recorded score and leaves the
// table, the settings and the players' keys as they were.
#include <cstdio>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "play/gameState.h"
#include "play/keyBindings.h"
#include "play/newGame.h"
#include "play/randomNumbers.h"
#include "play/recording.h"
#include "play/runTimer.h"
#include "scores/highScoreFile.h"
#include "scores/highScoreTable.h"
#include "scores/tableReplays.h"
#include "screens/highScoreScreen.h"
#include "screens/watchScreen.h"
#include "system/clock.h"
#include "system/restart.h"
#include "testData.h"
#include "testSupport.h"

using testing_support::pushKey;
using testing_support::pushMouse;
using testing_support::rowsOf;
using testing_support::ScratchGameDir;
using testing_support::tableOf;

namespace {

// Where a click lands on a row's mark, and on its name.
constexpr Uint16 kMarkX = 40;
constexpr Uint16 kNameX = 120;
Uint16 rowMiddle(int row) {
    return static_cast<Uint16>(120 + 40 * row + 20);
}

constexpr int kMostPassesOfAGame = 30 * 60 * 10; // ten minutes: any game left alone ends sooner

// The games these tests play are dealt this seed: each runs as long as the last, long enough
// to watch paused and fast before it ends.
constexpr std::uint32_t kGameSeed = 4242;

class Watching : public testing_support::StartedGameTest {
  protected:
    void SetUp() override {
        setSeedSource([] { return kGameSeed; });
        StartedGameTest::SetUp();
    }
    void TearDown() override {
        StartedGameTest::TearDown();
        setSeedSource(nullptr);
    }
    void passes(int count) {
        for (int i = 0; i < count; ++i) {
            ASSERT_EQ(runMainLoopPass(loop), PassResult::Continue);
        }
    }
    void key(SDLKey sym, Uint16 unicode = 0) {
        pushKey(SDL_KEYDOWN, sym, unicode);
        pushKey(SDL_KEYUP, sym, unicode);
        passes(1);
    }
    void click(Uint16 x, Uint16 y) {
        pushMouse(SDL_MOUSEBUTTONDOWN, x, y);
        pushMouse(SDL_MOUSEBUTTONUP, x, y);
        passes(1);
    }
    // A one-player game left alone to its end, then the name typed and entered: the table
    // shows, its row with the game's recording.
    // With stallMs, the game's machine stops that long after its hundredth pass.
    void playAndEnter(const std::string& name, Uint32 stallMs = 0) {
        startOnePlayerGame();
        for (int i = 0; i < kMostPassesOfAGame && gameState == STATE_PLAY; ++i) {
            passes(1);
            if (i == 100) {
                testing_support::ManualClock::advance(stallMs);
            }
        }
        ASSERT_NE(gameState, STATE_PLAY) << "the game did not end";
        passes(30); // the name screen takes keys after its first half second
        for (char c : name) {
            key(static_cast<SDLKey>(c), static_cast<Uint16>(c));
        }
        key(SDLK_RETURN, '\r');
        ASSERT_EQ(gameState, STATE_HIGH_SCORES);
    }
    std::size_t rowOf(const std::string& name) {
        for (std::size_t i = 0; i < highScores.size(); ++i) {
            if (highScores[i].name == name) {
                return i;
            }
        }
        ADD_FAILURE() << name << " is not in the table";
        return 0;
    }
    // Frames of the watch until its recorded game is over; the score each frame draws climbs to
    // the final one and never past it.
    void watchToTheEnd(Sint32 finalScore = INT32_MAX) {
        Sint32 shown = 0;
        for (int i = 0; i < kMostPassesOfAGame && !watchState.over; ++i) {
            passes(1);
            if (!watchState.over) {
                ASSERT_GE(timer1.score, shown) << "pass " << watchState.playback.next;
                ASSERT_LE(timer1.score, finalScore) << "pass " << watchState.playback.next;
                shown = timer1.score;
            }
        }
        ASSERT_TRUE(watchState.over) << "the watched game did not end";
    }
};

} // namespace

// The whole road: a game played, its row picked with the keys and watched at its own speed to
// its end, which is the recorded score; the table, its file, the settings and the players' keys
// are as they were, and Enter leads back to the table.
TEST_F(Watching, AGameWatchedFromItsRowEndsOnTheRecordedScore) {
    ASSERT_NO_FATAL_FAILURE(playAndEnter("ZOE"));
    std::size_t row = rowOf("ZOE");
    ASSERT_TRUE(hasReplay(highScores, row));
    EXPECT_FALSE(hasReplay(highScores, rowOf("ACE"))) << "ACE's game was not played here";
    const Sint32 score = highScores[row].score;
    const HighScoreTable table = highScores;
    const std::string file = dir.read("high_score.txt");
    const std::string settings = dir.read("settings.txt");
    const KeyChoices choices = keyChoices;

    key(SDLK_DOWN);
    EXPECT_EQ(highScoreScreen.picked, static_cast<int>(row)) << "Down picks the row to watch";
    Uint32 startedAt = gameTicks();
    key(SDLK_RETURN, '\r');
    ASSERT_EQ(gameState, STATE_WATCH);
    ASSERT_NO_FATAL_FAILURE(watchToTheEnd(score));
    const PlaybackResult& result = watchState.playback.result;
    EXPECT_TRUE(result.ok) << result.message;
    EXPECT_EQ(result.scores[0], score);
    EXPECT_GT(result.passes, 120u) << "three hearts and two seconds safe after each hit";
    std::printf("watched %u passes, %u ms, to the score %d\n", result.passes, result.durationMs,
                score);
    // At its own speed: the watch took the recorded game's time (a frame or two either way).
    Uint32 watched = gameTicks() - startedAt;
    EXPECT_NEAR(static_cast<double>(watched), static_cast<double>(result.durationMs), 100.0);

    EXPECT_EQ(rowsOf(highScores), rowsOf(table));
    EXPECT_EQ(dir.read("high_score.txt"), file);
    EXPECT_EQ(dir.read("settings.txt"), settings);
    EXPECT_EQ(std::memcmp(&choices, &keyChoices, sizeof choices), 0) << "the players' keys";
    key(SDLK_RETURN, '\r');
    EXPECT_EQ(gameState, STATE_HIGH_SCORES);
    EXPECT_EQ(highScoreScreen.picked, static_cast<int>(row)) << "back on the row watched";
}

// Space stops the watched game and starts it again, F plays it four times as fast, Esc leaves
// for the table at once; the clock the watcher spends paused is no part of the game.
TEST_F(Watching, PauseFastAndEscAnswerWhileItPlays) {
    ASSERT_NO_FATAL_FAILURE(playAndEnter("ZOE"));
    key(SDLK_DOWN);
    key(SDLK_RETURN, '\r');
    ASSERT_EQ(gameState, STATE_WATCH);
    passes(30);
    std::size_t before = watchState.playback.next;
    key(SDLK_SPACE, ' ');
    std::size_t paused = watchState.playback.next;
    passes(60);
    EXPECT_EQ(watchState.playback.next, paused) << "paused, nothing is played";
    key(SDLK_SPACE, ' ');
    passes(30);
    std::size_t normal = watchState.playback.next - paused;
    key(SDLK_f, 'f');
    std::size_t fastFrom = watchState.playback.next;
    passes(30);
    std::size_t fast = watchState.playback.next - fastFrom;
    EXPECT_GT(before, 20u);
    EXPECT_NEAR(static_cast<double>(fast), 4.0 * static_cast<double>(normal), 8.0)
        << "F plays four passes a frame";
    key(SDLK_ESCAPE, 27);
    EXPECT_EQ(gameState, STATE_HIGH_SCORES);
    EXPECT_EQ(watchState.playback.recording.passes.size(), 0u) << "the watch let its game go";
}

// Which events pick, watch or leave, on a table of three rows of which one has a replay.
TEST_F(Watching, TheOldWaysBackStayAndOnlyARowWithAReplayIsWatched) {
    ASSERT_NO_FATAL_FAILURE(playAndEnter("ZOE"));
    const int row = static_cast<int>(rowOf("ZOE"));
    const int other = static_cast<int>(rowOf("ACE"));
    struct Case {
        const char* what;
        std::vector<SDL_Event> events;
        GameState then;
    };
    auto keyDown = [](SDLKey sym) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = sym;
        return e;
    };
    auto press = [](Uint16 x, Uint16 y) {
        SDL_Event e{};
        e.type = SDL_MOUSEBUTTONDOWN;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = x;
        e.button.y = y;
        return e;
    };
    auto motion = [](Uint16 x, Uint16 y) {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.x = x;
        e.motion.y = y;
        return e;
    };
    const Case cases[] = {
        {"Enter with nothing picked", {keyDown(SDLK_RETURN)}, STATE_MENU},
        {"a click anywhere else", {press(600, 470)}, STATE_MENU},
        {"a click on the row's name", {press(kNameX, rowMiddle(row))}, STATE_MENU},
        {"a click where a row without a replay would have its mark",
         {press(kMarkX, rowMiddle(other))},
         STATE_MENU},
        {"Esc with a row picked", {keyDown(SDLK_DOWN), keyDown(SDLK_ESCAPE)}, STATE_MENU},
        {"Down, then Enter", {keyDown(SDLK_DOWN), keyDown(SDLK_RETURN)}, STATE_WATCH},
        {"Up, then Space", {keyDown(SDLK_UP), keyDown(SDLK_SPACE)}, STATE_WATCH},
        {"a click on the row's mark", {press(kMarkX, rowMiddle(row))}, STATE_WATCH},
        {"the pointer on the mark, then Enter",
         {motion(kMarkX, rowMiddle(row)), keyDown(SDLK_KP_ENTER)},
         STATE_WATCH},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        restart(highScoreScreen);
        restart(watchState);
        gameState = STATE_HIGH_SCORES;
        for (const SDL_Event& e : c.events) {
            handleHighScoresEvent(e);
        }
        EXPECT_EQ(gameState, c.then);
        if (c.then == STATE_WATCH) {
            EXPECT_EQ(watchState.playback.recording.header.players, 1);
        }
    }
}

// A recording that cannot be played (damaged, or of another version of the game) is said so on
// the table, which stays; Esc still leaves. A table without any replay answers as it always did.
TEST_F(Watching, ARecordingThatCannotBePlayedKeepsTheTable) {
    highScores = tableOf({{"ACE", 300}, {"BOB", 200}});
    ASSERT_TRUE(keepReplay(highScores, "BOB", 200, {'N', 'B', 'L', 'R', 9, 9, 9}));
    gameState = STATE_HIGH_SCORES;
    key(SDLK_UP);
    EXPECT_EQ(highScoreScreen.picked, 1) << "the only row with a recording, from below";
    key(SDLK_RETURN, '\r');
    EXPECT_EQ(gameState, STATE_HIGH_SCORES);
    EXPECT_EQ(highScoreScreen.refused, 1);
    key(SDLK_RETURN, '\r');
    EXPECT_EQ(gameState, STATE_HIGH_SCORES) << "asked again, it is refused again, not left";
    key(SDLK_ESCAPE, 27);
    EXPECT_EQ(gameState, STATE_MENU);

    highScores = tableOf({{"ACE", 300}});
    gameState = STATE_HIGH_SCORES;
    key(SDLK_DOWN);
    EXPECT_EQ(highScoreScreen.picked, -1);
    key(SDLK_RETURN, '\r');
    EXPECT_EQ(gameState, STATE_MENU) << "nothing to watch: Enter goes back as ever";
}

// A recording that stops before its game ends (its last passes lost) plays to where it stops,
// then the watch ends there and says it could not be played, rather than wait for ever.
TEST_F(Watching, ARecordingThatStopsShortEndsTheWatchWhereItStops) {
    ASSERT_NO_FATAL_FAILURE(playAndEnter("ZOE"));
    std::size_t row = rowOf("ZOE");
    std::vector<std::uint8_t> bytes = readReplay(highScores, row);
    ReadResult read = readRecording(bytes.data(), bytes.size());
    ASSERT_TRUE(read.ok()) << read.message;
    read.recording.passes.resize(read.recording.passes.size() / 2);
    ASSERT_TRUE(
        keepReplay(highScores, "ZOE", highScores[row].score, writeRecording(read.recording)));
    key(SDLK_DOWN);
    key(SDLK_RETURN, '\r');
    ASSERT_EQ(gameState, STATE_WATCH);
    ASSERT_NO_FATAL_FAILURE(watchToTheEnd());
    EXPECT_TRUE(watchState.refused);
    EXPECT_EQ(watchState.playback.result.error, RecordingError::NoEnd);
    key(SDLK_ESCAPE, 27);
    EXPECT_EQ(gameState, STATE_HIGH_SCORES);
}

// The watcher's machine stops for a while (Ctrl-Z, a laptop asleep) in the middle of a watch:
// the time it did not run is no part of the recorded game, which still ends on its score.
TEST_F(Watching, TimeTheWatcherDidNotRunChangesNothingOfTheGame) {
    ASSERT_NO_FATAL_FAILURE(playAndEnter("ZOE"));
    const Sint32 score = highScores[rowOf("ZOE")].score;
    key(SDLK_DOWN);
    key(SDLK_RETURN, '\r');
    ASSERT_EQ(gameState, STATE_WATCH);
    passes(100);
    testing_support::ManualClock::advance(10000);
    ASSERT_NO_FATAL_FAILURE(watchToTheEnd(score));
    EXPECT_TRUE(watchState.playback.result.ok) << watchState.playback.result.message;
    EXPECT_EQ(watchState.playback.result.scores[0], score);
}

// The recorded game's machine stopped for ten seconds (Ctrl-Z): the watch skips that time as
// play skipped it, and shows the game in the time it was played.
TEST_F(Watching, TimeTheRecordedGameDidNotRunIsNotWaitedOut) {
    constexpr Uint32 kStallMs = 10000;
    ASSERT_NO_FATAL_FAILURE(playAndEnter("ZOE", kStallMs));
    const Sint32 score = highScores[rowOf("ZOE")].score;
    key(SDLK_DOWN);
    Uint32 startedAt = gameTicks();
    key(SDLK_RETURN, '\r');
    ASSERT_NO_FATAL_FAILURE(watchToTheEnd(score));
    const PlaybackResult& result = watchState.playback.result;
    EXPECT_EQ(result.scores[0], score);
    EXPECT_GT(result.durationMs, kStallMs);
    EXPECT_NEAR(static_cast<double>(gameTicks() - startedAt),
                static_cast<double>(result.durationMs - kStallMs), 150.0);
}
