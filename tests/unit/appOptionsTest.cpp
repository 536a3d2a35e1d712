// The command line through the real binary, and what --fullscreen and --nosound do at start-up.
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "app/mainLoop.h"
#include "app/options.h"
#include "system/window.h"
#include "testSupport.h"

using testing_support::kHeadlessEnv;
using testing_support::ProcessResult;
using testing_support::runGameBinary;
using testing_support::ScratchGameDir;

namespace {

constexpr int kRunMs = 1500; // a run that opens the game is ended with SIGTERM after this

struct OptionCase {
    std::vector<std::string> arguments;
    int result;
    bool opensTheGame;          // ran until SIGTERM rather than answering at once
    const char* standardOutput; // a piece it holds; "" for none at all
    const char* standardError;  // a piece it holds; "" for none at all
};

const OptionCase kOptionCases[] = {
    {{"--help"}, 0, false, "--fullscreen", ""},
    {{"-h"}, 0, false, "--nosound", ""},
    {{"--version"}, 0, false, "nubelora " NUBELORA_PROJECT_VERSION "\n", ""},
    {{"-V"}, 0, false, "nubelora " NUBELORA_PROJECT_VERSION "\n", ""},
    {{"--vers"}, 0, false, "nubelora " NUBELORA_PROJECT_VERSION "\n", ""}, // GNU's abbreviation
    {{"--fullscreen", "--help"}, 0, false, "Usage: nubelora", ""},
    {{"--bogus"}, 2, false, "", "nubelora: unrecognized option '--bogus'\nUsage: nubelora"},
    {{"-x"}, 2, false, "", "Usage: nubelora"},
    {{"level2"}, 2, false, "", "nubelora: unexpected argument 'level2'\nUsage: nubelora"},
    {{"--help", "--bogus"}, 2, false, "", "Usage: nubelora"},
    {{"--fullscreen"}, 0, true, "", ""},
    {{"--windowed"}, 0, true, "", ""},
    {{"--fullscreen", "--windowed"}, 0, true, "", ""},
    {{"--nosound"}, 0, true, "", ""},
    {{"--mute"}, 0, true, "", ""},
    // An address the game sends to, and never one of another scheme or with more in it than a
    // server's place; nothing is sent until a name is entered.
    {{"--world-table", "http://127.0.0.1:9"}, 0, true, "", ""},
    {{"--world-table=https://scores.example.org/nubelora/"}, 0, true, "", ""},
    {{"--world-table", "file:///etc/passwd"}, 2, false, "",
     "nubelora: --world-table: 'file:///etc/passwd' it is not an http:// or https:// address\n"
     "Usage: nubelora"},
    {{"--world-table", "http://a@b/\x1b[2J"}, 2, false, "", "'http://a@b/\\x1b[2J' its host"},
    {{"--world-table"}, 2, false, "", "requires an argument"},
};

std::string joined(const std::vector<std::string>& arguments) {
    std::string all;
    for (const std::string& argument : arguments) {
        all += argument + " ";
    }
    return all;
}

TEST(CommandLine, EachOptionOfTheTableAsTheRealBinaryAnswersIt) {
    for (const OptionCase& c : kOptionCases) {
        SCOPED_TRACE(joined(c.arguments));
        ScratchGameDir dir;
        ProcessResult run = runGameBinary(dir.root, kHeadlessEnv, c.opensTheGame ? kRunMs : 0,
                                          20000, -1, c.arguments);
        EXPECT_EQ(run.exitCode, c.result);
        if (c.standardOutput[0] == '\0') {
            EXPECT_EQ(run.standardOutput, "");
        } else {
            EXPECT_NE(run.standardOutput.find(c.standardOutput), std::string::npos)
                << run.standardOutput;
        }
        if (c.standardError[0] == '\0') {
            EXPECT_EQ(run.standardError, "");
        } else {
            EXPECT_NE(run.standardError.find(c.standardError), std::string::npos)
                << run.standardError;
        }
        // Only a run that opened the game writes the table; an answer leaves the files alone.
        EXPECT_EQ(dir.tableFiles().empty(), !c.opensTheGame);
    }
}

TEST(CommandLine, AnUnknownOptionGetsOneShortUsageLineAfterItsName) {
    ScratchGameDir dir;
    ProcessResult run = runGameBinary(dir.root, kHeadlessEnv, 0, 20000, -1, {"--colour"});
    EXPECT_EQ(run.exitCode, kUsageResult);
    EXPECT_EQ(run.standardError,
              "nubelora: unrecognized option '--colour'\n"
              "Usage: nubelora [--fullscreen | --windowed] [--nosound] [--mute] "
              "[--world-table URL] [--help] [--version]\n");
}

// What the options ask of start-up, seen in the game's own process.
class StartUpOptions : public ::testing::Test {
  protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
    }
    void TearDown() override {
        if (started) {
            shutDown(loop);
        }
        options = Options{};
        setenv("SDL_AUDIODRIVER", "dummy", 1);
    }
    ScratchGameDir dir;
    ScratchGameDir::Enter inside{dir};
    MainLoopState loop{};
    bool started = false;
};

TEST_F(StartUpOptions, FullscreenOpensOnTheWholeScreenAndF11ThenGoesToAWindow) {
    options.fullscreen = true;
    ASSERT_TRUE(started = startUp(loop));
    EXPECT_FALSE(loop.display.windowed);
    EXPECT_TRUE(SDL_GetVideoSurface()->flags & SDL_FULLSCREEN);
    testing_support::pushKey(SDL_KEYDOWN, SDLK_F11);
    ASSERT_EQ(runMainLoopPass(loop), PassResult::Continue);
    EXPECT_TRUE(loop.display.windowed);
    EXPECT_FALSE(SDL_GetVideoSurface()->flags & SDL_FULLSCREEN);
}

// The disk driver would write every sound into a file: --nosound opens no device at all.
TEST_F(StartUpOptions, NoSoundPlaysOnTheSilentDriverWhateverDriverWasChosen) {
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", "/dev/null", 1);
    options.noSound = true;
    ASSERT_TRUE(started = startUp(loop));
    char name[32] = "";
    ASSERT_NE(SDL_AudioDriverName(name, sizeof name), nullptr);
    EXPECT_STREQ(name, "dummy");
}

} // namespace
