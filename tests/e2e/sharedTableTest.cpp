// The high-score table shared as players use it, in the real window: two players who are not
// root saving into one group table through links, and a game whose window keeps drawing while
// another game holds the table's lock through a whole name entry.
#include <algorithm>
#include <dirent.h>
#include <fstream>
#include <gtest/gtest.h>
#include <set>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

#include "gameSteps.h"
#include "screenShots.h"
#include "testSupport.h"
#include "xSession.h"

using namespace e2e;
using testing_support::LockHolder;
using testing_support::readFile;
using testing_support::ScratchGameDir;
using testing_support::XGame;
using testing_support::XPlayer;

namespace {

constexpr int kGamesGroup = 60; // Debian's group "games"
// A save the lock held back is tried again every quarter of a second.
constexpr int kSavedAfterReleaseMs = 5000;
// Far above any frame on a loaded machine, far below the five seconds a save once froze for.
constexpr long long kLongestAllowedGapMs = 1500;

// The gaps between two event polls that ended between fromMs and toMs, as the shim noted them.
struct PollGaps {
    int count = 0;
    long long longestMs = 0;
    long long totalMs = 0;
};

PollGaps notedGaps(const std::string& log, long long fromMs, long long toMs) {
    std::istringstream in(readFile(log));
    PollGaps gaps;
    for (long long endMs, gapMs; in >> endMs >> gapMs;) {
        if (endMs >= fromMs && endMs <= toMs) {
            ++gaps.count;
            gaps.longestMs = std::max(gaps.longestMs, gapMs);
            gaps.totalMs += gapMs;
        }
    }
    return gaps;
}

class SharedTablePlayerGame : public ::testing::Test {
  protected:
    GameLook look;

    // From the menu through a one-player game to its name entry, then the name and Enter, until
    // the high-score screen shows; then EXIT. Returns whether every step showed.
    bool playAndEnter(XGame& game, const std::string& name,
                      const std::function<void()>& beforeEnter = {},
                      const std::function<void()>& afterTable = {});
};

bool SharedTablePlayerGame::playAndEnter(XGame& game, const std::string& name,
                                         const std::function<void()>& beforeEnter,
                                         const std::function<void()>& afterTable) {
    if (!game.started() || !reachMenu(game, look, "") ||
        !chooseMode(game, look, kOnePlayerArea, "")) {
        ADD_FAILURE() << "no game started from the menu";
        return false;
    }
    Pilot pilot(game, "Up", "Down", "Right");
    Picture over = game.waitForScreen([&](SDL_Surface* s) { return isOnePlayerGameOver(look, s); },
                                      kOnePlayerGameTimeoutMs, [&] { pilot.steer(); });
    pilot.letGo();
    if (over == nullptr) {
        ADD_FAILURE() << "the game did not end";
        return false;
    }
    if (beforeEnter) {
        beforeEnter();
    }
    if (enterName(game, look, name, isOnePlayerGameOver, "") == nullptr) {
        return false;
    }
    game.key("Return");
    if (game.waitForScreen([&](SDL_Surface* s) { return isHighScores(look, s); },
                           kScreenTimeoutMs) == nullptr) {
        ADD_FAILURE() << "Enter did not show the high scores";
        return false;
    }
    if (afterTable) {
        afterTable();
    }
    game.key("Return");
    if (!reachMenu(game, look, "")) {
        ADD_FAILURE() << "no menu after the table";
        return false;
    }
    game.clickAt(kExitX, kExitY);
    EXPECT_EQ(game.waitExit(kExitTimeoutMs), 0);
    return true;
}

} // namespace

