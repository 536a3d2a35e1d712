// One player's whole game in the real window: menu, flight, pause, every heart lost, the name
// typed, the table shown and saved, and a clean exit.
#include <gtest/gtest.h>

#include "gameSteps.h"
#include "screenShots.h"
#include "testSupport.h"
#include "xSession.h"

using namespace e2e;
using testing_support::ScratchGameDir;
using testing_support::XGame;

namespace {

// Two entries above any score of one game and two below any (two seconds of immunity alone
// score 200), so the new entry must land in the middle of the table.
const Table kSeededTable = {{"Kestrel", 900000}, {"Swift", 800000}, {"Wren", 3}, {"Finch", 1}};
const std::string kName = "Zoe 42";
constexpr int kPauseMs = 3000;

// Against the right edge at the height of the start.
constexpr Place kMiddleRight = {588, 217};
// Now and then obstacles knock the player out in the seconds the flights and the pause take (a
// sanitized build on a busy machine flies slowly, and the dice are the game's own). Another game
// is played then, up to this many in all; each one left enters the table under the default
// name, and the seeded four with two of those and the real entry still fit its seven rows.
constexpr int kMostGames = 3;

// What became of a game's flights through the edges and its pause.
enum class Flights {
    Shown,
    Failed,     // the character did not go where its keys sent it, or the pause did not hold
    KnockedOut, // the last heart went before the flights and the pause were over
};

// The table with a new entry where the game puts it: among equal scores the newest ranks highest.
Table withEntry(Table table, const std::string& name, int score) {
    auto place = table.begin();
    while (place != table.end() && place->second > score) {
        ++place;
    }
    table.insert(place, {name, score});
    return table;
}

class OnePlayerGame : public ::testing::Test {
  protected:
    ScratchGameDir dir;
    GameLook look;
    // Every shot of play of the game under way, from its first frame: a heart that goes during
    // the flights is seen as surely as one that goes at the end.
    HeartLog hearts;

