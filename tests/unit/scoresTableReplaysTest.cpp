// The table's recordings in data/replays/: one a row, gone with its row, the table file as it
// always was, and nothing another user planted beside them read, followed or trusted.
#include <algorithm>
#include <functional>
#include <grp.h>
#include <gtest/gtest.h>
#include <set>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "scores/highScoreFile.h"
#include "scores/highScoreTable.h"
#include "scores/tableReplays.h"
#include "system/safeFile.h"
#include "testData.h"
#include "testSupport.h"

using testing_support::readFile;
using testing_support::ScratchGameDir;
using testing_support::tableOf;
using testing_support::writeFile;

namespace {

std::vector<std::uint8_t> bytesOf(const std::string& text) {
    return std::vector<std::uint8_t>(text.begin(), text.end());
}

std::set<std::string> filesIn(const std::string& folder) {
    std::vector<std::string> names = folderNames(folder);
    return std::set<std::string>(names.begin(), names.end());
}

// A file dated secondsAgo by the game's own clock, which is what its age is judged by (a build
// under faketime runs a clock a year from the file system's).
void dateBack(const std::string& path, long long secondsAgo) {
    struct timeval when[2] = {{0, 0}, {0, 0}};
    when[0].tv_sec = when[1].tv_sec = static_cast<time_t>(time(nullptr) - secondsAgo);
    ASSERT_EQ(lutimes(path.c_str(), when), 0) << path;
}

class TableReplays : public ::testing::Test {
  protected:
    void SetUp() override {
        highScores.clear();
        unsavedScores.clear();
        highScoreFileState = HighScoreFileState{};
        tableReplaysState = TableReplaysState{};
    }
    void TearDown() override { SetUp(); }
    ScratchGameDir dir;
    ScratchGameDir::Enter inside{dir};
    const std::string folder = dir.data("replays");

    // A game's end as the name entry has it: the row inserted, its recording kept.
    void enter(const std::string& name, Sint32 score, const std::string& recording) {
        insertHighScore(name, score);
        EXPECT_TRUE(keepReplay(highScores, name, score, bytesOf(recording)));
    }
    std::string recordingOf(std::size_t row) {
        std::vector<std::uint8_t> bytes = readReplay(highScores, row);
        return std::string(bytes.begin(), bytes.end());
    }
};

} // namespace

// Rows enter and leave a full table: each row keeps its own recording, one that leaves takes its
// recording with it at the next save, and the table file is what the game has always written.
TEST_F(TableReplays, EachRowKeepsItsRecordingUntilItLeavesTheTable) {
    dir.write("high_score.txt", "ACE#700\nBEA#600\nCY#500\nDEE#400\nEVE#300\nFAY#200\n");
    loadHighScores();
    enter("ZED", 250, "zed's game");
    EXPECT_TRUE(saveTableAndReplays());
    EXPECT_EQ(dir.read("high_score.txt"),
              "ACE#700\nBEA#600\nCY#500\nDEE#400\nEVE#300\nZED#250\nFAY#200\n")
        << "the table file holds only name#score lines";
    EXPECT_EQ(filesIn(folder), (std::set<std::string>{replayFileName(highScores, 5)}));
    for (std::size_t row = 0; row < highScores.size(); ++row) {
        EXPECT_EQ(hasReplay(highScores, row), row == 5) << row;
    }
    EXPECT_EQ(recordingOf(5), "zed's game");

    // Two better games push ZED down and then out.
    enter("YAN", 800, "yan's game");
    EXPECT_TRUE(saveTableAndReplays());
    EXPECT_EQ(recordingOf(6), "zed's game") << "ZED is last now, its recording still beside it";
    enter("XIA", 900, "xia's game");
    EXPECT_TRUE(saveTableAndReplays());
    ASSERT_EQ(highScores.size(), 7u);
    EXPECT_EQ(highScores.back().name, "EVE");
    EXPECT_EQ(filesIn(folder),
              (std::set<std::string>{replayFileName(highScores, 0), replayFileName(highScores, 1)}))
        << "ZED's recording left with its row";
    EXPECT_EQ(recordingOf(0), "xia's game");
    EXPECT_EQ(recordingOf(1), "yan's game");
}

// Rows of one name and one score are told apart by their place among themselves: the newer one
// ranks higher and takes the first recording, the older one moves down with its own.
TEST_F(TableReplays, RowsOfTheSameNameAndScoreEachKeepTheirOwn) {
    enter("ACE", 300, "the first game");
    enter("ACE", 300, "the second game");
    EXPECT_TRUE(saveTableAndReplays());
    ASSERT_EQ(highScores.size(), 2u);
    EXPECT_NE(replayFileName(highScores, 0), replayFileName(highScores, 1));
    EXPECT_EQ(recordingOf(0), "the second game");
    EXPECT_EQ(recordingOf(1), "the first game");
    // Six better games: the older ACE leaves, and only its recording goes.
    for (int i = 0; i < 6; ++i) {
        insertHighScore("BOB", 1000 + i);
    }
    EXPECT_TRUE(saveTableAndReplays());
    ASSERT_EQ(highScores.back().name, "ACE");
    EXPECT_EQ(filesIn(folder), (std::set<std::string>{replayFileName(highScores, 6)}));
    EXPECT_EQ(recordingOf(6), "the second game");
}

