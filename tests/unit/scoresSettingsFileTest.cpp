// The sound settings file as the table's file is tested: missing, damaged, refused, unwritable,
// and a start of the real game beside a damaged one.
#include <algorithm>
#include <cstdio>
#include <functional>
#include <gtest/gtest.h>
#include <pwd.h>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "media/volume.h"
#include "scores/settingsFile.h"
#include "testSupport.h"

using testing_support::kHeadlessEnv;
using testing_support::readToEnd;
using testing_support::runGameBinary;
using testing_support::ScratchGameDir;

namespace {

constexpr int kRunMs = 1500;

class SettingsFile : public ::testing::Test {
  protected:
    // As the game starts: what an earlier test's file left known is forgotten.
    void SetUp() override { loadSettings(path().c_str()); }
    void TearDown() override { soundLevel = kDefaultSoundLevel; }
    std::string path() const { return dir.data("settings.txt"); }
    // Loads the file and returns what was said on standard error meanwhile.
    std::string load() {
        soundLevel = SoundLevel{true, 2}; // neither the defaults nor any level a case writes
        ::testing::internal::CaptureStderr();
        loadSettings(path().c_str());
        return ::testing::internal::GetCapturedStderr();
    }
    ScratchGameDir dir;
};

// Compares field by field: a field added to SoundLevel goes unchecked by these tests until it is
// added here.
bool same(const SoundLevel& a, const SoundLevel& b) {
    return a.muted == b.muted && a.step == b.step;
}

// Counts line feeds, so a message without a final one counts as no line.
int linesIn(const std::string& text) {
    return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

TEST_F(SettingsFile, AMissingFileGivesTheDefaultsSilently) {
    // The file is never written here. As load() first sets a level that is not the default, the
    // check below shows that the defaults were really assigned.
    EXPECT_EQ(load(), "");
    EXPECT_TRUE(same(soundLevel, kDefaultSoundLevel));
}

TEST_F(SettingsFile, EachTextGivesItsLevelOrTheDefaultsWithOneLine) {
    // A setting that is not given keeps its default, so "muted=1" alone plays at kLoudestStep. One
    // bad line discards the good ones too: volume=3 before garbage gives the defaults, not 3. The
    // NUL text needs its length of 10 spelled out, since a plain literal would end at the NUL. The
    // long text consists of acceptable lines, so its size alone has to refuse it.
    const struct {
        const char* what;
        std::string text;
        bool readable;
        SoundLevel level;
    } cases[] = {
        {"as the game writes it", "muted=1\nvolume=3\n", true, {true, 3}},
        {"the other order, CR LF", "volume=2\r\nmuted=0\r\n", true, {false, 2}},
        {"no last line end", "volume=4", true, {false, 4}},
        {"empty", "", true, kDefaultSoundLevel},
        {"blank lines", "\n\nvolume=1\n\n", true, {false, 1}},
        {"one setting only", "muted=1\n", true, {true, kLoudestStep}},
        {"a volume past the loudest", "volume=6\n", false, kDefaultSoundLevel},
        {"a volume of none", "volume=0\n", false, kDefaultSoundLevel},
        {"a sign", "volume=+3\n", false, kDefaultSoundLevel},
        {"a word for the switch", "muted=yes\n", false, kDefaultSoundLevel},
        {"a setting the game has not", "speed=9\n", false, kDefaultSoundLevel},
        {"no equals sign", "volume 3\n", false, kDefaultSoundLevel},
        {"a good line, then garbage", "volume=3\n\x01\xff\xfe\n", false, kDefaultSoundLevel},
        {"a NUL inside", std::string("volume=3\0\n", 10), false, kDefaultSoundLevel},
        {"far too long", "volume=3\n" + std::string(kMaxSettingsFileBytes, '\n'), false,
         kDefaultSoundLevel},
    };
    for (const auto& c : cases) {
        // Names the case in each failure below, which would otherwise show only the shared line.
        SCOPED_TRACE(c.what);
        dir.write("settings.txt", c.text);
        std::string said = load();
        EXPECT_TRUE(same(soundLevel, c.level)) << soundLevel.muted << " " << soundLevel.step;
        if (c.readable) {
            EXPECT_EQ(said, "");
        } else {
            EXPECT_EQ(linesIn(said), 1) << said;
            EXPECT_NE(said.find("settings.txt"), std::string::npos) << said;
            EXPECT_NE(said.find("defaults"), std::string::npos) << said;
        }
        EXPECT_EQ(dir.read("settings.txt"), c.text) << "reading never changes the file";
    }
}

TEST_F(SettingsFile, ADirectoryOrAFifoInItsPlaceIsRefusedWithoutBlocking) {
    ASSERT_EQ(mkdir(path().c_str(), 0755), 0);
    std::string said = load();
    EXPECT_TRUE(same(soundLevel, kDefaultSoundLevel));
    EXPECT_EQ(linesIn(said), 1) << said;
    // The name must be free again before the FIFO can take it.
    rmdir(path().c_str());
    // Opening a FIFO for reading normally waits for a writer, and there is none here, so a plain
    // blocking open would hang the test instead of failing it.
    ASSERT_EQ(mkfifo(path().c_str(), 0644), 0);
    said = load();
    EXPECT_TRUE(same(soundLevel, kDefaultSoundLevel));
    EXPECT_EQ(linesIn(said), 1) << said;
}

TEST_F(SettingsFile, ASavedLevelIsReadBackAndKeepsThePermissionsOfTheOldFile) {
    dir.write("settings.txt", "volume=5\n");
    // A mode narrower than the common 0644, so a new file made with ordinary permissions would
    // show up below.
    ASSERT_EQ(chmod(path().c_str(), 0600), 0);
    soundLevel = SoundLevel{true, 2};
    EXPECT_TRUE(saveSettings(path().c_str()));
    // Both settings are written, the switch first, although the old file held only the volume.
    EXPECT_EQ(dir.read("settings.txt"), "muted=1\nvolume=2\n");
    struct stat info {};
    ASSERT_EQ(stat(path().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(load(), "");
    EXPECT_TRUE(same(soundLevel, (SoundLevel{true, 2})));
}

// Runs body in a child process with its standard error into a pipe; returns its result and
// what it said.
std::pair<int, std::string> inChild(const std::function<int()>& body) {
    int errors[2];
    EXPECT_EQ(pipe(errors), 0);
    pid_t child = fork();
    if (child == 0) {
        dup2(errors[1], STDERR_FILENO);
        int result = body();
        std::fflush(stderr);
        _exit(result);
    }
    close(errors[1]);
    std::string said = readToEnd(errors[0]);
    int status = 0;
    waitpid(child, &status, 0);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, said};
}

// Two saves fail: the first says why, the second says nothing more; the old file stays whole.
// Playing as another player needs root, and is left out of a package build's tests.
TEST_F(SettingsFile, ASaveThatCannotBeWrittenKeepsTheOldFileAndSaysSoOnce) {
    const std::string old = "muted=0\nvolume=4\n";
    const struct {
        const char* what;
        bool needsRoot;               // to become another player
        std::function<bool()> refuse; // in the child, before its saves; false if it cannot
    } cases[] = {
        {"a file-size limit cuts the new file short", false,
         [] {
             // By default this signal ends the process. Ignored, it lets the write fail with an
             // error that saveSettings can report.
             signal(SIGXFSZ, SIG_IGN);
             // Four bytes cannot hold the 17 of "muted=1\nvolume=1\n". The limit applies to
             // regular files, so the message in the pipe is not cut.
             rlimit limit{4, 4};
             return setrlimit(RLIMIT_FSIZE, &limit) == 0;
         }},
        {"a player who may not write the directory", true,
         [] {
             const passwd* nobody = getpwnam("nobody");
             // The group goes first, because after setuid the process no longer has the right to
             // change it.
             return nobody != nullptr && setgid(nobody->pw_gid) == 0 && setuid(nobody->pw_uid) == 0;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.needsRoot && !testing_support::mayActAsRoot()) {
            std::printf("skipped without root: %s\n", c.what);
            // Goes on to the next case; GTEST_SKIP would leave the whole test.
            continue;
        }
        dir.write("settings.txt", old);
        chmod(path().c_str(), 0644);
        auto [result, said] = inChild([&] {
            if (!c.refuse()) {
                // Kept apart from 0, a save that succeeded, and 1, both saves failed, so a refusal
                // that could not be set up is not taken for a result of saving.
                return 3;
            }
            soundLevel = SoundLevel{true, 1};
            bool first = saveSettings(path().c_str());
            bool second = saveSettings(path().c_str());
            return first || second ? 0 : 1;
        });
        if (result == 3) {
            ADD_FAILURE() << "could not set up the refusal";
            continue;
        }
        EXPECT_EQ(result, 1) << "both saves report their failure";
        EXPECT_EQ(linesIn(said), 1) << said;
        EXPECT_NE(said.find("could not be saved"), std::string::npos) << said;
        EXPECT_EQ(dir.read("settings.txt"), old);
    }
}

// The real game beside a damaged settings file starts, plays, says one line and leaves the file
// as it found it; --mute leaves no file behind.
TEST(SettingsFileInTheGame, ADamagedFileIsNoReasonNotToStart) {
    ScratchGameDir dir;
    dir.write("settings.txt", "volume=loud\n");
    testing_support::ProcessResult run = runGameBinary(dir.root, kHeadlessEnv, kRunMs);
    EXPECT_EQ(run.exitCode, 0);
    // Compares the whole of standard error, so any further line from the game fails the test as
    // well.
    EXPECT_EQ(run.standardError,
              "nubelora: data/settings.txt: line 1 is not a setting; the sound plays at its "
              "defaults\n");
    EXPECT_EQ(dir.read("settings.txt"), "volume=loud\n");

    // A second directory, because the first already holds a settings file and could not show
    // whether --mute creates one.
    ScratchGameDir quiet;
    run = runGameBinary(quiet.root, kHeadlessEnv, kRunMs, 20000, -1, {"--mute"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(access(quiet.data("settings.txt").c_str(), F_OK), -1)
        << "--mute is for this run: the player's own choice stays as it was";
}

} // namespace
