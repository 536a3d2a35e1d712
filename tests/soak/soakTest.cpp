// Thousands of frames through every screen on the test clock: memory stays flat, nothing leaks.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <unistd.h>

#include "app/mainLoop.h"
#include "play/gameState.h"
#include "play/player.h"
#include "play/randomNumbers.h"
#include "scores/highScoreTable.h"
#include "screens/mainMenu.h"
#include "screens/watchScreen.h"
#include "testSupport.h"

#if defined(__SANITIZE_ADDRESS__)
#define NUBELORA_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define NUBELORA_ASAN 1
#endif
#endif

using testing_support::ManualClock;
using testing_support::pushKey;
using testing_support::pushMouse;
using testing_support::ScratchGameDir;

namespace {

constexpr unsigned kSeed = 4242;
// Where a player's pointer goes: START, then 2P.
constexpr Uint16 kStartX = 320, kStartY = 215;
constexpr Uint16 kTwoPlayerX = 480, kTwoPlayerY = 320;
// How long a player lingers on each screen, in frames.
constexpr int kMenuFrames = 90;
constexpr int kModeChoiceFrames = 10;
constexpr int kPauseAfterFrames = 150;
constexpr int kPauseFrames = 45;
constexpr int kSteerPeriod = 20; // both characters turn up or down this often
constexpr int kLetterFrames = 4;
constexpr int kTableFrames = 60;
constexpr int kWatchFrames = 30; // then four times as fast
const char* const kName = "SOAK";

Uint16 unicodeOf(char c) {
    return static_cast<Uint16>(c);
}

SDLKey keyOf(char c) {
    return static_cast<SDLKey>(c - 'A' + SDLK_a);
}

void clickAt(Uint16 x, Uint16 y) {
    pushMouse(SDL_MOUSEMOTION, x, y);
    pushMouse(SDL_MOUSEBUTTONDOWN, x, y);
    pushMouse(SDL_MOUSEBUTTONUP, x, y);
}

// A player that goes round every screen: the menu with its decorations, a two-player game with a
// pause, the name entry of the game-over screen, the high-score table, the game watched from it,
// and back to the menu.
class ScriptedPlayer {
  public:
    explicit ScriptedPlayer(int playFrameLimit) : playFrameLimit_(playFrameLimit) {}

    // Pushes what the player does before the next pass; counts each screen's visits.
    void beforePass() {
        if (gameState != lastState_) {
            ++visits_[gameState];
            lastState_ = gameState;
            inState_ = 0;
        }
        ++inState_;
        ++frames_;
        switch (gameState) {
        case STATE_MENU:
            onMenu();
            break;
        case STATE_PLAY:
            onPlay();
            break;
        case STATE_PAUSE:
            if (inState_ == kPauseFrames) {
                pushKey(SDL_KEYDOWN, SDLK_ESCAPE);
            }
            break;
        case STATE_ENTRY_P1:
        case STATE_ENTRY_P2:
            onNameEntry();
            break;
        case STATE_HIGH_SCORES:
            onTable();
            break;
        case STATE_WATCH:
            if (inState_ == kWatchFrames) {
                pushKey(SDL_KEYDOWN, SDLK_f, 'f');
            }
            if (watchState.over) {
                pushKey(SDL_KEYDOWN, SDLK_RETURN, '\r');
            }
            break;
        default:
            break;
        }
    }

    int cycles() const { return cycles_; }
    int frames() const { return frames_; }
    int visits(GameState state) const {
        auto found = visits_.find(state);
        return found == visits_.end() ? 0 : found->second;
    }

  private:
    // The game just entered is watched first, fast, to its end; back on the table, where its
    // row stays picked, Esc leaves.
    void onTable() {
        if (inState_ != kTableFrames) {
            return;
        }
        if (!watched_) {
            watched_ = true;
            pushKey(SDL_KEYDOWN, SDLK_DOWN);
            pushKey(SDL_KEYDOWN, SDLK_RETURN, '\r');
        } else {
            ++cycles_;
            pushKey(SDL_KEYDOWN, SDLK_ESCAPE);
        }
    }

    void onMenu() {
        watched_ = false;
        if (decorationsOn == 0 && inState_ == 1) {
            pushKey(SDL_KEYDOWN, SDLK_d); // kept on for the rest of the run
        }
        if (inState_ == kMenuFrames) {
            clickAt(kStartX, kStartY);
        }
        if (inState_ == kMenuFrames + kModeChoiceFrames) {
            clickAt(kTwoPlayerX, kTwoPlayerY);
        }
        playFrames_ = 0;
        paused_ = false;
    }

    void onPlay() {
        ++playFrames_;
        if (!paused_ && playFrames_ == kPauseAfterFrames) {
            paused_ = true;
            pushKey(SDL_KEYDOWN, SDLK_ESCAPE);
            return;
        }
        if (playFrames_ % kSteerPeriod == 0) {
            steer((playFrames_ / kSteerPeriod) % 2 == 0);
        }
        if (playFrames_ >= playFrameLimit_) {
            // The players run out of hearts at once: both drop below the window and the game ends.
            for (Player* character : {&player1, &player2}) {
                character->hearts = 0;
                character->box.y = kScreenHeight + 1;
            }
        }
    }

    // Player 1 and player 2 fly opposite ways, so they meet, part and are pushed now and then.
    void steer(bool upwards) {
        pushKey(SDL_KEYUP, upwards ? SDLK_DOWN : SDLK_UP);
        pushKey(SDL_KEYDOWN, upwards ? SDLK_UP : SDLK_DOWN);
        pushKey(SDL_KEYUP, upwards ? SDLK_w : SDLK_s);
        pushKey(SDL_KEYDOWN, upwards ? SDLK_s : SDLK_w);
    }

