// The high-score file against what players' machines hold: hostile and linked files, failing
// disks, tables the player may not touch, and two games saving at the same time.
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <pwd.h>
#include <set>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include "scores/highScoreFile.h"
#include "scores/highScoreTable.h"
#include "system/safeFile.h"
#include "testData.h"
#include "testSupport.h"

using testing_support::readFile;
using testing_support::readToEnd;
using testing_support::Rows;
using testing_support::rowsOf;
using testing_support::runGameBinary;
using testing_support::ScratchGameDir;
using testing_support::writeFile;

namespace {

using testing_support::kHeadlessEnv;
constexpr int kRunMs = 1500;
constexpr std::size_t kHugeBytes = 16 * 1024 * 1024;

void forgetTable() {
    highScores.clear();
    unsavedScores.clear();
    highScoreFileState = HighScoreFileState{};
}

int linesIn(const std::string& text) {
    return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

bool exists(const std::string& path) {
    struct stat info;
    return lstat(path.c_str(), &info) == 0;
}

struct stat statOf(const std::string& path) {
    struct stat info {};
    EXPECT_EQ(lstat(path.c_str(), &info), 0) << path;
    return info;
}

// Starts a process that runs body and ends with its result, as a second game would.
pid_t startProcess(const std::function<int()>& body) {
    pid_t child = fork();
    if (child == 0) {
        _exit(body());
    }
    return child;
}

int waitFor(pid_t child) {
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A game directory with the table's path, and a directory beside it for shared tables.
struct Place {
    ScratchGameDir dir;
    Place() { mkdir(shared().c_str(), 0755); }
    std::string table() const { return dir.data("high_score.txt"); }
    std::string shared() const { return dir.root + "/shared"; }
};

class HighScoreStorage : public ::testing::Test, protected Place {
  protected:
    void SetUp() override { forgetTable(); }
    void TearDown() override { forgetTable(); }
};

// A hostile or unusual file: how it is made, what the game reads from it, what the file (or the
// file the link leads to) holds after a save that adds NEW with 250, and what is kept aside.
struct HostileCase {
    const char* what;
    std::function<void(const Place&)> make;
    Rows read;
    bool saved;
    const char* afterPath; // relative to the scratch root; null: checked by check alone
    std::string after;
    const char* backup; // the .bak's contents; null when there must be none
    int linesSaid;      // on standard error, over loading and saving
    std::function<void(const Place&)> check;
};

const std::string kHugeFile = "ACE#300\n" + std::string(kHugeBytes, 'x') + "\nBOB#200\n";
const std::string kLongLine = "ACE#300\n" + std::string(2000, 'n') + "#5\nBOB#200\n";

} // namespace

TEST_F(HighScoreStorage, NothingThatWasReadOrCouldNotBeReadIsLost) {
    const HostileCase cases[] = {
        {"a trailing blank, then another line",
         [](const Place& t) { writeFile(t.table(), "ACE#300 \nBOB#200\n"); },
         {{"ACE", 300}, {"BOB", 200}},
         true,
         "data/high_score.txt",
         "ACE#300\nNEW#250\nBOB#200\n",
         nullptr,
         0,
         nullptr},
        {"a tab, a plus sign and CR LF",
         [](const Place& t) { writeFile(t.table(), "ACE#+300\t\r\nBOB#200\r\n"); },
         {{"ACE", 300}, {"BOB", 200}},
         true,
         "data/high_score.txt",
         "ACE#300\nNEW#250\nBOB#200\n",
         nullptr,
         0,
         nullptr},
        {"a blank line in the middle",
         [](const Place& t) { writeFile(t.table(), "ACE#300\n\nBOB#200\n"); },
         {{"ACE", 300}},
         true,
         "data/high_score.txt",
         "ACE#300\nNEW#250\n",
         "ACE#300\n\nBOB#200\n",
         1,
         nullptr},
        {"an empty name in the middle",
         [](const Place& t) { writeFile(t.table(), "ACE#300\n#50\nBOB#200\n"); },
         {{"ACE", 300}},
         true,
         "data/high_score.txt",
         "ACE#300\nNEW#250\n",
         "ACE#300\n#50\nBOB#200\n",
         1,
         nullptr},
        {"a line longer than a line may be",
         [](const Place& t) { writeFile(t.table(), kLongLine); },
         {{"ACE", 300}},
         true,
         "data/high_score.txt",
         "ACE#300\nNEW#250\n",
         kLongLine.c_str(),
         1,
         nullptr},
        {"a huge file",
         [](const Place& t) { writeFile(t.table(), kHugeFile); },
         {{"ACE", 300}},
         true,
         "data/high_score.txt",
         "ACE#300\nNEW#250\n",
         kHugeFile.c_str(),
         1,
         nullptr},
        {"a UTF-8 name",
         [](const Place& t) { writeFile(t.table(), "Zo\xc3\xab#300\n"); },
         {{"Zo\xc3\xab", 300}},
         true,
         "data/high_score.txt",
         "Zo\xc3\xab#300\nNEW#250\n",
         nullptr,
         0,
         nullptr},
        {"a link to a shared table",
         [](const Place& t) {
             writeFile(t.shared() + "/table.txt", "ACE#300\n");
             symlink("../shared/table.txt", t.table().c_str());
         },
         {{"ACE", 300}},
         true,
         "shared/table.txt",
         "ACE#300\nNEW#250\n",
         nullptr,
         0,
         [](const Place& t) {
             EXPECT_TRUE(S_ISLNK(statOf(t.table()).st_mode)) << "the link stays a link";
             EXPECT_EQ(t.dir.tableFiles(), std::set<std::string>{"high_score.txt"});
             EXPECT_FALSE(exists(t.shared() + "/table.txt.lock")) << "the table is its own lock";
         }},
        {"a link to a table not made yet",
         [](const Place& t) { symlink((t.shared() + "/new.txt").c_str(), t.table().c_str()); },
         {},
         true,
         "shared/new.txt",
         "NEW#250\n",
         nullptr,
         0,
         [](const Place& t) { EXPECT_TRUE(S_ISLNK(statOf(t.table()).st_mode)); }},
        {"a link planted where a new file might be made",
         [](const Place& t) {
             writeFile(t.table(), "ACE#300\n");
             writeFile(t.shared() + "/victim.txt", "victim\n");
             symlink("../shared/victim.txt", (t.table() + ".new").c_str());
         },
         {{"ACE", 300}},
         true,
         "data/high_score.txt",
         "ACE#300\nNEW#250\n",
         nullptr,
         0,
         [](const Place& t) { EXPECT_EQ(readFile(t.shared() + "/victim.txt"), "victim\n"); }},
        {"a link to /dev/zero",
         [](const Place& t) { symlink("/dev/zero", t.table().c_str()); },
         {},
         false,
         nullptr,
         "",
         nullptr,
         1,
         [](const Place& t) { EXPECT_TRUE(S_ISLNK(statOf(t.table()).st_mode)); }},
        {"a FIFO",
         [](const Place& t) { mkfifo(t.table().c_str(), 0644); },
         {},
         false,
         nullptr,
         "",
         nullptr,
         1,
         [](const Place& t) { EXPECT_TRUE(S_ISFIFO(statOf(t.table()).st_mode)); }},
        {"a directory",
         [](const Place& t) { mkdir(t.table().c_str(), 0755); },
         {},
         false,
         nullptr,
         "",
         nullptr,
         1,
         [](const Place& t) { EXPECT_TRUE(S_ISDIR(statOf(t.table()).st_mode)); }},
    };
    for (const HostileCase& c : cases) {
        SCOPED_TRACE(c.what);
        Place place; // each case in a directory of its own
        const std::string table = place.table();
        forgetTable();
        c.make(place);
        testing::internal::CaptureStderr();
        loadHighScores(table.c_str());
        EXPECT_EQ(rowsOf(highScores), c.read);
        insertHighScore("NEW", 250);
        EXPECT_EQ(saveHighScores(table.c_str()), c.saved);
        std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(linesIn(said), c.linesSaid) << said;
        if (c.afterPath != nullptr) {
            EXPECT_EQ(readFile(place.dir.root + "/" + c.afterPath), c.after);
        }
        if (c.backup != nullptr) {
            EXPECT_TRUE(readFile(table + ".bak") == c.backup) << "kept byte for byte";
            EXPECT_NE(said.find("data/high_score.txt.bak"), std::string::npos) << said;
        } else {
            EXPECT_FALSE(exists(table + ".bak"));
        }
        if (c.check) {
            c.check(place);
        }
    }
}

// A table the games of a group share keeps its owner, its group and its mode through a save.
// Only root may give a file to another user and to the games group.
TEST_F(HighScoreStorage, ATableSharedByTheGroupGamesKeepsItsOwnerGroupAndMode) {
    if (!testing_support::mayActAsRoot()) {
        GTEST_SKIP() << "needs root: only root can give the table to nobody and the games group";
    }
    constexpr uid_t kNobody = 65534;
    constexpr gid_t kGames = 60;
    writeFile(table(), "ACE#300\n");
    ASSERT_EQ(chown(table().c_str(), kNobody, kGames), 0);
    ASSERT_EQ(chmod(table().c_str(), 0660), 0);
    testing::internal::CaptureStderr();
    loadHighScores(table().c_str());
    EXPECT_EQ(rowsOf(highScores), (Rows{{"ACE", 300}}));
    insertHighScore("NEW", 250);
    EXPECT_TRUE(saveHighScores(table().c_str()));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(readFile(table()), "ACE#300\nNEW#250\n");
    struct stat info = statOf(table());
    EXPECT_EQ(info.st_mode & 07777, 0660u);
    EXPECT_EQ(info.st_gid, kGames);
    EXPECT_EQ(info.st_uid, kNobody);
}

TEST_F(HighScoreStorage, ABackupIsMadeOnceAndNeverRepeatedOnceTheFileReadsWhole) {
    writeFile(table(), "ACE#300\n#50\n");
    loadHighScores(table().c_str());
    testing::internal::CaptureStderr();
    insertHighScore("ONE", 200);
    ASSERT_TRUE(saveHighScores(table().c_str()));
    insertHighScore("TWO", 100);
    ASSERT_TRUE(saveHighScores(table().c_str()));
    EXPECT_EQ(linesIn(testing::internal::GetCapturedStderr()), 1);
    EXPECT_EQ(readFile(table() + ".bak"), "ACE#300\n#50\n");
    EXPECT_EQ(readFile(table()), "ACE#300\nONE#200\nTWO#100\n");
}

// A save that fails part-way through writing (the player's file-size limit stops it) leaves the
// real old table exactly as it was and nothing beside it.
TEST_F(HighScoreStorage, ASaveThatFailsPartWayLeavesTheOldTableByteForByte) {
    struct Case {
        const char* what;
        std::string old;
    };
    const Case cases[] = {
        {"the new table", "ACE#300\nBOB#200\n"},
        {"the backup of a file not read whole", "ACE#300\n#bad\n" + std::string(300, 'x') + "\n"},
    };
    constexpr rlim_t kLimitBytes = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeFile(table(), c.old);
        unlink((table() + ".bak").c_str());
        // Through a pipe: the limit would cut a file of messages short too.
        int errors[2];
        ASSERT_EQ(pipe(errors), 0);
        pid_t game = startProcess([&] {
            dup2(errors[1], STDERR_FILENO);
            rlimit limit{kLimitBytes, kLimitBytes};
            setrlimit(RLIMIT_FSIZE, &limit);
            loadHighScores(table().c_str());
            for (int i = 0; i < 7; ++i) {
                insertHighScore("A NAME OF 11", 1000000 + i); // far over the limit in all
            }
            bool saved = saveHighScores(table().c_str());
            std::fflush(stderr);
            return saved ? 0 : 1;
        });
        close(errors[1]);
        EXPECT_EQ(waitFor(game), 1) << "the save reports its failure";
        EXPECT_EQ(readFile(table()), c.old);
        std::string said = readToEnd(errors[0]);
        EXPECT_EQ(linesIn(said), 1) << said;
        EXPECT_NE(said.find("could not be saved"), std::string::npos) << said;
        EXPECT_NE(said.find("File too large"), std::string::npos) << said;
        EXPECT_EQ(dir.tableFiles(), std::set<std::string>{"high_score.txt"})
            << "no new file or backup is left behind";
    }
}

// Two games in the same directory save again and again while a third reads the file: every
// entry of both ends in the file, and no reader ever sees a mixed or partial table. A save that
// finds the other game saving waits for nothing: its entries go with a later save, or the exit's.
TEST_F(HighScoreStorage, TwoGamesSavingAtOnceLoseNothing) {
    constexpr int kSaves = 200;
    constexpr int kEntriesEach = 3;
    writeFile(table(), "");
    auto game = [&](const std::string& who, Sint32 base) {
        return [&, who, base] {
            forgetTable();
            loadHighScores(table().c_str());
            int failures = 0;
            for (int i = 0; i < kSaves; ++i) {
                if (i % (kSaves / kEntriesEach) == kSaves / kEntriesEach / 2) {
                    insertHighScore(who + std::to_string(i), base + i);
                }
                if (!saveHighScores(table().c_str()) && !highScoreFileState.waitingForLock) {
                    ++failures;
                }
            }
            return failures == 0 && finishSaving(table().c_str()) ? 0 : 1;
        };
    };
    pid_t first = startProcess(game("A", 1000));
    pid_t second = startProcess(game("B", 2000));
    Rows expected;
    for (int i = 0; i < kSaves; ++i) {
        if (i % (kSaves / kEntriesEach) == kSaves / kEntriesEach / 2) {
            expected.emplace_back("B" + std::to_string(i), 2000 + i);
        }
    }
    for (int i = 0; i < kSaves; ++i) {
        if (i % (kSaves / kEntriesEach) == kSaves / kEntriesEach / 2) {
            expected.emplace_back("A" + std::to_string(i), 1000 + i);
        }
    }
    std::sort(expected.begin(), expected.end(),
              [](const auto& a, const auto& b) { return a.second > b.second; });
    int reads = 0;
    int bad = 0;
    bool firstRunning = true;
    bool secondRunning = true;
    int firstResult = -1;
    int secondResult = -1;
    while (firstRunning || secondRunning) {
        HighScoreTable seen;
        HighScoreReading reading = readHighScores(readFile(table()), seen);
        bool known = reading.whole && seen.size() <= expected.size();
        for (std::size_t i = 0; known && i < seen.size(); ++i) {
            known = std::find(expected.begin(), expected.end(),
                              std::make_pair(seen[i].name, seen[i].score)) != expected.end() &&
                    (i == 0 || seen[i - 1].score > seen[i].score);
        }
        bad += known ? 0 : 1;
        ++reads;
        int status;
        if (firstRunning && waitpid(first, &status, WNOHANG) == first) {
            firstRunning = false;
            firstResult = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        if (secondRunning && waitpid(second, &status, WNOHANG) == second) {
            secondRunning = false;
            secondResult = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
    }
    EXPECT_EQ(firstResult, 0) << "every save of the first game succeeded or waited its turn";
    EXPECT_EQ(secondResult, 0) << "every save of the second game succeeded or waited its turn";
    EXPECT_EQ(bad, 0) << "of " << reads << " reads";
    HighScoreTable final;
    readHighScores(readFile(table()), final);
    EXPECT_EQ(rowsOf(final), expected);
}

// The real game, idle on its menu, quits while another game has saved an entry meanwhile: that
// entry stays in the file.
TEST_F(HighScoreStorage, AnIdleGameQuittingKeepsWhatAnotherSavedMeanwhile) {
    writeFile(table(), "OLD#100\n");
    constexpr useconds_t kOtherSavesAfterUs = 700 * 1000;
    pid_t other = startProcess([&] {
        usleep(kOtherSavesAfterUs);
        loadHighScores(table().c_str());
        insertHighScore("OTHER", 900);
        return saveHighScores(table().c_str()) ? 0 : 1;
    });
    testing_support::ProcessResult idle = runGameBinary(dir.root, kHeadlessEnv, 2 * kRunMs);
    EXPECT_EQ(waitFor(other), 0);
    EXPECT_EQ(idle.exitCode, 0);
    EXPECT_EQ(readFile(table()), "OTHER#900\nOLD#100\n");
}

// Run as a player who is not root: a table that player cannot read or may not write stays as it
// is, the game says so in one line and plays on to a normal exit. Root reads and writes whatever
// the mode says, so under root the game runs as nobody, who is given the data directory; a tester
// who is not root is such a player already.
TEST_F(HighScoreStorage, ATableThePlayerCannotReadOrWriteStaysAsItIs) {
    // Root must be allowed to play as another user; a package build's tests, run as root, may not.
    const bool root = geteuid() == 0;
    if (root && !testing_support::mayActAsRoot()) {
        GTEST_SKIP() << "needs root's leave to play as a user who is not root";
    }
    const passwd* nobody = getpwnam("nobody");
    ASSERT_TRUE(!root || nobody != nullptr);
    const uid_t player = root ? nobody->pw_uid : geteuid();
    struct Case {
        const char* what;
        mode_t mode;
        const char* said;
    };
    const Case cases[] = {
        {"unreadable", 0000, "cannot be read"},
        {"read-only", 0444, "could not be saved"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchGameDir game;
        game.write("high_score.txt", "ACE#300\nBOB#200\n");
        if (root) {
            // The player owns the data directory, so only the table's own mode stands in the way.
            ASSERT_EQ(chmod(game.root.c_str(), 0755), 0);
            ASSERT_EQ(chown((game.root + "/data").c_str(), nobody->pw_uid, nobody->pw_gid), 0);
            ASSERT_EQ(chown(game.data("high_score.txt").c_str(), nobody->pw_uid, nobody->pw_gid),
                      0);
        }
        ASSERT_EQ(chmod(game.data("high_score.txt").c_str(), c.mode), 0);
        testing_support::ProcessResult result = runGameBinary(
            game.root, kHeadlessEnv, kRunMs, 20000, root ? static_cast<int>(player) : -1);
        EXPECT_EQ(result.exitCode, 0);
        EXPECT_EQ(linesIn(result.standardError), 1) << result.standardError;
        EXPECT_NE(result.standardError.find(c.said), std::string::npos) << result.standardError;
        struct stat info = statOf(game.data("high_score.txt"));
        EXPECT_EQ(info.st_mode & 07777, c.mode);
        EXPECT_EQ(info.st_uid, player);
        EXPECT_FALSE(exists(game.data("high_score.txt.bak")));
        // A tester who is not root reads the table only once it may again.
        ASSERT_EQ(chmod(game.data("high_score.txt").c_str(), 0644), 0);
        EXPECT_EQ(game.read("high_score.txt"), "ACE#300\nBOB#200\n");
    }
}

// Every unread file is kept under a name of its own beside the resolved table: never the table
// itself (a table that is a link to its own backup), never an earlier backup.
TEST_F(HighScoreStorage, BackupsNeverOverwriteTheTableNorEachOther) {
    struct Save {
        std::string file;   // written to the resolved table before the run
        std::string keptAs; // the backup the run makes, relative to data/
    };
    struct Case {
        const char* what;
        std::function<void(const Place&)> make;
        const char* resolved; // the table the link leads to, relative to data/
        std::vector<Save> runs;
    };
    const std::string first = "ACE#300\n#bad\nBOB#200\n";
    const std::string second = "ZED#900\nnot an entry\n";
    const Case cases[] = {
        {"a table linked to its own backup",
         [](const Place& t) { symlink("high_score.txt.bak", t.table().c_str()); },
         "high_score.txt.bak",
         {{first, "high_score.txt.bak.bak"}}},
        {"two damaged tables in a row",
         [](const Place&) {},
         "high_score.txt",
         {{first, "high_score.txt.bak"}, {second, "high_score.txt.bak.2"}}},
        {"a backup name taken by a directory",
         [](const Place& t) { mkdir(t.dir.data("high_score.txt.bak").c_str(), 0755); },
         "high_score.txt",
         {{first, "high_score.txt.bak.2"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Place place;
        c.make(place);
        for (const Save& run : c.runs) {
            forgetTable();
            writeFile(place.dir.data(c.resolved), run.file);
            testing::internal::CaptureStderr();
            loadHighScores(place.table().c_str());
            insertHighScore("NEW", 250);
            ASSERT_TRUE(saveHighScores(place.table().c_str()));
            std::string said = testing::internal::GetCapturedStderr();
            EXPECT_NE(said.find("kept as " + place.dir.data(run.keptAs)), std::string::npos)
                << said;
            EXPECT_EQ(readFile(place.dir.data(run.keptAs)), run.file);
        }
        for (const Save& run : c.runs) {
            EXPECT_EQ(readFile(place.dir.data(run.keptAs)), run.file) << "still there at the end";
        }
        HighScoreTable saved;
        EXPECT_TRUE(readHighScores(readFile(place.dir.data(c.resolved)), saved).whole);
        EXPECT_EQ(saved.size(), 2u);
    }
}

TEST_F(HighScoreStorage, WhenEveryBackupNameIsTakenTheOldestGoes) {
    std::vector<std::string> names;
    for (int n = 1; n <= kMostBackups; ++n) {
        names.push_back(table() + ".bak" + (n == 1 ? "" : "." + std::to_string(n)));
        writeFile(names.back(), "backup " + std::to_string(n) + "\n");
        // The fourth is the oldest: the names say nothing of age.
        timeval times[2] = {{1000000 + (n == 4 ? 0 : n * 1000), 0},
                            {1000000 + (n == 4 ? 0 : n * 1000), 0}};
        utimes(names.back().c_str(), times);
    }
    writeFile(table(), "ACE#300\n#bad\n");
    loadHighScores(table().c_str());
    testing::internal::CaptureStderr();
    ASSERT_TRUE(saveHighScores(table().c_str()));
    testing::internal::GetCapturedStderr();
    for (int n = 1; n <= kMostBackups; ++n) {
        EXPECT_EQ(readFile(names[n - 1]),
                  n == 4 ? "ACE#300\n#bad\n" : "backup " + std::to_string(n) + "\n");
    }
}

// A huge unread table costs no copy: the backup is the old file under a second name, holes and
// all, made at once.
TEST_F(HighScoreStorage, AHugeSparseTableIsKeptAsideWithoutACopy) {
    constexpr off_t kGiB = 1024 * 1024 * 1024;
    writeFile(table(), "ACE#300\n");
    ASSERT_EQ(truncate(table().c_str(), kGiB), 0);
    ino_t old = statOf(table()).st_ino;
    loadHighScores(table().c_str());
    testing::internal::CaptureStderr();
    insertHighScore("NEW", 250);
    ASSERT_TRUE(saveHighScores(table().c_str()));
    testing::internal::GetCapturedStderr();
    struct stat backup = statOf(table() + ".bak");
    EXPECT_EQ(backup.st_ino, old) << "the old file itself, not a copy";
    EXPECT_EQ(backup.st_size, kGiB);
    EXPECT_EQ(readFile(table()), "ACE#300\nNEW#250\n");
}

// The file holds the seven the game shows; what stood below them is in the backup.
TEST_F(HighScoreStorage, TheFileHoldsTheSevenEntriesTheGameShows) {
    struct Case {
        const char* what;
        int lines;
        bool insert;
    };
    const Case cases[] = {
        {"a 100 000-line table, started and quit", 100000, false},
        {"nine good lines and a new entry", 9, true},
        {"nine good lines, started and quit", 9, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Place place;
        forgetTable();
        std::string text;
        for (int i = 0; i < c.lines; ++i) {
            text += "P" + std::to_string(i) + "#" + std::to_string(1000000 - i) + "\n";
        }
        writeFile(place.table(), text);
        loadHighScores(place.table().c_str());
        if (c.insert) {
            insertHighScore("NEW", 5);
        }
        testing::internal::CaptureStderr();
        ASSERT_TRUE(saveHighScores(place.table().c_str()));
        std::string said = testing::internal::GetCapturedStderr();
        HighScoreTable saved;
        EXPECT_TRUE(readHighScores(readFile(place.table()), saved).whole);
        EXPECT_EQ(saved.size(), kTableLimit);
        EXPECT_EQ(rowsOf(saved), rowsOf(highScores)) << "the file is the table the game holds";
        EXPECT_EQ(readFile(place.table() + ".bak"), text);
        EXPECT_EQ(linesIn(said), 1) << said;
    }
}

TEST(PrintableText, ControlCharactersAndStrayBytesAreShownEscaped) {
    const std::pair<std::string, std::string> cases[] = {
        {"data/high_score.txt", "data/high_score.txt"},
        {"a\x1b]0;title\x07z", "a\\x1b]0;title\\x07z"},
        {"clear\x1b[2J\r\n", "clear\\x1b[2J\\x0d\\x0a"},
        {"del\x7f", "del\\x7f"},
        {"csi \xc2\x9b"
         "31m",
         "csi \\xc2\\x9b31m"},
        {"raw \x9b", "raw \\x9b"},
        {"Zo\xc3\xab \xe2\x82\xac", "Zo\xc3\xab \xe2\x82\xac"},
        {"cut \xc3", "cut \\xc3"},
        {"back\\slash", "back\\\\slash"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(printable(c.first), c.second);
    }
}

// A table reached through a folder whose name holds escape sequences: what the game says names
// it escaped, and nothing raw reaches the terminal.
TEST_F(HighScoreStorage, PathsOnStandardErrorAreEscaped) {
    const std::string folder = shared() + "/\x1b]0;owned\x07\x1b[2J\x1b[31m";
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    writeFile(folder + "/table.txt", "ACE#300\n#bad\n");
    ASSERT_EQ(symlink((folder + "/table.txt").c_str(), table().c_str()), 0);
    testing::internal::CaptureStderr();
    loadHighScores(table().c_str());
    ASSERT_TRUE(saveHighScores(table().c_str()));
    std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(said.find('\x1b'), std::string::npos) << said;
    EXPECT_EQ(said.find('\x07'), std::string::npos) << said;
    EXPECT_NE(said.find("\\x1b]0;owned\\x07\\x1b[2J\\x1b[31m/table.txt.bak"), std::string::npos)
        << said;
}