    // From the mode choice: the start of play, the flights and the pause.
    Flights flyAndPause(XGame& game);
    Flights flyTo(XGame& game, const std::vector<std::string>& keys, Place there, const char* what);
    Flights pauseAndResume(XGame& game, long long startedMs);
    // Failed with what, unless the game is over now: then the player was knocked out.
    Flights knockedOutOr(XGame& game, const std::string& what);
    // From a game over without a name, through the table, back to the menu.
    void leaveGame(XGame& game);
    void loseEveryHeart(XGame& game);
};

Flights OnePlayerGame::knockedOutOr(XGame& game, const std::string& what) {
    // Called after a wait that gave up: a game that ended in it shows its name entry by now.
    Picture shot = game.shoot();
    if (shot != nullptr && isOnePlayerGameOver(look, shot.get())) {
        return Flights::KnockedOut;
    }
    ADD_FAILURE() << what << "; hearts seen: " << hearts.describe();
    return Flights::Failed;
}

Flights OnePlayerGame::flyTo(XGame& game, const std::vector<std::string>& keys, Place there,
                             const char* what) {
    for (const std::string& key : keys) {
        game.keyDown(key);
    }
    // Held keys bring the character back to the same edge even after a hit and a respawn; a
    // player out of hearts never comes back, so the wait ends there.
    Picture shot = game.waitForScreen(
        [&](SDL_Surface* s) {
            hearts.note(look, s, skyPhase(look, s), kPlayer1HeartX, kPlayer1HeartStep);
            return characterAt(look, s, 1, there.x, there.y) || isOnePlayerGameOver(look, s);
        },
        kFlightTimeoutMs);
    for (const std::string& key : keys) {
        game.keyUp(key);
    }
    if (shot == nullptr) {
        ADD_FAILURE() << "the character did not fly " << what
                      << "; hearts seen: " << hearts.describe();
        return Flights::Failed;
    }
    return isOnePlayerGameOver(look, shot.get()) ? Flights::KnockedOut : Flights::Shown;
}

Flights OnePlayerGame::pauseAndResume(XGame& game, long long startedMs) {
    ShownScore before = readPlayScore(game, look, startedMs, scoreCentre);
    if (before.value < 0) {
        return knockedOutOr(game, "no score readable in play");
    }
    game.keepLastShot("play.png");
    long long pausedMs = nowMs();
    game.key("Escape");
    Picture pause = game.waitForScreen(
        [&](SDL_Surface* s) { return isPause(look, s) || isOnePlayerGameOver(look, s); },
        kScreenTimeoutMs);
    if (pause == nullptr) {
        ADD_FAILURE() << "ESC did not pause the game";
        return Flights::Failed;
    }
    // The last heart may go in the frames between the reading and ESC.
    if (!isPause(look, pause.get())) {
        return Flights::KnockedOut;
    }
    game.keepLastShot("pause.png");
    game.waitMs(kPauseMs);
    Picture later = game.shoot();
    if (later == nullptr) {
        ADD_FAILURE() << "no capture in the pause";
        return Flights::Failed;
    }
    EXPECT_TRUE(isPause(look, later.get())) << "the pause screen did not stay";
    EXPECT_LT(distanceFromMenuBackground(look, later.get()),
              distanceFromMenuBackground(look, pause.get()))
        << "the paused scene does not fade towards the menu background";
    long long resumedMs = nowMs();
    game.key("Escape");
    ShownScore after = readPlayScore(game, look, startedMs, scoreCentre);
    if (after.value < 0) {
        return knockedOutOr(game, "ESC did not resume play");
    }
    EXPECT_GE(after.value, before.value) << "the score went back after the pause";
    // Without the pause the score would have grown by the whole time between the readings.
    long long counted = (after.takenAfterMs - before.takenBeforeMs) - (resumedMs - pausedMs);
    EXPECT_LE(after.value - before.value, counted / 10 + kScoreSlack)
        << "the pause was counted into the score: " << before.value << " then " << after.value;
    return Flights::Shown;
}

Flights OnePlayerGame::flyAndPause(XGame& game) {
    hearts = HeartLog();
    long long startedMs = nowMs();
    Picture play = waitForPlayWithHeartsInSight(game, look);
    if (play == nullptr) {
        ADD_FAILURE() << "1P did not start a game";
        return Flights::Failed;
    }
    int phase = skyPhase(look, play.get());
    EXPECT_EQ(hearts.note(look, play.get(), phase, kPlayer1HeartX, kPlayer1HeartStep), 3);
    EXPECT_EQ(heartsShown(look, play.get(), phase, kPlayer2HeartX, kPlayer2HeartStep), 0)
        << "a one-player game shows no second row of hearts";
    EXPECT_TRUE(characterAt(look, play.get(), 1, kSoloStart.x, kSoloStart.y))
        << "no character at the start place";
    EXPECT_GE(readNumber(look, play.get(), kPlayScoreY, scoreCentre,
                         possibleScores(static_cast<int>(nowMs() - startedMs), 1)),
              0)
        << "no score centred at the top";

    struct Flight {
        std::vector<std::string> keys;
        Place there;
        const char* what;
    };
    const Flight flights[] = {
        {{"Right"}, kMiddleRight, "right with Right"},
        {{"Right", "Up"}, kTopRight, "up with Up"},
        {{"Right", "Down"}, kBottomRight, "down with Down"},
        {{"Left", "Down"}, kBottomLeft, "left with Left"},
    };
    for (const Flight& flight : flights) {
        Flights flown = flyTo(game, flight.keys, flight.there, flight.what);
        if (flown != Flights::Shown) {
            return flown;
        }
    }
    return pauseAndResume(game, startedMs);
}

void OnePlayerGame::leaveGame(XGame& game) {
    waitOutNameEntryGuard(game);
    game.key("Return");
    EXPECT_NE(
        game.waitForScreen([&](SDL_Surface* s) { return isHighScores(look, s); }, kScreenTimeoutMs),
        nullptr)
        << "Enter did not show the high scores after a game";
    game.key("Return");
    reachMenu(game, look, "");
}

void OnePlayerGame::loseEveryHeart(XGame& game) {
    Pilot pilot(game, "Up", "Down", "Right"); // at the right edge, away from the hearts
    Picture over = game.waitForScreen(
        [&](SDL_Surface* s) {
            hearts.note(look, s, skyPhase(look, s), kPlayer1HeartX, kPlayer1HeartStep);
            return isOnePlayerGameOver(look, s);
        },
        kOnePlayerGameTimeoutMs, [&] { pilot.steer(); });
    pilot.letGo();
    ASSERT_NE(over, nullptr) << "the game did not end; hearts seen: " << hearts.describe();
    EXPECT_FALSE(hearts.disordered) << "hearts drawn out of place: " << hearts.describe();
    EXPECT_TRUE(hearts.neverRose()) << "hearts came back: " << hearts.describe();
    EXPECT_TRUE(hearts.sawFewerThan(kStartHearts))
        << "no heart was seen going: " << hearts.describe();
}

TEST_F(OnePlayerGame, FromTheMenuThroughFlightPauseAndNameEntryToTheSavedTable) {
    ASSERT_TRUE(look.loaded());
    writeTable(dir, kSeededTable);
    XGame game(dir.root);
    ASSERT_TRUE(game.started());

    ASSERT_TRUE(reachMenu(game, look, "menu.png"));
    Flights flights = Flights::KnockedOut;
    std::string knockedOut; // the hearts seen in each game the player was knocked out of
    for (int games = 0; flights == Flights::KnockedOut && games < kMostGames; ++games) {
        if (games > 0) {
            ASSERT_NO_FATAL_FAILURE(leaveGame(game));
        }
        ASSERT_TRUE(chooseMode(game, look, kOnePlayerArea, "menu-choice.png"));
        flights = flyAndPause(game);
        if (flights == Flights::KnockedOut) {
            game.keepLastShot("knocked-out-" + std::to_string(games + 1) + ".png");
            knockedOut += "game " + std::to_string(games + 1) + ": " + hearts.describe() + "; ";
        }
    }
    ASSERT_NE(flights, Flights::Failed);
    ASSERT_EQ(flights, Flights::Shown)
        << "in " << kMostGames
        << " games, the player was always out before the pause was over; hearts seen: "
        << knockedOut;
    // The games left on the way entered the table under the default name.
    const Table before = readTable(dir);
    ASSERT_NO_FATAL_FAILURE(loseEveryHeart(game));

    Picture over = enterName(game, look, kName, isOnePlayerGameOver, "game-over.png");
    ASSERT_NE(over, nullptr);
    EXPECT_TRUE(showsCentredText(look, over.get(), "NEW HIGH SCORE!!", 240));
    EXPECT_TRUE(showsCentredText(look, over.get(), "ENTER YOUR NAME:", 280));
    game.key("Return");
    Picture table =
        game.waitForScreen([&](SDL_Surface* s) { return isHighScores(look, s); }, kScreenTimeoutMs);
    ASSERT_NE(table, nullptr) << "Enter did not show the high scores";
    game.keepLastShot("high-scores.png");

    // The game saves the table as soon as a name is entered.
    Table saved = readTable(dir);
    ASSERT_EQ(saved.size(), before.size() + 1) << dir.read("high_score.txt");
    int score = -1;
    for (const auto& row : saved) {
        score = row.first == kName ? row.second : score;
    }
    ASSERT_GE(score, 0) << "the name is not in the table: " << dir.read("high_score.txt");
    const Table expected = withEntry(before, kName, score);
    EXPECT_EQ(saved, expected);
    EXPECT_TRUE(score < kSeededTable[1].second && score > kSeededTable[2].second)
        << "the entry is not in the middle of the table: " << score;
    EXPECT_TRUE(showsText(look, over.get(), std::to_string(score),
                          scoreCentre(look.widthOf(std::to_string(score))), kGameOverScoreY))
        << "the game-over screen did not show the score " << score << " that was saved";
    expectTableShown(look, table.get(), saved);
    // The game's own recording of this game plays back to the very score the table holds.
    const Verdict verdict = verifyLastGame(dir, "one-player");
    EXPECT_EQ(verdict.scores, std::vector<int>{score}) << verdict.line;

    game.key("Return");
    ASSERT_TRUE(reachMenu(game, look, ""));
    game.clickAt(kExitX, kExitY);
    EXPECT_EQ(game.waitExit(kExitTimeoutMs), 0);
    EXPECT_EQ(readTable(dir), expected);
}

} // namespace