// Two players of the group games, each with a link in their own data/ to one 0660 table in a
// directory without setgid, the first with umask 077 and the second with 027, play and save in
// turn: both entries are kept, the table keeps its group and mode, nothing is left beside it,
// and neither game has anything to say.
TEST_F(SharedTablePlayerGame, TwoPlayersWhoAreNotRootShareOneGroupTable) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "needs root, to play as two other users";
    }
    ASSERT_TRUE(look.loaded());
    ScratchGameDir shared;
    ASSERT_EQ(chmod(shared.root.c_str(), 0755), 0);
    const std::string scores = shared.root + "/scores";
    const std::string table = scores + "/table.txt";
    ASSERT_EQ(mkdir(scores.c_str(), 0770), 0);
    ASSERT_EQ(chown(scores.c_str(), 0, kGamesGroup), 0);
    ASSERT_EQ(chmod(scores.c_str(), 0770), 0); // the group's to write in, without setgid
    std::ofstream(table) << "Kestrel#900000\n";
    ASSERT_EQ(chown(table.c_str(), 0, kGamesGroup), 0);
    ASSERT_EQ(chmod(table.c_str(), 0660), 0);

    struct Turn {
        XPlayer player;
        const char* name;
    };
    const Turn turns[] = {{{1, 1, std::to_string(kGamesGroup), 077, ""}, "Ann"},
                          {{2, 2, std::to_string(kGamesGroup), 027, ""}, "Ben"}};
    for (const Turn& turn : turns) {
        SCOPED_TRACE(turn.name);
        ScratchGameDir home;
        ASSERT_EQ(chmod(home.root.c_str(), 0755), 0);
        ASSERT_EQ(chown((home.root + "/data").c_str(), turn.player.uid, turn.player.gid), 0);
        home.remove("high_score.txt");
        ASSERT_EQ(symlink(table.c_str(), home.data("high_score.txt").c_str()), 0);
        XPlayer player = turn.player;
        player.errorFile = shared.root + "/stderr-" + turn.name + ".txt";
        XGame game(home.root, {}, {}, player);
        ASSERT_TRUE(playAndEnter(game, turn.name));
        EXPECT_EQ(readFile(player.errorFile), "") << "the game had something to say";
        EXPECT_NE(readFile(table).find(std::string(turn.name) + "#"), std::string::npos)
            << readFile(table);
    }
    std::string saved = readFile(table);
    EXPECT_EQ(saved.rfind("Kestrel#900000\n", 0), 0u) << saved;
    EXPECT_NE(saved.find("Ann#"), std::string::npos) << "the first player's entry stayed";
    struct stat info {};
    ASSERT_EQ(stat(table.c_str(), &info), 0);
    EXPECT_EQ(info.st_gid, static_cast<gid_t>(kGamesGroup));
    EXPECT_EQ(info.st_mode & 07777, 0660u);
    std::set<std::string> beside;
    DIR* listing = opendir(scores.c_str());
    for (const dirent* item; listing != nullptr && (item = readdir(listing)) != nullptr;) {
        beside.insert(item->d_name);
    }
    if (listing != nullptr) {
        closedir(listing);
    }
    EXPECT_EQ(beside, (std::set<std::string>{".", "..", "table.txt"})) << "no lock, no leftovers";
}

