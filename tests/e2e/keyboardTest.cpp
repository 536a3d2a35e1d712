// The game without the mouse in the real window: a whole game from the menu to the exit with the
// keyboard alone, the window minimised mid-game, and the window's icon.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gameSteps.h"
#include "screenShots.h"
#include "testSupport.h"
#include "xSession.h"

using namespace e2e;
using testing_support::ScratchGameDir;
using testing_support::XGame;
using testing_support::XScreen;

namespace {

// Two entries no game reaches and one any game beats: the new name lands third.
const Table kSeededTable = {{"Kestrel", 900000}, {"Swift", 800000}, {"Wren", 1}};
const std::string kName = "Keys Only";
// Long enough for an unpaused game to lose a heart, as players found it did.
constexpr int kMinimisedMs = 5000;

class Keyboard : public ::testing::Test {
  protected:
    ScratchGameDir dir;
    GameLook look;

    // From the START/EXIT menu: Enter presses START, Enter again the first of 1P and 2P. The
    // pointer goes to the screen's corner first, off every button: one it rested on would be
    // the highlighted button that Enter presses.
    Picture startWithEnter(XGame& game, int cornerX = 639, int cornerY = 479) {
        game.moveMouse(cornerX, cornerY);
        game.key("Return");
        Picture choice = game.waitForScreen([&](SDL_Surface* s) { return isModeChoice(look, s); },
                                            kScreenTimeoutMs);
        EXPECT_NE(choice, nullptr) << "Enter on the menu did not press START";
        if (choice == nullptr) {
            return nullptr;
        }
        game.key("Return");
        Picture play = waitForPlayWithHeartsInSight(game, look);
        EXPECT_NE(play, nullptr) << "Enter in the 1P/2P choice did not start a game";
        return play;
    }
};

TEST_F(Keyboard, AWholeGameFromTheMenuToTheExitWithoutTheMouse) {
    ASSERT_TRUE(look.loaded());
    writeTable(dir, kSeededTable);
    XGame game(dir.root);
    ASSERT_TRUE(game.started());
    ASSERT_TRUE(reachMenu(game, look, ""));
    ASSERT_NE(startWithEnter(game), nullptr);

    {
        Pilot pilot(game, "Up", "Down", "Right");
        Picture over =
            game.waitForScreen([&](SDL_Surface* s) { return isOnePlayerGameOver(look, s); },
                               kOnePlayerGameTimeoutMs, [&] { pilot.steer(); });
        pilot.letGo();
        ASSERT_NE(over, nullptr) << "the game did not end";
    }
    ASSERT_NE(enterName(game, look, kName, isOnePlayerGameOver, "keyboard-game-over.png"), nullptr);
    game.key("Return");
    ASSERT_NE(
        game.waitForScreen([&](SDL_Surface* s) { return isHighScores(look, s); }, kScreenTimeoutMs),
        nullptr)
        << "Enter did not show the high scores";
    game.key("Return");
    ASSERT_NE(game.waitForScreen([&](SDL_Surface* s) { return isMenu(look, s); }, kScreenTimeoutMs),
              nullptr)
        << "Enter did not go back to the menu";
    // The first arrow shows the highlight on START, the second moves it to EXIT.
    game.key("Down");
    game.key("Down");
    game.key("Return");
    EXPECT_EQ(game.waitExit(kExitTimeoutMs), 0) << "EXIT, pressed with Enter, did not end it";
    Table saved = readTable(dir);
    ASSERT_EQ(saved.size(), kSeededTable.size() + 1) << dir.read("high_score.txt");
    EXPECT_EQ(saved[2].first, kName);
}

// The Controls screen from the menu: player 1's four directions set to I K J L, each by pressing
// it; the game then flies player 1 with them, and the settings keep them for the next run.
TEST_F(Keyboard, PlayerOneFliesWithTheKeysSetOnTheControlsScreen) {
    ASSERT_TRUE(look.loaded());
    XGame game(dir.root);
    ASSERT_TRUE(game.started());
    ASSERT_TRUE(reachMenu(game, look, ""));
    game.key("c");
    // The rows open on player 1's Up; each is chosen with Enter, set with its key, and left
    // with Down for the next.
    for (const char* key : {"i", "k", "j", "l"}) {
        game.key("Return");
        game.key(key);
        game.key("Down");
    }
    game.key("Escape");
    ASSERT_NE(game.waitForScreen([&](SDL_Surface* s) { return isMenu(look, s); }, kScreenTimeoutMs),
              nullptr)
        << "Esc did not close the Controls screen";
    ASSERT_NE(startWithEnter(game), nullptr);
    const struct {
        std::vector<std::string> keys;
        Place there;
    } flights[] = {{{"l", "i"}, kTopRight}, {{"j", "k"}, kBottomLeft}};
    for (const auto& flight : flights) {
        for (const std::string& key : flight.keys) {
            game.keyDown(key);
        }
        Picture shot = game.waitForScreen(
            [&](SDL_Surface* s) {
                return characterAt(look, s, 1, flight.there.x, flight.there.y) ||
                       isOnePlayerGameOver(look, s);
            },
            kFlightTimeoutMs);
        for (const std::string& key : flight.keys) {
            game.keyUp(key);
        }
        ASSERT_NE(shot, nullptr) << "the keys set did not fly player 1 to " << flight.there.x
                                 << ", " << flight.there.y;
        if (isOnePlayerGameOver(look, shot.get())) {
            break; // knocked out by the game's dice on the way: the keys flew it until then
        }
    }
    EXPECT_EQ(game.terminate(), 0);
    std::string settings = dir.read("settings.txt");
    for (const char* line :
         {"player1.up=105\n", "player1.down=107\n", "player1.left=106\n", "player1.right=108\n"}) {
        EXPECT_NE(settings.find(line), std::string::npos) << line << " in " << settings;
    }
}

// Minimised in the middle of a game, the game waits on the pause screen: back in the window, its
// hearts and its score are where they were.
TEST_F(Keyboard, AGameMinimisedMidFlightWaitsWithItsHeartsAndScore) {
    ASSERT_TRUE(look.loaded());
    XScreen withWindowManager;
    withWindowManager.width = 800; // room for the window below its title bar
    withWindowManager.height = 600;
    withWindowManager.windowManager = true;
    withWindowManager.shootGameWindow = true;
    XGame game(dir.root, {}, withWindowManager);
    ASSERT_TRUE(game.started());
    ASSERT_TRUE(reachMenu(game, look, ""));
    long long startedMs = nowMs();
    Picture play = startWithEnter(game, withWindowManager.width - 1, withWindowManager.height - 1);
    ASSERT_NE(play, nullptr);
    int hearts = heartsShown(look, play.get(), skyPhase(look, play.get()), kPlayer1HeartX,
                             kPlayer1HeartStep);
    ShownScore before = readPlayScore(game, look, startedMs, scoreCentre);
    ASSERT_GE(before.value, 0) << "no score readable in play";

    long long minimisedMs = nowMs();
    ASSERT_TRUE(game.minimise());
    game.waitMs(kMinimisedMs);
    ASSERT_TRUE(game.restore());
    long long restoredMs = nowMs();
    Picture pause =
        game.waitForScreen([&](SDL_Surface* s) { return isPause(look, s); }, kScreenTimeoutMs);
    ASSERT_NE(pause, nullptr) << "the minimised game did not pause";
    game.keepLastShot("minimised-pause.png");

    game.key("Escape");
    Picture back = waitForPlayWithHeartsInSight(game, look);
    ASSERT_NE(back, nullptr) << "Esc did not resume the game";
    EXPECT_EQ(heartsShown(look, back.get(), skyPhase(look, back.get()), kPlayer1HeartX,
                          kPlayer1HeartStep),
              hearts)
        << "a heart went while the window was minimised";
    ShownScore after = readPlayScore(game, look, startedMs, scoreCentre);
    ASSERT_GE(after.value, 0);
    // Flown: before the minimising and after the return; the minimised time counts nothing.
    long long flownMs = (minimisedMs - before.takenBeforeMs) + (after.takenAfterMs - restoredMs);
    EXPECT_LE(after.value - before.value, flownMs / 10 + kScoreSlack)
        << "the game flew on while minimised: " << before.value << " then " << after.value;
}

// SDL 1.2 takes the icon only before the window is made; the window manager then has it in the
// window's hints (the classic library) or as _NET_WM_ICON (sdl12-compat).
TEST_F(Keyboard, TheWindowManagerHasTheGamesIcon) {
    XGame game(dir.root);
    ASSERT_TRUE(game.started());
    std::string hints = game.windowXProperty("WM_HINTS");
    std::string netIcon = game.windowXProperty("_NET_WM_ICON");
    EXPECT_TRUE(hints.find("bitmap id # to use for icon") != std::string::npos ||
                netIcon.find("Icon (32 x 32)") != std::string::npos)
        << hints << netIcon.substr(0, 200);
}

} // namespace
