// The one reset covers every variable of the game: a run changes the game's variables, the way
// out sets them back, and each must then hold the very bytes it held as the program began, but
// for what is loaded, opened or given once, named below with why.
#include <cstring>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

#include "app/gameReset.h"
#include "app/mainLoop.h"
#include "libraryVariables.h"
#include "play/gameState.h"
#include "scores/highScoreTable.h"
#include "testSupport.h"

namespace {

using testing_support::ManualClock;
using testing_support::pushKey;
using testing_support::pushMouse;
using testing_support::ScratchGameDir;

// Not the game's state, so not the reset's: each is loaded and freed, opened and closed, or set
// once before start-up, and a later run in the process makes it again.
const std::set<std::string> kNotReset = {
    "screen",  // the window, opened at start-up; SDL frees it
    "options", // the command line, read before start-up
    "pads",
    "padCount",
    "padsOpened",
    "padsSeen",
    "marks",     // the gamepads and their devices, opened at start-up and closed
    "more",      // the settings file's hooks for the keys, given at start-up
    "lateSound", // a browser's mixer, opened at the first key
    "noted",     // the pictures' opaque runs, noted as they load
    "direct",
    "sdl2",
    "sdl2Found",
    "sdl2Calls", // SDL 2 beneath sdl12-compat, and its joystick calls: the machine's
    "run",
    "programName", // the entry point's run and the program's name
    // The clip tables, laid out at start-up from the pictures' sizes: media, as the pictures.
    "playerClips",
    "buttonClips",
    "obstacleClips",
    "coinClips",
};

// A variable's bytes where the running program keeps it.
struct Placed {
    replay::LibraryVariable variable;
    const unsigned char* where;
};

std::vector<Placed> placedVariables() {
    std::set<std::string> ofTheGame;
    for (const replay::LibraryVariable& variable :
         replay::libraryVariables(replay::gameLibrary())) {
        ofTheGame.insert(variable.name);
    }
    char self[4096] = {};
    if (readlink("/proc/self/exe", self, sizeof self - 1) < 0) {
        return {};
    }
    const std::vector<replay::LibraryVariable> linked = replay::libraryVariables(self);
    std::uintptr_t bias = 0;
    for (const replay::LibraryVariable& variable : linked) {
        if (variable.name == "screenState") {
            bias = reinterpret_cast<std::uintptr_t>(&screenState) - variable.address;
        }
    }
    std::vector<Placed> placed;
    for (const replay::LibraryVariable& variable : linked) {
        if (bias != 0 && ofTheGame.count(variable.name) == 1) {
            placed.push_back(
                {variable, reinterpret_cast<const unsigned char*>(variable.address + bias)});
        }
    }
    return placed;
}

using Snapshot = std::map<std::string, std::vector<unsigned char>>;

// Byte by byte, unseen by AddressSanitizer: its builds follow each global with a poisoned margin,
// which nm counts in the global's size. The margin never changes, so it compares alike.
__attribute__((no_sanitize("address"))) void copyBytes(const unsigned char* from, unsigned char* to,
                                                       std::size_t size) {
    for (std::size_t i = 0; i < size; ++i) {
        to[i] = from[i];
    }
}

Snapshot snapshot(const std::vector<Placed>& placed) {
    Snapshot bytes;
    for (const Placed& variable : placed) {
        std::vector<unsigned char>& kept = bytes[variable.variable.name];
        kept.resize(variable.variable.size);
        copyBytes(variable.where, kept.data(), kept.size());
    }
    return bytes;
}

// The variables as the program began: taken before any test runs.
Snapshot& programStart() {
    static Snapshot start;
    return start;
}

class ProgramStart : public ::testing::Environment {
  public:
    void SetUp() override { programStart() = snapshot(placedVariables()); }
};
const ::testing::Environment* const kProgramStart =
    ::testing::AddGlobalTestEnvironment(new ProgramStart);

// The names whose bytes differ from the program's start, but for those not reset.
std::set<std::string> changedSinceStart(const std::vector<Placed>& placed) {
    std::set<std::string> changed;
    const Snapshot now = snapshot(placed);
    for (const Placed& variable : placed) {
        const std::string& name = variable.variable.name;
        if (kNotReset.count(variable.variable.shortName) == 0 &&
            now.at(name) != programStart().at(name)) {
            changed.insert(name);
        }
    }
    return changed;
}

void click(Uint16 x, Uint16 y) {
    pushMouse(SDL_MOUSEMOTION, x, y);
    pushMouse(SDL_MOUSEBUTTONDOWN, x, y);
    pushMouse(SDL_MOUSEBUTTONUP, x, y);
}

// A game of one player, flown into the sky with the decorations on, paused and left for the menu.
void playAGame(MainLoopState& loop) {
    constexpr Uint16 kStartX = 320, kStartY = 215, kOnePlayerX = 160, kModeY = 320;
    constexpr Uint16 kBackX = 320, kBackY = 430;
    constexpr int kPlayFrames = 90;
    pushKey(SDL_KEYDOWN, SDLK_d, 'd');
    runMainLoopPass(loop);
    click(kStartX, kStartY);
    runMainLoopPass(loop);
    click(kOnePlayerX, kModeY);
    runMainLoopPass(loop);
    pushKey(SDL_KEYDOWN, SDLK_UP);
    for (int frame = 0; frame < kPlayFrames; ++frame) {
        runMainLoopPass(loop);
    }
    pushKey(SDL_KEYUP, SDLK_UP);
    pushKey(SDL_KEYDOWN, SDLK_ESCAPE);
    runMainLoopPass(loop);
    runMainLoopPass(loop);
    pushKey(SDL_KEYDOWN, SDLK_m, 'm'); // the sound off, with its notice
    click(kBackX, kBackY);
    runMainLoopPass(loop);
    runMainLoopPass(loop);
}

} // namespace

TEST(StateReset, TheWayOutSetsEveryVariableOfTheGameBackAsTheProgramBegan) {
    ASSERT_GT(programStart().size(), 20u) << "nm placed no variable of " << replay::gameLibrary();
    const std::vector<Placed> placed = placedVariables();
    ScratchGameDir dir;
    dir.write("high_score.txt", "ACE#300\n");
    MainLoopState loop{};
    {
        ScratchGameDir::Enter inside(dir);
        ManualClock::install();
        ASSERT_TRUE(startUp(loop));
        playAGame(loop);
        const std::set<std::string> played = changedSinceStart(placed);
        for (const char* name : {"characters", "obstacleField", "menuState", "highScores"}) {
            EXPECT_EQ(played.count(name), 1u) << "the run never changed " << name;
        }
        shutDown(loop);
        ManualClock::uninstall();
    }
    for (const std::string& name : changedSinceStart(placed)) {
        ADD_FAILURE() << name << " is not as the program began after the way out: put it in its "
                      << "module's state record, which resetGameState() (app/gameReset.cpp) "
                      << "sets back, or name it above as not state, saying why";
    }
}