// A member of the group turns against the others: the table's journal is a link to a file only
// the victim may read, and the victim, a real user of the group, plays a whole game in the window.
// The entry is saved into the table, the planted link is named in one line and left as it is,
// and the victim's file is neither read into the table nor written.
TEST_F(SharedTablePlayerGame, AJournalAnotherMemberPlantedIsNamedAndNotFollowed) {
    const testing_support::TestUsers& users = testing_support::testUsers();
    if (!users.ready) {
        GTEST_SKIP() << users.why;
    }
    ASSERT_TRUE(look.loaded());
    ScratchGameDir shared;
    ASSERT_EQ(chmod(shared.root.c_str(), 0755), 0);
    const std::string scores = shared.root + "/scores";
    const std::string table = scores + "/table.txt";
    const std::string secret = shared.root + "/ben-private.txt";
    ASSERT_EQ(mkdir(scores.c_str(), 0770), 0);
    ASSERT_EQ(chown(scores.c_str(), 0, users.group), 0);
    ASSERT_EQ(chmod(scores.c_str(), 02770), 0);
    std::ofstream(table) << "Kestrel#900000\n";
    ASSERT_EQ(chown(table.c_str(), 0, users.group), 0);
    ASSERT_EQ(chmod(table.c_str(), 0660), 0);
    std::ofstream(secret) << "Secret#1\n";
    ASSERT_EQ(chown(secret.c_str(), users.ben.uid, users.ben.gid), 0);
    ASSERT_EQ(chmod(secret.c_str(), 0600), 0);
    const std::string journal = table + ".rewrite";
    ASSERT_EQ(symlink(secret.c_str(), journal.c_str()), 0);
    ASSERT_EQ(lchown(journal.c_str(), users.eve.uid, users.eve.gid), 0);

    ScratchGameDir home;
    ASSERT_EQ(chmod(home.root.c_str(), 0755), 0);
    ASSERT_EQ(chown((home.root + "/data").c_str(), users.ben.uid, users.ben.gid), 0);
    home.remove("high_score.txt");
    ASSERT_EQ(symlink(table.c_str(), home.data("high_score.txt").c_str()), 0);
    XPlayer player{static_cast<int>(users.ben.uid), static_cast<int>(users.ben.gid),
                   std::to_string(users.group), 027, shared.root + "/stderr-ben.txt"};
    XGame game(home.root, {}, {}, player);
    ASSERT_TRUE(playAndEnter(game, "Ben"));
    std::string said = readFile(player.errorFile);
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_NE(said.find("table.txt.rewrite (it is a symbolic link) is not the game's own"),
              std::string::npos)
        << said;
    std::string saved = readFile(table);
    EXPECT_EQ(saved.rfind("Kestrel#900000\n", 0), 0u) << saved;
    EXPECT_NE(saved.find("Ben#"), std::string::npos) << saved;
    EXPECT_EQ(saved.find("Secret"), std::string::npos) << saved;
    EXPECT_EQ(readFile(secret), "Secret#1\n");
    struct stat info {};
    ASSERT_EQ(lstat(journal.c_str(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode)) << "the planted link is left alone";
}

// Another game holds the lock through the whole name entry: the window never stops drawing
// (the gaps between event polls are measured and kept as a figure), the entry is shown at once
// and saved as soon as the lock is free.
TEST_F(SharedTablePlayerGame, ALockHeldThroughANameEntryNeverFreezesTheWindow) {
    ASSERT_TRUE(look.loaded());
    ScratchGameDir dir;
    writeTable(dir, {{"Kestrel", 900000}});
    const std::string log = dir.root + "/poll-gaps.txt";
    XGame game(dir.root,
               {std::string("LD_PRELOAD=") + NUBELORA_POLL_GAPS, "NUBELORA_POLL_GAPS_LOG=" + log});
    std::unique_ptr<LockHolder> other;
    long long heldFromMs = 0;
    long long shownAtMs = 0;
    ASSERT_TRUE(playAndEnter(
        game, "Wren",
        [&] {
            other = std::make_unique<LockHolder>(dir.data("high_score.txt"));
            heldFromMs = nowMs();
        },
        [&] {
            shownAtMs = nowMs();
            EXPECT_EQ(dir.read("high_score.txt"), "Kestrel#900000\n") << "saved under the lock";
            other->release();
            long long releasedMs = nowMs();
            while (dir.read("high_score.txt").find("Wren#") == std::string::npos &&
                   nowMs() - releasedMs < kSavedAfterReleaseMs) {
                game.waitMs(50);
            }
            EXPECT_NE(dir.read("high_score.txt").find("Wren#"), std::string::npos)
                << "not saved once the lock was free";
        }));
    PollGaps gaps = notedGaps(log, heldFromMs, shownAtMs);
    RecordProperty("longest_poll_gap_ms_while_locked", std::to_string(gaps.longestMs));
    std::printf("longest gap between event polls while the lock was held: %lld ms (%d noted, "
                "%lld ms of %lld)\n",
                gaps.longestMs, gaps.count, gaps.totalMs, shownAtMs - heldFromMs);
    EXPECT_GT(shownAtMs, heldFromMs);
    // A frame's wait alone is a noted gap, so the gaps noted fill most of the time the lock was
    // held: a shim that notes nothing, or a log that is not the game's, shows no frame at all.
    EXPECT_GT(gaps.count, 0) << "no gap between event polls was noted while the lock was held";
    EXPECT_GE(2 * gaps.totalMs, shownAtMs - heldFromMs)
        << "the noted gaps cover less than half of the " << shownAtMs - heldFromMs
        << " ms the lock was held";
    EXPECT_LT(gaps.longestMs, kLongestAllowedGapMs);
    Table saved = readTable(dir);
    ASSERT_EQ(saved.size(), 2u);
    EXPECT_EQ(saved[1].first, "Wren");
}