// A recording with no row: this run's goes at the next save; another game's only once it is
// old (that game may be about to save its row); so does a write that never finished. Files
// that are not the game's own names stay.
TEST_F(TableReplays, ARecordingWithoutItsRowIsRemovedAtTheNextSave) {
    enter("ACE", 300, "kept");
    ASSERT_TRUE(keepReplay(tableOf({{"GONE", 5}}), "GONE", 5, bytesOf("this run's, no row")));
    const std::string kept = replayFileName(highScores, 0);
    const std::string ours = replayFileName(tableOf({{"GONE", 5}}), 0);
    const std::string fresh = replayFileName(tableOf({{"OTHER", 7}}), 0);
    const std::string stale = replayFileName(tableOf({{"OLD", 9}}), 0);
    const std::string unfinished = kept + ".new-AbC123";
    for (const std::string& name : {fresh, stale, unfinished, std::string("notes.txt")}) {
        writeFile(folder + "/" + name, "another game's");
    }
    // Another game's that a row of its own would be in the file by now, and one just written.
    dateBack(folder + "/" + stale, 2 * kOthersReplayAgeSeconds);
    dateBack(folder + "/" + unfinished, 2 * kOthersReplayAgeSeconds);
    dateBack(folder + "/" + fresh, 1);
    EXPECT_TRUE(saveTableAndReplays());
    EXPECT_EQ(filesIn(folder), (std::set<std::string>{kept, fresh, "notes.txt"}));
    EXPECT_EQ(recordingOf(0), "kept");
}

// A row the table did not keep keeps no recording, and a table that cannot be saved prunes
// nothing: its rows may still be the ones on disk.
TEST_F(TableReplays, NothingIsKeptForARowOutsideTheTableNorPrunedUnsaved) {
    highScores = tableOf({{"A", 7}, {"B", 6}, {"C", 5}, {"D", 4}, {"E", 3}, {"F", 2}, {"G", 1}});
    EXPECT_TRUE(keepReplay(highScores, "LOW", 0, bytesOf("not in the table")));
    EXPECT_TRUE(filesIn(folder).empty());
    ASSERT_TRUE(keepReplay(highScores, "A", 7, bytesOf("a's game")));
    highScores = tableOf({{"B", 6}});
    highScoreFileState.refused = true; // the table file could not be read at start-up
    EXPECT_FALSE(saveTableAndReplays());
    EXPECT_EQ(filesIn(folder).size(), 1u);
}

