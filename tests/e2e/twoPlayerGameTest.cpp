// Two players at one keyboard in the real window: both fly, the game outlasts the first player
// out, and both names enter the table in turn.
#include <gtest/gtest.h>

#include <memory>

#include "gameSteps.h"
#include "screenShots.h"
#include "testSupport.h"
#include "xSession.h"

using namespace e2e;
using testing_support::ScratchGameDir;
using testing_support::XGame;

namespace {

// One entry above any score of a game, one below any: both players' scores enter the table.
const Table kSeededTable = {{"Kestrel", 900000}, {"Wren", 3}};
const std::string kFirstName = "Ann";
const std::string kSecondName = "Bob 2";
// A character hit for the last time drops out of the window within 49 frames; a game that ended
// with the first player out would then draw at most one frame of play more. Play seen going on
// longer than this after one player had no heart left shows that the game waits for both.
constexpr int kLongerThanAFallFrames = 55;
// When the second player's last heart goes soon after the first player's, the game rightly ends
// too soon to show it; and now and then obstacles knock a player out in the few seconds the
// flights through the corners take. Another game is played then, up to this many in all.
constexpr int kMostGames = 4;

// What became of the flights through the corners in one game.
enum class Flights {
    Shown,
    Failed,     // both still flew, and a character did not go where its keys sent it
    KnockedOut, // a player lost the last heart before the flights were over: nothing shown
};

// Both rows of hearts over a game, and how long play went on after one player was out while the
// other still flew.
class TwoPlayerHearts {
  public:
    void note(const GameLook& look, SDL_Surface* shot) {
        int phase = skyPhase(look, shot);
        if (phase < 0 || isPause(look, shot)) {
            return;
        }
        frames_ += lastPhase_ < 0 ? 0 : framesBetween(look, lastPhase_, phase);
        lastPhase_ = phase;
        lastPlayFrame_ = frames_;
        int one = first.note(look, shot, phase, kPlayer1HeartX, kPlayer1HeartStep);
        int two = second.note(look, shot, phase, kPlayer2HeartX, kPlayer2HeartStep);
        if (outAtFrame_ >= 0) {
            return;
        }
        // A player in the top corner over its own hearts hides them, but is plainly flying: player
        // 2 at the top right, and player 1 at the top left, where the last flight takes it.
        bool firstFlies = one > 0 || characterAt(look, shot, 1, kTopLeft.x, kTopLeft.y);
        bool secondFlies = two > 0 || characterAt(look, shot, 2, kTopRight.x, kTopRight.y);
        if ((one == 0 && secondFlies) || (two == 0 && firstFlies)) {
            outAtFrame_ = frames_;
        }
    }
    // Whether one player has been seen out while the other still flew.
    bool onePlayerOut() const { return outAtFrame_ >= 0; }
    // Frames of play seen after one player was seen out and the other still flying.
    int playedOnFrames() const { return outAtFrame_ < 0 ? 0 : lastPlayFrame_ - outAtFrame_; }
    bool outlasted() const { return playedOnFrames() > kLongerThanAFallFrames; }
    std::string describe() const {
        return "player 1: " + first.describe() + "; player 2: " + second.describe() +
               "; frames of play after the first was out: " + std::to_string(playedOnFrames());
    }
    HeartLog first, second;

  private:
    int lastPhase_ = -1;
    int frames_ = 0;
    int outAtFrame_ = -1;
    int lastPlayFrame_ = 0;
};

// Player 1 flies up and down the left edge while player 2 keeps to the top right corner, where
// obstacles come by least often: player 1 is then mostly out first, with player 2 still flying.
// Once the game has been seen to go on, player 2 flies up and down as well, to end it sooner.
class Endgame {
  public:
    Endgame(XGame& game, const TwoPlayerHearts& hearts)
        : game_(game), hearts_(hearts), first_(game, "Up", "Down", "", kFirstPeriodMs) {
        holdCorner(true);
    }
    ~Endgame() { letGo(); }
    void steer() {
        first_.steer();
        if (second_ == nullptr && hearts_.outlasted()) {
            holdCorner(false);
            second_ = std::make_unique<Pilot>(game_, "w", "s", "a", kSecondPeriodMs);
        }
        if (second_ != nullptr) {
            second_->steer();
        }
    }
    void letGo() {
        first_.letGo();
        if (second_ != nullptr) {
            second_->letGo();
        }
        holdCorner(false);
    }

