// Watching a best game in the real window: a game played to its end and entered in the table,
// its row marked, picked with the keys and watched, fast, to its end on the score it was saved
// with; back to the table and out.
#include <gtest/gtest.h>

#include "gameSteps.h"
#include "screenShots.h"
#include "testSupport.h"
#include "xSession.h"

using namespace e2e;
using testing_support::ScratchGameDir;
using testing_support::XGame;

namespace {

// Drives one game process with keys and clicks and judges it from outside, by pixels of the window
// and by the table file. The score is read from the file once the high scores show, and that one
// reading serves three times: it gives the row to look at, the score the replay has to end on, and
// the table the file must still equal after the exit. The steps build on one another, so most
// checks are fatal and stop the test where the next step would have no screen to work on.
const std::string kName = "Vic";
constexpr int kFirstRowY = 120;
constexpr int kRowHeight = 40;
// A pixel inside the triangle that marks a row with a replay, and its colour; the paper a picked
// row stands on.
constexpr int kMarkX = 40;
constexpr int kMarkDown = 18;
constexpr Uint32 kMarkColour = 0x2850AA;
constexpr Uint32 kPaperColour = 0xFFFAE6;
constexpr int kPaperX = 574;
constexpr int kReplayOverY = 260;
constexpr int kWatchTimeoutMs = 120000;

class WatchPlayerGame : public ::testing::Test {
  protected:
    GameLook look;
};

// Gives the first row with that name, or -1 when there is none; test the result before using it as
// an index, since -1 cast to size_t is a huge number.
int rowOf(const Table& table, const std::string& name) {
    for (std::size_t i = 0; i < table.size(); ++i) {
        if (table[i].first == name) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

} // namespace

TEST_F(WatchPlayerGame, AGameEnteredInTheTableIsWatchedToItsRecordedScore) {
    ASSERT_TRUE(look.loaded());
    ScratchGameDir dir;
    // Kestrel's 900000 is there to stay above the played score: the check for a missing mark looks
    // at row 0 and takes it to be Kestrel's.
    writeTable(dir, {{"Kestrel", 900000}, {"Wren", 3}});
    XGame game(dir.root);
    ASSERT_TRUE(game.started());
    ASSERT_TRUE(reachMenu(game, look, ""));
    ASSERT_TRUE(chooseMode(game, look, kOnePlayerArea, ""));
    {
        Pilot pilot(game, "Up", "Down", "Right");
        ASSERT_NE(game.waitForScreen([&](SDL_Surface* s) { return isOnePlayerGameOver(look, s); },
                                     kOnePlayerGameTimeoutMs, [&] { pilot.steer(); }),
                  nullptr)
            << "the game did not end";
    }
    ASSERT_NE(enterName(game, look, kName, isOnePlayerGameOver, ""), nullptr);
    game.key("Return");
    Picture table =
        game.waitForScreen([&](SDL_Surface* s) { return isHighScores(look, s); }, kScreenTimeoutMs);
    ASSERT_NE(table, nullptr) << "Enter did not show the high scores";
    const Table saved = readTable(dir);
    const int row = rowOf(saved, kName);
    ASSERT_GE(row, 0) << dir.read("high_score.txt");
    const int score = saved[static_cast<std::size_t>(row)].second;
    // For row 1 this is 120 + 40 * 1 + 18 = 178.
    const int markY = kFirstRowY + kRowHeight * row + kMarkDown;
    EXPECT_EQ(testing_support::pixelAt(table.get(), kMarkX, markY), kMarkColour)
        << "the row played here has no mark";
    EXPECT_NE(testing_support::pixelAt(table.get(), kMarkX, kFirstRowY + kMarkDown), kMarkColour)
        << "Kestrel's row, not played here, has a mark";

    game.key("Down");
    Picture picked = game.waitForScreen(
        [&](SDL_Surface* s) {
            // The screen is checked first, so a pixel of the paper's colour on another screen does
            // not count as a picked row. For row 1 the pixel is at y 120 + 40 + 2 = 162.
            return isHighScores(look, s) &&
                   testing_support::pixelAt(s, kPaperX, kFirstRowY + kRowHeight * row + 2) ==
                       kPaperColour;
        },
        kScreenTimeoutMs);
    ASSERT_NE(picked, nullptr) << "Down did not pick the row";
    game.keepLastShot("high-scores-replay.png");
    game.key("Return");
    Picture watching = game.waitForScreen([&](SDL_Surface* s) { return skyPhase(look, s) >= 0; },
                                          kScreenTimeoutMs);
    ASSERT_NE(watching, nullptr) << "Enter on the picked row did not start the replay";
    game.keepLastShot("watch.png");
    game.key("f");
    Picture over = game.waitForScreen(
        [&](SDL_Surface* s) {
            // Both must hold in the same picture: the game-over look alone also fits the end of a
            // game that was played.
            return isOnePlayerGameOver(look, s) &&
                   showsCentredText(look, s, "END OF THE REPLAY", kReplayOverY);
        },
        kWatchTimeoutMs);
    ASSERT_NE(over, nullptr) << "the replay did not come to its end";
    game.keepLastShot("watch-over.png");
    const std::string shown = std::to_string(score);
    EXPECT_TRUE(
        showsText(look, over.get(), shown, scoreCentre(look.widthOf(shown)), kGameOverScoreY))
        << "the replay did not end on the recorded score " << score;

    game.key("Return");
    ASSERT_NE(
        game.waitForScreen([&](SDL_Surface* s) { return isHighScores(look, s); }, kScreenTimeoutMs),
        nullptr)
        << "Enter at the end did not lead back to the table";
    game.key("Escape");
    ASSERT_TRUE(reachMenu(game, look, ""));
    game.clickAt(kExitX, kExitY);
    EXPECT_EQ(game.waitExit(kExitTimeoutMs), 0);
    EXPECT_EQ(readTable(dir), saved) << "watching changed the table";
}