// A player whose umask lets the group (or everyone) write still keeps recordings that are theirs
// alone, and so watchable: a file others may change would not be trusted.
TEST_F(TableReplays, AnyUmaskKeepsARecordingOnlyThePlayerMayChange) {
    highScores = tableOf({{"ACE", 300}});
    for (mode_t mask : {mode_t{0}, mode_t{002}, mode_t{022}, mode_t{077}}) {
        SCOPED_TRACE(mask);
        mode_t before = umask(mask);
        ASSERT_TRUE(keepReplay(highScores, "ACE", 300, bytesOf("ace's game")));
        umask(before);
        struct stat info {};
        ASSERT_EQ(lstat((folder + "/" + replayFileName(highScores, 0)).c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0022, 0u);
        EXPECT_EQ(info.st_mode & 0444, 0444u & ~mask);
        EXPECT_TRUE(hasReplay(highScores, 0));
    }
}

namespace {

struct Player {
    uid_t uid;
    gid_t gid;
};

// Runs body in a process of its own as the player, whose result is the process's.
int runAs(const Player& player, const std::function<int()>& body) {
    pid_t child = fork();
    if (child == 0) {
        bool became = setgroups(0, nullptr) == 0 &&
                      setresgid(player.gid, player.gid, player.gid) == 0 &&
                      setresuid(player.uid, player.uid, player.uid) == 0;
        umask(022);
        _exit(became ? body() : 126);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

struct stat statOf(const std::string& path) {
    struct stat info {};
    EXPECT_EQ(lstat(path.c_str(), &info), 0) << path;
    return info;
}

} // namespace

// Ann plays; Eve, who may write Ann's replays folder, plants at the name of Ann's row a link to
// Ann's private file, a FIFO, a file of her own, and one of Ann's made writable by everyone. None
// is read or marked as watchable, none is followed or opened when Ann's game keeps its
// recording there, and the private file is untouched. A replays folder that is Eve's link is
// not followed at all.
TEST_F(TableReplays, FilesAnotherUserPlantedAreNeitherReadNorFollowed) {
    if (!testing_support::mayActAsRoot()) {
        GTEST_SKIP() << "needs root, to play as other users";
    }
    const testing_support::TestUsers& users = testing_support::testUsers();
    if (!users.ready) {
        GTEST_SKIP() << users.why;
    }
    const Player ann{users.ann.uid, users.ann.gid};
    ASSERT_EQ(chmod(dir.root.c_str(), 0755), 0);
    ASSERT_EQ(chown(dir.data("").c_str(), ann.uid, ann.gid), 0);
    ASSERT_EQ(mkdir(folder.c_str(), 0777), 0);
    ASSERT_EQ(chmod(folder.c_str(), 0777), 0); // a folder Eve may write in, and not sticky
    ASSERT_EQ(chown(folder.c_str(), ann.uid, ann.gid), 0);
    const std::string secret = dir.data("ann-private.txt");
    writeFile(secret, "Ann's own");
    ASSERT_EQ(chown(secret.c_str(), ann.uid, ann.gid), 0);
    ASSERT_EQ(chmod(secret.c_str(), 0600), 0);

    highScores = tableOf({{"ANN", 300}});
    const std::string at = folder + "/" + replayFileName(highScores, 0);
    struct Plant {
        const char* what;
        std::function<void()> plant;
    };
    const Plant plants[] = {
        {"a link to Ann's private file",
         [&] {
             ASSERT_EQ(symlink(secret.c_str(), at.c_str()), 0);
             ASSERT_EQ(lchown(at.c_str(), users.eve.uid, users.eve.gid), 0);
         }},
        {"a FIFO",
         [&] {
             ASSERT_EQ(mkfifo(at.c_str(), 0666), 0);
             ASSERT_EQ(chown(at.c_str(), users.eve.uid, users.eve.gid), 0);
         }},
        {"Eve's own file",
         [&] {
             writeFile(at, "Eve's forgery");
             ASSERT_EQ(chown(at.c_str(), users.eve.uid, users.eve.gid), 0);
         }},
        {"Ann's file, writable by everyone",
         [&] {
             writeFile(at, "Ann's, but anyone's to change");
             ASSERT_EQ(chown(at.c_str(), ann.uid, ann.gid), 0);
             ASSERT_EQ(chmod(at.c_str(), 0646), 0); // not its group, but anyone at all
         }},
        {"a file larger than any recording",
         [&] {
             writeFile(at, std::string(kMaxReplayBytes + 1, 'x'));
             ASSERT_EQ(chown(at.c_str(), ann.uid, ann.gid), 0);
         }},
    };
    for (const Plant& plant : plants) {
        SCOPED_TRACE(plant.what);
        unlink(at.c_str());
        ASSERT_NO_FATAL_FAILURE(plant.plant());
        EXPECT_EQ(
            runAs(ann,
                  [&] {
                      bool refused = !hasReplay(highScores, 0) && readReplay(highScores, 0).empty();
                      bool kept = keepReplay(highScores, "ANN", 300, bytesOf("Ann's game"));
                      return refused && kept && readReplay(highScores, 0).size() == 10 ? 0 : 1;
                  }),
            0);
        struct stat info = statOf(at);
        EXPECT_TRUE(S_ISREG(info.st_mode));
        EXPECT_EQ(info.st_uid, ann.uid) << "Ann's game wrote a file of her own";
        EXPECT_EQ(info.st_mode & 0777, 0644u);
        EXPECT_EQ(readFile(at), "Ann's game");
        EXPECT_EQ(readFile(secret), "Ann's own") << "the planted link was not followed";
    }

    // The replays folder itself is Eve's link to a folder of hers.
    const std::string evesFolder = dir.root + "/eve";
    ASSERT_EQ(mkdir(evesFolder.c_str(), 0777), 0);
    ASSERT_EQ(chmod(dir.data("").c_str(), 0777), 0); // Eve may write Ann's data folder too
    ASSERT_EQ(rename(folder.c_str(), (folder + ".old").c_str()), 0);
    ASSERT_EQ(symlink(evesFolder.c_str(), folder.c_str()), 0);
    ASSERT_EQ(lchown(folder.c_str(), users.eve.uid, users.eve.gid), 0);
    EXPECT_EQ(runAs(ann,
                    [&] {
                        return !keepReplay(highScores, "ANN", 300, bytesOf("Ann's game")) &&
                                       !hasReplay(highScores, 0)
                                   ? 0
                                   : 1;
                    }),
              0);
    EXPECT_TRUE(filesIn(evesFolder).empty()) << "nothing was written through Eve's link";
}