  private:
    static constexpr int kFirstPeriodMs = 2400;
    static constexpr int kSecondPeriodMs = 3000; // out of step with player 1
    void holdCorner(bool hold) {
        if (hold == cornerHeld_) {
            return;
        }
        for (const char* key : {"d", "w"}) {
            hold ? game_.keyDown(key) : game_.keyUp(key);
        }
        cornerHeld_ = hold;
    }
    XGame& game_;
    const TwoPlayerHearts& hearts_;
    Pilot first_;
    std::unique_ptr<Pilot> second_;
    bool cornerHeld_ = false;
};

class TwoPlayerGame : public ::testing::Test {
  protected:
    ScratchGameDir dir;
    GameLook look;

    // Holds keys until player 1 stands at first and player 2 at one of seconds, noting the hearts
    // of every shot on the way: a slow machine may see a player lose hearts here.
    Flights flyTo(XGame& game, TwoPlayerHearts& hearts, const std::vector<std::string>& keys,
                  Place first, const std::vector<Place>& seconds, const char* what);
    // The arrow keys fly player 1 alone: player 2 stays at its start (or, hit meanwhile, where
    // it comes back). Then W/A/S/D fly player 2 as well.
    Flights flyThroughTheCorners(XGame& game, TwoPlayerHearts& hearts);
    // Flies both characters until the game is over; false if it did not end.
    bool playUntilBothAreOut(XGame& game, TwoPlayerHearts& hearts);
    // A game from the menu back to the menu, names left at the default, with the flights through
    // the corners first if fly; sets outlasted if it was seen to outlast the first player out.
    Flights playAnotherGame(XGame& game, bool fly, bool& outlasted);
};

Flights TwoPlayerGame::flyTo(XGame& game, TwoPlayerHearts& hearts,
                             const std::vector<std::string>& keys, Place first,
                             const std::vector<Place>& seconds, const char* what) {
    for (const std::string& key : keys) {
        game.keyDown(key);
    }
    auto arrived = [&](SDL_Surface* s) {
        if (!characterAt(look, s, 1, first.x, first.y)) {
            return false;
        }
        for (Place second : seconds) {
            if (characterAt(look, s, 2, second.x, second.y)) {
                return true;
            }
        }
        return false;
    };
    // Held keys bring a character back to its corner even after a hit and a respawn; a player
    // out of hearts never comes back, so the wait ends there.
    Picture shot = game.waitForScreen(
        [&](SDL_Surface* s) {
            hearts.note(look, s);
            return arrived(s) || hearts.onePlayerOut() || isTwoPlayerGameOver(look, s);
        },
        kFlightTimeoutMs);
    for (const std::string& key : keys) {
        game.keyUp(key);
    }
    if (shot == nullptr) {
        ADD_FAILURE() << what << "; " << hearts.describe();
        return Flights::Failed;
    }
    return arrived(shot.get()) ? Flights::Shown : Flights::KnockedOut;
}

Flights TwoPlayerGame::flyThroughTheCorners(XGame& game, TwoPlayerHearts& hearts) {
    Flights flights = flyTo(game, hearts, {"Right", "Up"}, kTopRight, {kPlayer2Start, kRespawn},
                            "the arrow keys did not fly player 1 alone");
    if (flights != Flights::Shown) {
        return flights;
    }
    flights = flyTo(game, hearts, {"Right", "Up", "d", "s"}, kTopRight, {kBottomRight},
                    "S and D did not fly player 2 down and right");
    if (flights != Flights::Shown) {
        return flights;
    }
    game.keepLastShot("two-player.png");
    return flyTo(game, hearts, {"Left", "Up", "a", "s"}, kTopLeft, {kBottomLeft},
                 "Left and A did not fly the players left");
}

bool TwoPlayerGame::playUntilBothAreOut(XGame& game, TwoPlayerHearts& hearts) {
    Endgame pilots(game, hearts);
    Picture over = game.waitForScreen(
        [&](SDL_Surface* s) {
            hearts.note(look, s);
            return isTwoPlayerGameOver(look, s);
        },
        kTwoPlayerGameTimeoutMs, [&] { pilots.steer(); });
    pilots.letGo();
    EXPECT_NE(over, nullptr) << "the game did not end; " << hearts.describe();
    for (const HeartLog* log : {&hearts.first, &hearts.second}) {
        EXPECT_FALSE(log->disordered) << "hearts drawn out of place; " << hearts.describe();
        EXPECT_TRUE(log->neverRose()) << "hearts came back; " << hearts.describe();
    }
    return over != nullptr;
}

Flights TwoPlayerGame::playAnotherGame(XGame& game, bool fly, bool& outlasted) {
    if (!chooseMode(game, look, kTwoPlayerArea, "")) {
        return Flights::Failed;
    }
    TwoPlayerHearts hearts;
    Flights flights = fly ? flyThroughTheCorners(game, hearts) : Flights::Shown;
    if (flights == Flights::Failed || !playUntilBothAreOut(game, hearts)) {
        return Flights::Failed;
    }
    // No name this time: Enter leaves each name screen once it takes keys.
    waitOutNameEntryGuard(game);
    game.key("Return");
    auto nextScreen = [&](SDL_Surface* s) {
        return isHighScores(look, s) ||
               (isTwoPlayerGameOver(look, s) &&
                showsCentredText(look, s, "PLAYER 2 NEW HIGH SCORE!!", 240));
    };
    Picture next = game.waitForScreen(nextScreen, kScreenTimeoutMs);
    if (next != nullptr && !isHighScores(look, next.get())) {
        waitOutNameEntryGuard(game);
        game.key("Return");
    }
    EXPECT_NE(
        game.waitForScreen([&](SDL_Surface* s) { return isHighScores(look, s); }, kScreenTimeoutMs),
        nullptr)
        << "no high scores after another game";
    game.key("Return");
    reachMenu(game, look, "");
    outlasted = outlasted || hearts.outlasted();
    return flights;
}

TEST_F(TwoPlayerGame, BothFlyTheGameOutlastsTheFirstOutAndBothNamesEnterTheTable) {
    ASSERT_TRUE(look.loaded());
    writeTable(dir, kSeededTable);
    XGame game(dir.root);
    ASSERT_TRUE(game.started());

    ASSERT_TRUE(reachMenu(game, look, ""));
    ASSERT_TRUE(chooseMode(game, look, kTwoPlayerArea, ""));
    long long startedMs = nowMs();
    Picture play = waitForPlayWithHeartsInSight(game, look);
    ASSERT_NE(play, nullptr) << "2P did not start a game";
    int phase = skyPhase(look, play.get());
    EXPECT_EQ(heartsShown(look, play.get(), phase, kPlayer1HeartX, kPlayer1HeartStep), 3);
    EXPECT_EQ(heartsShown(look, play.get(), phase, kPlayer2HeartX, kPlayer2HeartStep), 3);
    EXPECT_TRUE(characterAt(look, play.get(), 1, kPlayer1Start.x, kPlayer1Start.y))
        << "player 1 is not at its start";
    EXPECT_TRUE(characterAt(look, play.get(), 2, kPlayer2Start.x, kPlayer2Start.y))
        << "player 2 is not at its start";
    EXPECT_GE(readPlayScore(game, look, startedMs, scoreLeftNear).value, 0)
        << "no score of player 1 left of the centre";
    EXPECT_GE(readPlayScore(game, look, startedMs, scoreRightNear).value, 0)
        << "no score of player 2 right of the centre";

    TwoPlayerHearts hearts;
    Flights flights = flyThroughTheCorners(game, hearts);
    ASSERT_NE(flights, Flights::Failed);
    ASSERT_TRUE(playUntilBothAreOut(game, hearts));
    for (const HeartLog* log : {&hearts.first, &hearts.second}) {
        EXPECT_TRUE(log->sawFewerThan(kStartHearts))
            << "no heart seen going; " << hearts.describe();
    }
    bool outlasted = hearts.outlasted();

    Picture over = game.shoot();
    ASSERT_NE(over, nullptr);
    EXPECT_TRUE(showsCentredText(look, over.get(), "PLAYER 1 NEW HIGH SCORE!!", 240));
    ASSERT_NE(enterName(game, look, kFirstName, isTwoPlayerGameOver, ""), nullptr);
    game.key("Return");
    Picture second = game.waitForScreen(
        [&](SDL_Surface* s) {
            return isTwoPlayerGameOver(look, s) &&
                   showsCentredText(look, s, "PLAYER 2 NEW HIGH SCORE!!", 240);
        },
        kScreenTimeoutMs);
    ASSERT_NE(second, nullptr) << "player 2 was not asked for a name";
    EXPECT_TRUE(showsCentredText(look, second.get(), "ENTER YOUR NAME:", 280));
    EXPECT_FALSE(hasBlack(second.get(), SDL_Rect{0, 320, 640, 40}))
        << "player 2's name field does not start empty";
    ASSERT_NE(enterName(game, look, kSecondName, isTwoPlayerGameOver, ""), nullptr);
    game.key("Return");
    Picture table =
        game.waitForScreen([&](SDL_Surface* s) { return isHighScores(look, s); }, kScreenTimeoutMs);
    ASSERT_NE(table, nullptr) << "no high scores after the second name";

    Table saved = readTable(dir);
    ASSERT_EQ(saved.size(), kSeededTable.size() + 2) << dir.read("high_score.txt");
    int firstScore = -1;
    int secondScore = -1;
    for (const auto& row : saved) {
        firstScore = row.first == kFirstName ? row.second : firstScore;
        secondScore = row.first == kSecondName ? row.second : secondScore;
    }
    ASSERT_GE(firstScore, 0) << "player 1's name is not in the table";
    ASSERT_GE(secondScore, 0) << "player 2's name is not in the table";
    const std::string one = std::to_string(firstScore);
    const std::string two = std::to_string(secondScore);
    EXPECT_TRUE(showsText(look, over.get(), one, scoreLeftFar(look.widthOf(one)), kGameOverScoreY))
        << "player 1's saved score " << one << " is not the one shown";
    EXPECT_TRUE(showsText(look, over.get(), two, scoreRightFar(look.widthOf(two)), kGameOverScoreY))
        << "player 2's saved score " << two << " is not the one shown";
    expectTableShown(look, table.get(), saved);
    // The game's own recording of this game plays back to the very scores the table holds.
    const Verdict verdict = verifyLastGame(dir, "two-player");
    EXPECT_EQ(verdict.scores, (std::vector<int>{firstScore, secondScore})) << verdict.line;
    game.key("Return");
    ASSERT_TRUE(reachMenu(game, look, ""));

    for (int games = 1;
         (!outlasted || flights != Flights::Shown) && games < kMostGames && !HasFailure();
         ++games) {
        bool fly = flights != Flights::Shown;
        Flights more = playAnotherGame(game, fly, outlasted);
        flights = fly || more == Flights::Failed ? more : flights;
    }
    EXPECT_EQ(flights, Flights::Shown)
        << "in " << kMostGames << " games, a player was always out before the flights were over";
    EXPECT_TRUE(outlasted) << "in " << kMostGames
                           << " games, play was never seen going on after one player was out";
    Table beforeExit = readTable(dir);
    EXPECT_EQ(game.terminate(), 0) << "SIGTERM did not end the game cleanly";
    EXPECT_EQ(readTable(dir), beforeExit) << "the table changed on the way out";
}

} // namespace
