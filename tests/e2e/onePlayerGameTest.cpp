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

class OnePlayerGame : public ::testing::Test {
  protected:
    ScratchGameDir dir;
    GameLook look;

    void flyTo(XGame& game, const std::vector<std::string>& keys, Place there, const char* what);
    void pauseAndResume(XGame& game, long long startedMs);
    void loseEveryHeart(XGame& game);
};

void OnePlayerGame::flyTo(XGame& game, const std::vector<std::string>& keys, Place there,
                          const char* what) {
    for (const std::string& key : keys) {
        game.keyDown(key);
    }
    // Held keys bring the character back to the same edge even after a hit and a respawn.
    Picture shot = game.waitForScreen(
        [&](SDL_Surface* s) { return characterAt(look, s, 1, there.x, there.y); },
        kFlightTimeoutMs);
    EXPECT_NE(shot, nullptr) << "the character did not fly " << what;
    for (const std::string& key : keys) {
        game.keyUp(key);
    }
}

void OnePlayerGame::pauseAndResume(XGame& game, long long startedMs) {
    ShownScore before = readPlayScore(game, look, startedMs, scoreCentre);
    ASSERT_GE(before.value, 0) << "no score readable in play";
    game.keepLastShot("play.png");
    long long pausedMs = nowMs();
    game.key("Escape");
    Picture pause =
        game.waitForScreen([&](SDL_Surface* s) { return isPause(look, s); }, kScreenTimeoutMs);
    ASSERT_NE(pause, nullptr) << "ESC did not pause the game";
    game.keepLastShot("pause.png");
    game.waitMs(kPauseMs);
    Picture later = game.shoot();
    ASSERT_NE(later, nullptr);
    EXPECT_TRUE(isPause(look, later.get())) << "the pause screen did not stay";
    EXPECT_LT(distanceFromMenuBackground(look, later.get()),
              distanceFromMenuBackground(look, pause.get()))
        << "the paused scene does not fade towards the menu background";
    long long resumedMs = nowMs();
    game.key("Escape");
    ShownScore after = readPlayScore(game, look, startedMs, scoreCentre);
    ASSERT_GE(after.value, 0) << "ESC did not resume play";
    EXPECT_GE(after.value, before.value) << "the score went back after the pause";
    // Without the pause the score would have grown by the whole time between the readings.
    long long counted = (after.takenAfterMs - before.takenBeforeMs) - (resumedMs - pausedMs);
    EXPECT_LE(after.value - before.value, counted / 10 + kScoreSlack)
        << "the pause was counted into the score: " << before.value << " then " << after.value;
}

void OnePlayerGame::loseEveryHeart(XGame& game) {
    HeartLog hearts;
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
    ASSERT_TRUE(chooseMode(game, look, kOnePlayerArea, "menu-choice.png"));
    long long startedMs = nowMs();
    Picture play = waitForPlayWithHeartsInSight(game, look);
    ASSERT_NE(play, nullptr) << "1P did not start a game";
    int phase = skyPhase(look, play.get());
    EXPECT_EQ(heartsShown(look, play.get(), phase, kPlayer1HeartX, kPlayer1HeartStep), 3);
    EXPECT_EQ(heartsShown(look, play.get(), phase, kPlayer2HeartX, kPlayer2HeartStep), 0)
        << "a one-player game shows no second row of hearts";
    EXPECT_TRUE(characterAt(look, play.get(), 1, kSoloStart.x, kSoloStart.y))
        << "no character at the start place";
    EXPECT_GE(readNumber(look, play.get(), kPlayScoreY, scoreCentre,
                         possibleScores(static_cast<int>(nowMs() - startedMs), 1)),
              0)
        << "no score centred at the top";

    flyTo(game, {"Right"}, kMiddleRight, "right with Right");
    flyTo(game, {"Right", "Up"}, kTopRight, "up with Up");
    flyTo(game, {"Right", "Down"}, kBottomRight, "down with Down");
    flyTo(game, {"Left", "Down"}, kBottomLeft, "left with Left");
    ASSERT_NO_FATAL_FAILURE(pauseAndResume(game, startedMs));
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
    ASSERT_EQ(saved.size(), kSeededTable.size() + 1) << dir.read("high_score.txt");
    EXPECT_EQ(saved[2].first, kName);
    const int score = saved[2].second;
    EXPECT_TRUE(showsText(look, over.get(), std::to_string(score),
                          scoreCentre(look.widthOf(std::to_string(score))), kGameOverScoreY))
        << "the game-over screen did not show the score " << score << " that was saved";
    expectTableShown(look, table.get(), saved);

    game.key("Return");
    ASSERT_TRUE(reachMenu(game, look, ""));
    game.clickAt(kExitX, kExitY);
    EXPECT_EQ(game.waitExit(kExitTimeoutMs), 0);
    Table expected = {
        kSeededTable[0], kSeededTable[1], {kName, score}, kSeededTable[2], kSeededTable[3]};
    EXPECT_EQ(readTable(dir), expected);
}

} // namespace
