// One table shared by several players and games: group files reached through links, players
// with strict umasks, a player outside the file's group, a game holding the lock, a file system
// without locks and games killed while they save. Run as players who are not root.
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <functional>
#include <grp.h>
#include <gtest/gtest.h>
#include <set>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

#include "scores/highScoreFile.h"
#include "scores/highScoreTable.h"
#include "scores/settingsFile.h"
#include "system/safeFile.h"
#include "testData.h"
#include "testSupport.h"

using testing_support::LockHolder;
using testing_support::readFile;
using testing_support::readToEnd;
using testing_support::Rows;
using testing_support::rowsOf;
using testing_support::ScratchGameDir;
using testing_support::writeFile;

namespace {

const auto kTheGamesLock = lockCall;

// A player who is not root, with the groups and umask a login would give.
struct Player {
    uid_t uid;
    gid_t gid;
    std::vector<gid_t> groups;
    mode_t umask;
};

void forgetTable() {
    highScores.clear();
    unsavedScores.clear();
    highScoreFileState = HighScoreFileState{};
}

struct stat statOf(const std::string& path) {
    struct stat info {};
    EXPECT_EQ(lstat(path.c_str(), &info), 0) << path;
    return info;
}

std::set<std::string> namesIn(const std::string& directory) {
    std::set<std::string> names;
    DIR* listing = opendir(directory.c_str());
    for (const dirent* item; listing != nullptr && (item = readdir(listing)) != nullptr;) {
        std::string name = item->d_name;
        if (name != "." && name != "..") {
            names.insert(name);
        }
    }
    if (listing != nullptr) {
        closedir(listing);
    }
    return names;
}

int waitFor(pid_t child) {
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Runs body in a process of its own as the player; its result is the process's.
pid_t startAs(const Player& player, const std::function<int()>& body) {
    pid_t child = fork();
    if (child == 0) {
        bool became = setgroups(player.groups.size(), player.groups.data()) == 0 &&
                      setresgid(player.gid, player.gid, player.gid) == 0 &&
                      setresuid(player.uid, player.uid, player.uid) == 0;
        umask(player.umask);
        forgetTable();
        _exit(became ? body() : 126);
    }
    return child;
}

int runAs(const Player& player, const std::function<int()>& body) {
    return waitFor(startAs(player, body));
}

// What a player's game said on standard error, and its result.
struct Outcome {
    int result;
    std::string said;
};

Outcome playAs(const Player& player, const std::function<int()>& body) {
    int errors[2];
    EXPECT_EQ(pipe(errors), 0);
    pid_t child = startAs(player, [&] {
        dup2(errors[1], STDERR_FILENO);
        int result = body();
        std::fflush(stderr);
        return result;
    });
    close(errors[1]);
    std::string said = readToEnd(errors[0]);
    return {waitFor(child), said};
}

int linesIn(const std::string& text) {
    return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

// A file made by root, then given to whoever the case says planted or owns it.
void giveTo(const std::string& path, uid_t owner, gid_t group, mode_t mode) {
    ASSERT_EQ(lchown(path.c_str(), owner, group), 0) << path;
    struct stat info = statOf(path);
    if (!S_ISLNK(info.st_mode)) {
        ASSERT_EQ(chmod(path.c_str(), mode), 0) << path;
    }
}

void plantLink(const std::string& target, const std::string& at, uid_t planter) {
    unlink(at.c_str());
    ASSERT_EQ(symlink(target.c_str(), at.c_str()), 0) << at;
    giveTo(at, planter, planter, 0);
}

// An access list that lets one user read and write a file besides its owner and group.
void allowUser(const std::string& path, uid_t user) {
    struct Entry {
        uint16_t tag, perm;
        uint32_t id;
    };
    constexpr uint32_t kVersion = 2;
    constexpr uint32_t kNoId = static_cast<uint32_t>(-1);
    const Entry entries[] = {
        {0x01, 6, kNoId}, {0x02, 6, user}, {0x04, 6, kNoId}, {0x10, 6, kNoId}, {0x20, 0, kNoId}};
    std::string blob(reinterpret_cast<const char*>(&kVersion), sizeof kVersion);
    blob.append(reinterpret_cast<const char*>(entries), sizeof entries);
    ASSERT_EQ(setxattr(path.c_str(), "system.posix_acl_access", blob.data(), blob.size(), 0), 0)
        << std::strerror(errno);
}

// One game of the player's: the table read, one entry, one save (and nothing more to say than
// what the test allows).
int saveEntryAs(const Player& player, const std::string& table, const std::string& name,
                Sint32 score) {
    return runAs(player, [&] {
        loadHighScores(table.c_str());
        insertHighScore(name, score);
        return saveHighScores(table.c_str()) && unsavedScores.empty() ? 0 : 1;
    });
}

class SharedTable : public ::testing::Test {
  protected:
    void SetUp() override {
        const testing_support::TestUsers& users = testing_support::testUsers();
        if (!users.ready) {
            GTEST_SKIP() << users.why;
        }
        share = users.group;
        kAnn = {users.ann.uid, users.ann.gid, {share}, 077};
        kBen = {users.ben.uid, users.ben.gid, {share}, 027};
        kEve = {users.eve.uid, users.eve.gid, {share}, 022}; // a member who turns against the rest
        kCid = {users.cid.uid, users.cid.gid, {}, 022};      // in no group but his own
        forgetTable();
        // Every player may reach the scratch directory; the shared one is the group's.
        ASSERT_EQ(chmod(dir.root.c_str(), 0755), 0);
        ASSERT_EQ(mkdir(shared().c_str(), 0770), 0);
        ASSERT_EQ(chown(shared().c_str(), 0, share), 0);
        ASSERT_EQ(chmod(shared().c_str(), 0770),
                  0); // no setgid: new files take their maker's group
        for (const Player* player : {&kAnn, &kBen}) {
            std::string home = homeOf(*player);
            ASSERT_EQ(mkdir(home.c_str(), 0700), 0);
            ASSERT_EQ(mkdir((home + "/data").c_str(), 0700), 0);
            ASSERT_EQ(symlink("../../shared/table.txt", tableOf(*player).c_str()), 0);
            ASSERT_EQ(chown(home.c_str(), player->uid, player->gid), 0);
            ASSERT_EQ(chown((home + "/data").c_str(), player->uid, player->gid), 0);
            ASSERT_EQ(lchown(tableOf(*player).c_str(), player->uid, player->gid), 0);
        }
    }
    void TearDown() override { forgetTable(); }
    std::string shared() const { return dir.root + "/shared"; }
    std::string sharedTable() const { return shared() + "/table.txt"; }
    std::string homeOf(const Player& player) const {
        return dir.root + "/home" + std::to_string(player.uid);
    }
    std::string tableOf(const Player& player) const {
        return homeOf(player) + "/data/high_score.txt";
    }
    void makeSharedTable(uid_t owner, const std::string& text) const {
        writeFile(sharedTable(), text);
        ASSERT_EQ(chown(sharedTable().c_str(), owner, share), 0);
        ASSERT_EQ(chmod(sharedTable().c_str(), 0660), 0);
    }
    ScratchGameDir dir;
    gid_t share = 0; // the group whose players share the table
    Player kAnn{}, kBen{}, kEve{}, kCid{};
};

} // namespace

// Two players of the group games save in turn into one 0660 table through their links, one with
// umask 077 and one with 027, in a directory without setgid: every entry is kept, the table keeps
// its owner, group and mode, and nothing is left beside it that could lock anyone out.
TEST_F(SharedTable, TwoPlayersOfTheGroupSaveInTurnAndNeitherIsLockedOut) {
    struct Case {
        const char* what;
        uid_t owner;
    };
    const Case cases[] = {
        {"a table the administrator owns", 0},
        {"a table the first player owns", kAnn.uid},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        makeSharedTable(c.owner, "ACE#300\n");
        EXPECT_EQ(saveEntryAs(kAnn, tableOf(kAnn), "ANN", 250), 0);
        EXPECT_EQ(saveEntryAs(kBen, tableOf(kBen), "BEN", 200), 0);
        EXPECT_EQ(saveEntryAs(kAnn, tableOf(kAnn), "ANN2", 100), 0);
        EXPECT_EQ(saveEntryAs(kBen, tableOf(kBen), "BEN2", 50), 0);
        EXPECT_EQ(readFile(sharedTable()), "ACE#300\nANN#250\nBEN#200\nANN2#100\nBEN2#50\n");
        struct stat info = statOf(sharedTable());
        EXPECT_EQ(info.st_gid, share);
        EXPECT_EQ(info.st_mode & 07777, 0660u);
        if (c.owner == 0) {
            EXPECT_EQ(info.st_uid, 0u) << "a player cannot give a new file root's name";
        }
        EXPECT_EQ(namesIn(shared()), std::set<std::string>{"table.txt"});
        for (const Player* player : {&kAnn, &kBen}) {
            EXPECT_EQ(namesIn(homeOf(*player) + "/data"), std::set<std::string>{"high_score.txt"});
        }
    }
}

// The player owns data/ and the table, but the table's group is not one of the player's (an
// administrator's chown -R): the save goes into the file itself and the group stays. A damaged
// sparse gigabyte there is kept aside as a copy that stays sparse.
TEST_F(SharedTable, APlayerOutsideTheTablesGroupStillSavesAndTheGroupStays) {
    ScratchGameDir own;
    ASSERT_EQ(chmod(own.root.c_str(), 0755), 0);
    ASSERT_EQ(chown((own.root + "/data").c_str(), kCid.uid, kCid.gid), 0);
    const std::string table = own.data("high_score.txt");
    struct Case {
        const char* what;
        std::string text;
        off_t size;
        std::string after;
    };
    constexpr off_t kGiB = 1024 * 1024 * 1024;
    const Case cases[] = {
        {"a whole table", "ACE#300\n", 0, "ACE#300\nCID#250\n"},
        {"a damaged sparse gigabyte", "ACE#300\n", kGiB, "ACE#300\nCID#250\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        unlink((table + ".bak").c_str());
        writeFile(table, c.text);
        if (c.size > 0) {
            ASSERT_EQ(truncate(table.c_str(), c.size), 0);
        }
        ASSERT_EQ(chown(table.c_str(), kCid.uid, 0), 0);
        ASSERT_EQ(chmod(table.c_str(), 0640), 0);
        ino_t old = statOf(table).st_ino;
        EXPECT_EQ(runAs(kCid,
                        [&] {
                            loadHighScores(table.c_str());
                            insertHighScore("CID", 250);
                            std::fclose(stderr); // the backup's line is not this test's business
                            return saveHighScores(table.c_str()) ? 0 : 1;
                        }),
                  0);
        EXPECT_EQ(readFile(table), c.after);
        struct stat info = statOf(table);
        EXPECT_EQ(info.st_ino, old) << "rewritten in place";
        EXPECT_EQ(info.st_uid, kCid.uid);
        EXPECT_EQ(info.st_gid, 0u);
        EXPECT_EQ(info.st_mode & 07777, 0640u);
        if (c.size > 0) {
            struct stat backup = statOf(table + ".bak");
            EXPECT_EQ(backup.st_size, c.size);
            EXPECT_LT(backup.st_blocks, 1024) << "the holes stayed holes";
            EXPECT_EQ(backup.st_mode & 0070, 0u) << "the player's own group gains nothing";
        }
        EXPECT_EQ(own.tableFiles(),
                  (c.size > 0 ? std::set<std::string>{"high_score.txt", "high_score.txt.bak"}
                              : std::set<std::string>{"high_score.txt"}));
    }
}

// A rewrite in place stopped between its journal and its end: every reading takes the journal,
// and the next save finishes the file from it.
TEST_F(SharedTable, ARewriteCutShortIsFinishedFromItsJournal) {
    makeSharedTable(0, "ACE#300\nANN#2");                      // half of the new table written
    writeFile(journalOf(sharedTable()), "ACE#300\nANN#250\n"); // the new table, whole
    ASSERT_EQ(chown(journalOf(sharedTable()).c_str(), kAnn.uid, share), 0);
    ASSERT_EQ(chmod(journalOf(sharedTable()).c_str(), 0660), 0);
    EXPECT_EQ(runAs(kBen,
                    [&] {
                        loadHighScores(tableOf(kBen).c_str());
                        bool read = rowsOf(highScores) == Rows{{"ACE", 300}, {"ANN", 250}};
                        insertHighScore("BEN", 200);
                        return read && saveHighScores(tableOf(kBen).c_str()) ? 0 : 1;
                    }),
              0);
    EXPECT_EQ(readFile(sharedTable()), "ACE#300\nANN#250\nBEN#200\n");
    EXPECT_EQ(namesIn(shared()), std::set<std::string>{"table.txt"});
}

// Another game holds the lock (stopped with Ctrl-Z, say) through a whole name entry: no save
// waits for it, by construction (every lock is asked for without waiting); the entry stays in
// memory, a later frame saves it once the lock is free, and the exit waits a bounded time.
TEST_F(SharedTable, ALockHeldByAnotherGameCostsNothing) {
    makeSharedTable(0, "ACE#300\n");
    static std::vector<int> operations;
    operations.clear();
    lockCall = [](int fd, int command, struct flock* request) {
        operations.push_back(command);
        EXPECT_EQ(request->l_type, F_WRLCK) << "a lock a reader could take too";
        return fcntl(fd, command, request);
    };
    const std::string table = tableOf(kAnn);
    loadHighScores(table.c_str());
    insertHighScore("ANN", 250);
    {
        LockHolder other(sharedTable());
        testing::internal::CaptureStderr();
        EXPECT_FALSE(saveHighScores(table.c_str()));
        EXPECT_TRUE(highScoreFileState.waitingForLock);
        const Uint32 now = 100000;
        for (Uint32 frame = 0; frame < 30; ++frame) {
            retryWaitingSave(now + frame * 33, table.c_str());
        }
        std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
        EXPECT_NE(said.find("saved as soon as it is free"), std::string::npos) << said;
        EXPECT_EQ(readFile(sharedTable()), "ACE#300\n");
        EXPECT_EQ(rowsOf(highScores), (Rows{{"ACE", 300}, {"ANN", 250}})) << "shown meanwhile";
        other.release();
        retryWaitingSave(now + 30 * 33 + 250, table.c_str());
    }
    EXPECT_FALSE(highScoreFileState.waitingForLock);
    EXPECT_EQ(readFile(sharedTable()), "ACE#300\nANN#250\n");
    EXPECT_GE(operations.size(), 3u);
    for (int operation : operations) {
        EXPECT_EQ(operation, F_OFD_SETLK) << "a lock that could wait";
    }
    lockCall = kTheGamesLock;

    struct ExitCase {
        const char* what;
        long heldMs; // how long the other game keeps the lock once this one exits
        bool saved;
    };
    const ExitCase exits[] = {{"freed during the wait", 300, true},
                              {"kept past the wait", 3000, false}};
    for (const ExitCase& c : exits) {
        SCOPED_TRACE(c.what);
        const std::string entry = std::string(c.saved ? "FREED" : "KEPT") + "#10";
        insertHighScore(entry.substr(0, entry.find('#')), 10);
        LockHolder other(sharedTable(), c.heldMs);
        EXPECT_FALSE(saveHighScores(table.c_str()));
        testing::internal::CaptureStderr();
        bool saved = finishSaving(table.c_str(), 1000);
        std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(saved, c.saved);
        EXPECT_NE(said.find("waiting at most"), std::string::npos) << said;
        EXPECT_EQ(readFile(sharedTable()).find(entry) != std::string::npos, c.saved);
        EXPECT_EQ(said.find("are lost") != std::string::npos, !c.saved) << said;
        unsavedScores.clear();
        highScoreFileState.waitingForLock = false;
    }
}

// The lock call answers ENOLCK, as on NFS without a lock manager: the game saves without the lock
// and says so once.
TEST_F(SharedTable, AFileSystemWithoutLocksStillSaves) {
    makeSharedTable(0, "ACE#300\n");
    lockCall = [](int, int, struct flock*) {
        errno = ENOLCK;
        return -1;
    };
    const std::string table = tableOf(kAnn);
    loadHighScores(table.c_str());
    testing::internal::CaptureStderr();
    insertHighScore("ONE", 250);
    bool first = saveHighScores(table.c_str());
    insertHighScore("TWO", 200);
    bool second = saveHighScores(table.c_str());
    std::string said = testing::internal::GetCapturedStderr();
    lockCall = kTheGamesLock;
    EXPECT_TRUE(first);
    EXPECT_TRUE(second);
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_NE(said.find("keeps no locks"), std::string::npos) << said;
    EXPECT_EQ(readFile(sharedTable()), "ACE#300\nONE#250\nTWO#200\n");
}

// Games killed (kill -9) while they save, hundreds of times: the table always reads whole, and
// the next save sweeps the new files they left once they are old, sparing a fresh one (a save
// under way) and the player's own files.
TEST_F(SharedTable, SavesKilledMidWayLeaveNothingTheNextSaveDoesNotSweep) {
    constexpr int kKills = 200;
    const std::string kDamaged = "ACE#300\n#bad\n"; // until the first save has kept it aside
    makeSharedTable(0, kDamaged);
    const std::string table = tableOf(kAnn);
    int torn = 0;
    for (int kill = 0; kill < kKills; ++kill) {
        pid_t game = startAs(kAnn, [&] {
            std::fclose(stderr);
            loadHighScores(table.c_str());
            for (int i = 0;; ++i) {
                insertHighScore("K" + std::to_string(i), 1000 - i % 500);
                saveHighScores(table.c_str());
            }
            return 0;
        });
        usleep(static_cast<useconds_t>(200 + (kill * 37) % 3000));
        ::kill(game, SIGKILL);
        waitFor(game);
        HighScoreTable seen;
        std::string now = readFile(journalOf(sharedTable()));
        now = now.empty() ? readFile(sharedTable()) : now;
        torn += now == kDamaged || readHighScores(now, seen).whole ? 0 : 1;
    }
    EXPECT_EQ(torn, 0) << "a reading saw half a table";
    const std::string fresh = sharedTable() + ".new-Fresh1";
    const std::string own = sharedTable() + ".backup";
    writeFile(fresh, "");
    writeFile(own, "ACE#300\n");
    timeval old[2] = {{std::time(nullptr) - kLeftoverAgeSeconds - 60, 0},
                      {std::time(nullptr) - kLeftoverAgeSeconds - 60, 0}};
    for (const std::string& name : namesIn(shared())) {
        if (shared() + "/" + name != fresh) {
            utimes((shared() + "/" + name).c_str(), old);
        }
    }
    EXPECT_EQ(saveEntryAs(kBen, tableOf(kBen), "BEN", 5000), 0);
    std::set<std::string> left = namesIn(shared());
    left.erase("table.txt");
    left.erase("table.txt.new-Fresh1");
    left.erase("table.txt.backup");
    for (auto name = left.begin(); name != left.end();) {
        name = name->rfind("table.txt.bak", 0) == 0 ? left.erase(name) : std::next(name);
    }
    EXPECT_TRUE(left.empty()) << *left.begin();
    EXPECT_EQ(readFile(own), "ACE#300\n");
    EXPECT_EQ(readFile(fresh), "");
    HighScoreTable saved;
    EXPECT_TRUE(readHighScores(readFile(sharedTable()), saved).whole);
    EXPECT_EQ(saved.front().name, "BEN");
}

// What a member of the group, a user outside it or one who may only read the table can plant
// beside it or in its place, each played against by a victim of the group or by root: nothing
// outside the table and its own side files is read, written or destroyed, no entry is lost, no
// player is locked out, and what is refused is said in one line.
TEST_F(SharedTable, NothingAnotherPlayerPlantsIsFollowedTrustedOrStopsASave) {
    const Player kRoot = {0, 0, {}, 022};
    const std::string journal = journalOf(sharedTable());
    const std::string annPrivate = homeOf(kAnn) + "/private.txt";
    const std::string rootOnly = dir.root + "/root-only.txt";
    const std::string kSaved = "ACE#300\nVIC#250\nVIC2#240\n";
    pid_t reader = -1;
    struct Case {
        const char* what;
        std::function<void()> plant; // as root, beside the table ACE#300 (root's, 0660)
        const Player* victim;
        std::string playAt;
        bool saved;
        std::string table; // what the shared table then holds; empty: not read
        int lines;
        const char* said;
        std::function<void()> check;
    };
    auto untouched = [&] {
        EXPECT_EQ(readFile(annPrivate), "SECRET#1\n");
        EXPECT_EQ(readFile(rootOnly), "ROOT#1\n");
    };
    auto leftAlone = [&](mode_t type) {
        return [&, type] {
            untouched();
            EXPECT_EQ(statOf(journal).st_mode & S_IFMT, type) << "the planted journal stays";
            std::set<std::string> names = namesIn(shared());
            names.erase("table.txt");
            names.erase("table.txt.rewrite");
            EXPECT_TRUE(names.empty()) << *names.begin();
        };
    };
    const Case cases[] = {
        {"a journal linked by a member to the victim's private file",
         [&] { plantLink(annPrivate, journal, kEve.uid); }, &kAnn, tableOf(kAnn), true, kSaved, 1,
         "table.txt.rewrite (it is a symbolic link) is not the game's own", leftAlone(S_IFLNK)},
        {"a journal linked to a file only root may read, root playing",
         [&] { plantLink(rootOnly, journal, kEve.uid); }, &kRoot, sharedTable(), true, kSaved, 1,
         "table.txt.rewrite (it is a symbolic link) is not the game's own",
         [&] {
             leftAlone(S_IFLNK)();
             struct stat info = statOf(sharedTable());
             EXPECT_EQ(info.st_gid, share);
             EXPECT_EQ(info.st_mode & 07777, 0660u);
         }},
        {"a regular journal from one who may not write the table, in a sticky world-writable "
         "directory",
         [&] {
             ASSERT_EQ(chmod(shared().c_str(), 01777), 0);
             writeFile(journal, "EVIL#999999\n");
             giveTo(journal, kCid.uid, kCid.gid, 0644);
         },
         &kBen, tableOf(kBen), true, kSaved, 1, "who may not write the table",
         [&] {
             leftAlone(S_IFREG)();
             EXPECT_EQ(readFile(journal), "EVIL#999999\n");
         }},
        {"a FIFO for a journal",
         [&] {
             ASSERT_EQ(mkfifo(journal.c_str(), 0660), 0);
             giveTo(journal, kEve.uid, share, 0660);
         },
         &kBen, tableOf(kBen), true, kSaved, 1, "it is not a regular file", leftAlone(S_IFIFO)},
        {"a directory for a journal",
         [&] {
             ASSERT_EQ(mkdir(journal.c_str(), 0770), 0);
             giveTo(journal, kEve.uid, share, 0770);
         },
         &kBen, tableOf(kBen), true, kSaved, 1, "it is a directory", leftAlone(S_IFDIR)},
        {"a journal linked to /dev/zero", [&] { plantLink("/dev/zero", journal, kEve.uid); }, &kBen,
         tableOf(kBen), true, kSaved, 1, "it is a symbolic link", leftAlone(S_IFLNK)},
        {"a 2 GiB sparse journal from a member",
         [&] {
             writeFile(journal, "ACE#300\n");
             ASSERT_EQ(truncate(journal.c_str(), off_t{2} << 30), 0);
             giveTo(journal, kEve.uid, share, 0660);
         },
         &kBen, tableOf(kBen), true, kSaved, 1, "longer than", leftAlone(S_IFREG)},
        {"an unreadable journal from a member",
         [&] {
             writeFile(journal, "EVIL#999999\n");
             giveTo(journal, kEve.uid, share, 0200);
         },
         &kBen, tableOf(kBen), true, kSaved, 1, "Permission denied", leftAlone(S_IFREG)},
        {"the table replaced by a member's link to the victim's file",
         [&] { plantLink(annPrivate, sharedTable(), kEve.uid); }, &kAnn, tableOf(kAnn), false, "",
         1, "is a link that user", untouched},
        {"the table replaced by a member's link to a root-only file, root playing",
         [&] { plantLink(rootOnly, sharedTable(), kEve.uid); }, &kRoot, sharedTable(), false, "", 1,
         "not followed", untouched},
        {"no table yet, in a setgid directory, first saved by a player with umask 077",
         [&] {
             ASSERT_EQ(chmod(shared().c_str(), 02770), 0);
             unlink(sharedTable().c_str());
         },
         &kAnn, tableOf(kAnn), true, "VIC#250\nVIC2#240\n", 0, "",
         [&] {
             struct stat info = statOf(sharedTable());
             EXPECT_EQ(info.st_gid, share);
             EXPECT_EQ(info.st_mode & 07777, 0660u);
             EXPECT_EQ(saveEntryAs(kBen, tableOf(kBen), "BEN", 100), 0) << "not locked out";
             EXPECT_EQ(readFile(sharedTable()), "VIC#250\nVIC2#240\nBEN#100\n");
         }},
        {"an access list letting in a player outside the group, root saving",
         [&] { allowUser(sharedTable(), kCid.uid); }, &kRoot, sharedTable(), true, kSaved, 0, "",
         [&] {
             char acl[256];
             EXPECT_GT(getxattr(sharedTable().c_str(), "system.posix_acl_access", acl, sizeof acl),
                       0)
                 << "the access list stays";
             EXPECT_EQ(namesIn(shared()), std::set<std::string>{"table.txt"});
         }},
        {"an attribute of the owner's own, root saving",
         [&] { ASSERT_EQ(setxattr(sharedTable().c_str(), "user.note", "mine", 4, 0), 0); }, &kRoot,
         sharedTable(), true, kSaved, 0, "",
         [&] {
             char note[8];
             EXPECT_EQ(getxattr(sharedTable().c_str(), "user.note", note, sizeof note), 4);
         }},
        {"a save killed mid-rewrite in a sticky setgid directory",
         [&] {
             ASSERT_EQ(chmod(shared().c_str(), 03770), 0);
             writeFile(sharedTable(), "ACE#300\nANN#2");
             writeFile(journal, "ACE#300\nANN#250\n");
             giveTo(journal, kAnn.uid, share, 0660);
         },
         &kBen, tableOf(kBen), true, "ACE#300\nVIC#250\nANN#250\nVIC2#240\n", 0, "",
         [&] {
             EXPECT_EQ(readFile(journal), "") << "another's journal, finished, is emptied";
             EXPECT_EQ(saveEntryAs(kAnn, tableOf(kAnn), "ANN2", 100), 0);
             EXPECT_EQ(readFile(sharedTable()), "ACE#300\nVIC#250\nANN#250\nVIC2#240\nANN2#100\n");
             EXPECT_EQ(namesIn(shared()), std::set<std::string>{"table.txt"});
         }},
        {"a user who may only read the table holds flock -x on it",
         [&] {
             ASSERT_EQ(chmod(shared().c_str(), 0775), 0);
             ASSERT_EQ(chmod(sharedTable().c_str(), 0664), 0);
             int ready[2];
             ASSERT_EQ(pipe(ready), 0);
             reader = startAs(kCid, [&] {
                 int fd = open(sharedTable().c_str(), O_RDONLY);
                 struct flock request {};
                 request.l_type = F_WRLCK;
                 bool flocked = flock(fd, LOCK_EX | LOCK_NB) == 0;
                 bool writeLocked = fcntl(fd, F_OFD_SETLK, &request) == 0;
                 char c = flocked && !writeLocked ? 'y' : 'n';
                 (void)!write(ready[1], &c, 1);
                 pause();
                 return 0;
             });
             char c = 'n';
             EXPECT_EQ(read(ready[0], &c, 1), 1);
             EXPECT_EQ(c, 'y') << "the reader holds flock and cannot take the game's lock";
             close(ready[0]);
             close(ready[1]);
         },
         &kAnn, tableOf(kAnn), true, kSaved, 0, "",
         [&] {
             kill(reader, SIGKILL);
             waitFor(reader);
         }},
        {"the victim's own name a hard link to the shared table, the owner saving",
         [&] {
             giveTo(sharedTable(), kAnn.uid, share, 0660);
             unlink(tableOf(kAnn).c_str());
             ASSERT_EQ(link(sharedTable().c_str(), tableOf(kAnn).c_str()), 0);
         },
         &kAnn, tableOf(kAnn), true, kSaved, 0, "",
         [&] {
             EXPECT_EQ(statOf(tableOf(kAnn)).st_ino, statOf(sharedTable()).st_ino)
                 << "one table under both names";
             EXPECT_EQ(statOf(sharedTable()).st_nlink, 2u);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(chmod(shared().c_str(), 0770), 0);
        for (const std::string& name : namesIn(shared())) {
            std::string path = shared() + "/" + name;
            if (rmdir(path.c_str()) != 0) {
                unlink(path.c_str());
            }
        }
        unlink(tableOf(kAnn).c_str());
        ASSERT_EQ(symlink("../../shared/table.txt", tableOf(kAnn).c_str()), 0);
        giveTo(tableOf(kAnn), kAnn.uid, kAnn.gid, 0);
        makeSharedTable(0, "ACE#300\n");
        writeFile(annPrivate, "SECRET#1\n");
        giveTo(annPrivate, kAnn.uid, kAnn.gid, 0600);
        writeFile(rootOnly, "ROOT#1\n");
        ASSERT_EQ(chmod(rootOnly.c_str(), 0600), 0);
        c.plant();
        Outcome game = playAs(*c.victim, [&] {
            loadHighScores(c.playAt.c_str());
            insertHighScore("VIC", 250);
            bool first = saveHighScores(c.playAt.c_str());
            insertHighScore("VIC2", 240);
            bool second = saveHighScores(c.playAt.c_str());
            return first && second && unsavedScores.empty() ? 0 : 1;
        });
        EXPECT_EQ(game.result, c.saved ? 0 : 1) << game.said;
        if (!c.table.empty()) {
            EXPECT_EQ(readFile(sharedTable()), c.table);
        }
        EXPECT_EQ(linesIn(game.said), c.lines) << game.said;
        EXPECT_NE(game.said.find(c.said), std::string::npos) << game.said;
        c.check();
    }
}

// The sound settings in a data/ the group shares: a link a member planted in its place, or a FIFO
// standing in for a device (root playing), gives the defaults and one line and is never written
// through; a file of the group's is saved in place, past a journal a member planted.
TEST_F(SharedTable, ASettingsFileAnotherPlayerPlantedIsNeitherFollowedNorWritten) {
    const Player kRoot = {0, 0, {}, 022};
    const std::string settings = shared() + "/settings.txt";
    const std::string annPrivate = homeOf(kAnn) + "/private.txt";
    const std::string fifo = dir.root + "/device-stand-in";
    struct Case {
        const char* what;
        std::function<void()> plant;
        const Player* player;
        bool saved;
        const char* said; // the one line, or empty for none
        std::function<void()> check;
    };
    auto fifoStays = [&] { EXPECT_TRUE(S_ISFIFO(statOf(fifo).st_mode)); };
    const Case cases[] = {
        {"a member's link to the victim's own file",
         [&] { plantLink(annPrivate, settings, kEve.uid); }, &kAnn, false, "is a link that user",
         [&] { EXPECT_EQ(readFile(annPrivate), "SECRET#1\n"); }},
        {"a member's link to a device, root playing", [&] { plantLink(fifo, settings, kEve.uid); },
         &kRoot, false, "not followed", fifoStays},
        {"root's own link to a device", [&] { plantLink(fifo, settings, 0); }, &kRoot, false,
         "it is not a regular file", fifoStays},
        {"the group's file, a member's link planted as its journal",
         [&] {
             writeFile(settings, "muted=0\nvolume=5\n"); // the defaults
             giveTo(settings, kAnn.uid, share, 0660);
             plantLink(annPrivate, journalOf(settings), kEve.uid);
         },
         &kBen, true, "is not the game's own",
         [&] {
             EXPECT_EQ(readFile(settings), "muted=1\nvolume=2\n");
             struct stat info = statOf(settings);
             EXPECT_EQ(info.st_uid, kAnn.uid);
             EXPECT_EQ(info.st_mode & 07777, 0660u);
             EXPECT_EQ(readFile(annPrivate), "SECRET#1\n");
         }},
    };
    ASSERT_EQ(mkfifo(fifo.c_str(), 0666), 0);
    ASSERT_EQ(chmod(fifo.c_str(), 0666), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        unlink(settings.c_str());
        unlink(journalOf(settings).c_str());
        writeFile(annPrivate, "SECRET#1\n");
        giveTo(annPrivate, kAnn.uid, kAnn.gid, 0600);
        c.plant();
        Outcome game = playAs(*c.player, [&] {
            loadSettings(settings.c_str());
            bool defaults = soundLevel.muted == kDefaultSoundLevel.muted &&
                            soundLevel.step == kDefaultSoundLevel.step;
            soundLevel = SoundLevel{true, 2};
            bool first = saveSettings(settings.c_str());
            bool second = saveSettings(settings.c_str());
            return (first && second ? 0 : 1) + (defaults ? 0 : 2);
        });
        EXPECT_EQ(game.result, c.saved ? 0 : 1) << "the defaults, and saved or not" << game.said;
        EXPECT_EQ(linesIn(game.said), 1) << game.said;
        EXPECT_NE(game.said.find(c.said), std::string::npos) << game.said;
        EXPECT_NE(game.said.find("settings.txt"), std::string::npos) << game.said;
        c.check();
    }
}
