// What the tests share: a headless SDL screen, a clock and dice under the test's control,
// small picture fixtures, a scratch data directory, the whole game started headless, whole-file
// reads and writes, a lock held from another process and a way to run the real binary.
#pragma once

#include <SDL.h>
#include <deque>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <sys/types.h>
#include <vector>

#include "app/mainLoop.h"

// The tests' own event record, as the main loop keeps one: setKeyEvent and setMouseEvent fill it
// and the tests hand it to the handlers.
extern SDL_Event event;

namespace testing_support {

// The test's clock: time moves only when the test (or the game's sleep) moves it.
struct ManualClock {
    static Uint32 now;
    static Uint32 slept; // total the game asked to sleep
    static void install(Uint32 start = 1000);
    static void uninstall();
    static void advance(Uint32 ms) { now += ms; }
};

// The test's dice: rolls come from a queue; an empty queue fails the test and rolls 0.
struct ScriptedDice {
    static std::deque<int> rolls;
    static int calls;
    static void install(std::vector<int> values);
    static void uninstall();
};

// SDL with dummy video (and audio, if asked) and a 640 x 480 screen; the game's font at 28 points.
class HeadlessTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;
    bool withAudio = false; // set before SetUp runs (in the derived constructor) to open the mixer
};

// The game's state as start-up leaves it, then the field as a game start leaves it: no obstacles,
// the first difficulty, the coin parked; both characters zeroed.
void resetPlayState();

// A surface in the screen's format with white as colour key, filled white.
SDL_Surface* makeSheet(int w, int h);
// Whether this SDL run-length encodes keyed pictures: the classic library does; sdl12-compat
// takes the flag and draws them plain, which players cannot tell apart.
bool libraryEncodesRunLength();
// Paints a rectangle of a sheet opaque (a dark ink colour) or back to white.
void paintOpaque(SDL_Surface* sheet, int x, int y, int w, int h);
void paintWhite(SDL_Surface* sheet, int x, int y, int w, int h);
// The colour of one screen pixel as 0xRRGGBB.
Uint32 screenPixel(int x, int y);
// Every raw pixel of the screen, row by row.
std::vector<Uint32> screenPixels();

// An event's type: 8 bits in SDL 1.2, 32 in a browser's SDL.
using EventType = decltype(SDL_Event::type);

// Pushes events as the SDL queue would deliver them.
void pushKey(EventType type, SDLKey sym, Uint16 unicode = 0);
void pushMouse(EventType type, Uint16 x, Uint16 y, Uint8 button = SDL_BUTTON_LEFT);
// Puts one event into the tests' event record, as the main loop would, without the queue.
void setKeyEvent(EventType type, SDLKey sym, Uint16 unicode = 0);
void setMouseEvent(EventType type, Uint16 x, Uint16 y, Uint8 button = SDL_BUTTON_LEFT);

// A scratch directory holding data/ with links to every built asset; removed at destruction.
struct ScratchGameDir {
    std::string root;
    ScratchGameDir();
    ~ScratchGameDir();
    std::string data(const std::string& file) const { return root + "/data/" + file; }
    void remove(const std::string& file) const;
    void write(const std::string& file, const std::string& contents) const;
    std::string read(const std::string& file) const;
    // The names in data/ that belong to the high-score table (every asset link left out).
    std::set<std::string> tableFiles() const;
    // Runs the game's code with this directory as the working directory and its data/ as the
    // game's data folder, then returns to the ones before.
    struct Enter {
        std::string previous;
        const char* previousFolder;
        explicit Enter(const ScratchGameDir& dir);
        ~Enter();
    };
};

// The game started headless in a scratch directory whose table holds "ACE#300", on the test
// clock, with no scores left in memory from an earlier test; shut down again after the test.
class StartedGameTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;
    ScratchGameDir dir;
    ScratchGameDir::Enter inside{dir};
    MainLoopState loop{};
    bool shutDownDone = false; // set by a test that shuts the game down itself
};

// A whole file's bytes ("" if it cannot be read), and a file written whole with the given bytes.
std::string readFile(const std::string& path);
void writeFile(const std::string& path, const std::string& contents);
// Everything a pipe or file descriptor gives until its other end closes; the descriptor is closed.
std::string readToEnd(int fd);

// Holds the lock on a file from another process, as a game stopped with Ctrl-Z would: until
// released, or for holdMs if that is not negative.
class LockHolder {
  public:
    explicit LockHolder(const std::string& path, long holdMs = -1);
    ~LockHolder() { release(); }
    LockHolder(const LockHolder&) = delete;
    LockHolder& operator=(const LockHolder&) = delete;
    void release();

  private:
    pid_t holder_ = -1;
    int release_[2];
};

// The names of the asset files the game cannot start without, as its catalogue lists them.
const std::vector<std::string>& catalogueFiles();
// Those of them that are pictures.
std::vector<std::string> cataloguePictureFiles();

// The environment for a run of the real binary on SDL's dummy drivers, without a window.
inline const std::vector<std::string> kHeadlessEnv = {"SDL_VIDEODRIVER=dummy",
                                                      "SDL_AUDIODRIVER=dummy"};

struct ProcessResult {
    int exitCode; // -1 if killed by a signal
    std::string standardError;
    std::string standardOutput;
};
// Runs the real binary in dir with the given extra environment (NAME=value sets, a bare NAME
// removes); sends SIGTERM after terminateAfterMs if that is non-zero; waits at most timeoutMs.
// A runAsUid of 0 or more runs it as that user (and that user's group), as a player who is not
// root. arguments follow the program's name on its command line.
ProcessResult runGameBinary(const std::string& dir, const std::vector<std::string>& env,
                            int terminateAfterMs = 0, int timeoutMs = 20000, int runAsUid = -1,
                            const std::vector<std::string>& arguments = {});

// The binary a game started as another user runs, with dir's links to the built data led to a
// copy of that data. Root's checkout may lie where no one else may enter (a home of mode 0700, a
// clone made under umask 077), so the game and its data are copied, once for the process, into a
// directory everyone may read, which goes when the process ends.
std::string gameForOtherUsers(const std::string& dir);
// In the child about to become another user, after gameForOtherUsers: LeakSanitizer's
// suppressions from that copy too.
void leakOptionsForOtherUsers();

// Whether a test may act as root to play as another user: only as root, and never in a package
// build's tests (built with NUBELORA_TESTS_WITHOUT_ROOT), which must pass wherever they run.
bool mayActAsRoot();

// Players of the tests' own as the system's user database knows them (so the game can tell who
// may write a shared file): ann, ben and eve in the group "nubelora-share", cid outside it. Made
// on this machine the first time they are asked for, which only root may do; ready is false (and
// why says) when they cannot be.
struct TestUser {
    uid_t uid;
    gid_t gid; // the user's own group
};
struct TestUsers {
    bool ready;
    std::string why;
    gid_t group; // nubelora-share
    TestUser ann, ben, eve, cid;
};
const TestUsers& testUsers();

} // namespace testing_support