    void onNameEntry() {
        int letter = inState_ / kLetterFrames - 1;
        if (inState_ % kLetterFrames != 0 || letter < 0) {
            return;
        }
        if (letter < static_cast<int>(std::string(kName).size())) {
            char c = kName[letter];
            pushKey(SDL_KEYDOWN, keyOf(c), unicodeOf(c));
        } else if (letter == static_cast<int>(std::string(kName).size())) {
            pushKey(SDL_KEYDOWN, SDLK_RETURN, '\r');
        }
    }

    int playFrameLimit_;
    GameState lastState_ = -1;
    int inState_ = 0;
    int playFrames_ = 0;
    bool paused_ = false;
    bool watched_ = false;
    int cycles_ = 0;
    int frames_ = 0;
    std::map<GameState, int> visits_;
};

long residentBytes() {
    long pages = 0;
    long resident = 0;
    FILE* statm = std::fopen("/proc/self/statm", "r");
    if (statm != nullptr) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) {
            resident = 0;
        }
        std::fclose(statm);
    }
    return resident * sysconf(_SC_PAGESIZE);
}

class Soak : public ::testing::Test {
  protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        ManualClock::install();
        highScores.clear();
        // Every game is dealt the same seed: the run's rounds, and so its memory, are the same
        // each time it runs.
        setSeedSource([] { return static_cast<std::uint32_t>(kSeed); });
        ASSERT_TRUE(startUp(loop));
        std::srand(kSeed); // after start-up, which seeds from the time of day
    }
    void TearDown() override {
        shutDown(loop);
        setSeedSource(nullptr);
        ManualClock::uninstall();
        highScores.clear();
    }

    // Runs the frames and keeps in highest the largest resident size seen after any of them.
    void run(ScriptedPlayer& player, int frames, long& highest) {
        for (int frame = 0; frame < frames; ++frame) {
            player.beforePass();
            ASSERT_EQ(runMainLoopPass(loop), PassResult::Continue) << "at frame " << frame;
            highest = std::max(highest, residentBytes());
        }
    }

    void expectEveryScreen(const ScriptedPlayer& player, int times) {
        for (GameState state : {STATE_MENU, STATE_PLAY, STATE_PAUSE, STATE_ENTRY_P1,
                                STATE_HIGH_SCORES, STATE_WATCH}) {
            EXPECT_GE(player.visits(state), times) << "screen " << state;
        }
    }

    ScratchGameDir dir;
    ScratchGameDir::Enter inside{dir};
    MainLoopState loop{};
};

// Some eleven minutes of game time. Warm-up covers two full rounds, which fill the table, the
// font's glyph cache and the allocator's free lists; after that resident memory does not grow.
// Large pictures go back to the system when freed, so the resident size rises and falls with the
// screen (a faded character's sheet is held decoded, for one): the test compares the highest size
// after warm-up with the highest during it, both read after every frame. Two pages of slack: a
// later game that keeps more obstacles in flight than any before it may take one more heap page
// for the longer list; a leak of a byte a frame would still show twice over.
TEST_F(Soak, TwentyThousandFramesThroughEveryScreenKeepResidentMemoryFlat) {
    constexpr int kFrames = 20000;
    constexpr int kWarmUpFrames = 4000;
    constexpr int kPlayFrameLimit = 1500;
    // The mixer's thread decodes the music in wall-clock time, which this run outpaces fiftyfold;
    // left running, it first touches a few pages of its own at a frame nobody can foresee. Held
    // still, it leaves every page to the game's own frames, so growth can be asked to be zero. The
    // game still starts, stops and queries every sound as it would.
    SDL_PauseAudio(1);
    ScriptedPlayer player(kPlayFrameLimit);
    long warm = 0;
    run(player, kWarmUpFrames, warm);
    ASSERT_GE(player.cycles(), 2) << "warm-up should go round every screen twice";
    long highest = 0;
    run(player, kFrames - kWarmUpFrames, highest);
    if (HasFatalFailure()) {
        return;
    }
    expectEveryScreen(player, 5); // each round now watches its game too
    std::printf("soak: %d rounds in %d frames; resident at most %ld KiB during warm-up, at most "
                "%ld KiB after\n",
                player.cycles(), kFrames, warm / 1024, highest / 1024);
#ifdef NUBELORA_ASAN
    // The sanitizer holds freed memory back in quarantine, so resident size tells nothing here;
    // this run is for the leak check at exit.
    (void)highest;
#else
    constexpr long kSlackBytes = 2 * 4096;
    EXPECT_LE(highest, warm + kSlackBytes)
        << "resident memory grew by " << (highest - warm) / 1024 << " KiB after warm-up";
#endif
}

// One short round of every screen, for the memory checker, where every frame is slow.
TEST_F(Soak, OneShortRoundThroughEveryScreenRunsClean) {
    constexpr int kPlayFrameLimit = 200;
    constexpr int kFrameLimit = 1000;
    ScriptedPlayer player(kPlayFrameLimit);
    for (int frame = 0; frame < kFrameLimit && player.cycles() < 1; ++frame) {
        player.beforePass();
        ASSERT_EQ(runMainLoopPass(loop), PassResult::Continue) << "at frame " << frame;
    }
    EXPECT_EQ(player.cycles(), 1);
    std::printf("short round: %d frames\n", player.frames());
    expectEveryScreen(player, 1);
}

} // namespace
