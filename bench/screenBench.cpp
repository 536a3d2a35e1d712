// One main-loop pass of each screen in its steady state, timed beside the bare SDL calls it draws.
#include <benchmark/benchmark.h>
#include <string>

#include "benchSupport.h"
#include "play/gameState.h"
#include "play/runTimer.h"
#include "screenStates.h"
#include "screens/mainMenu.h"
#include "screens/pauseScreen.h"

namespace {

using namespace bench_states;
using testing_support::pushKey;

constexpr int kPasses = 3000;    // timed pairs per screen: the 99th percentile is the 30th worst
constexpr int kWarmPasses = 300; // ten seconds of each screen before it is timed
constexpr int kBusiestLevel = 9; // pause and game over come after play at this level

void benchPlay(benchmark::State& state, int level) {
    if (!enterPlay(level)) {
        state.SkipWithError("the obstacle field never filled");
        return;
    }
    bench_support::measurePair(state, "play, 2P, level " + std::to_string(level), pass, floorPlay,
                               keepBothFlying);
}

void benchMenu(benchmark::State& state) {
    enterMenuWithDecorations();
    bench_support::measurePair(state, "menu, decorations", pass, floorMenu);
}

// The pause while its fade still blends (each pass starts it again), and once it has settled.
void benchPause(benchmark::State& state, bool settled) {
    if (!enterPlay(kBusiestLevel)) {
        state.SkipWithError("the obstacle field never filled");
        return;
    }
    pushKey(SDL_KEYDOWN, SDLK_ESCAPE);
    warm(kWarmPasses);
    if (settled) {
        bench_support::measurePair(state, "pause, settled", pass, floorSettledPause);
    } else {
        restartPauseFade(); // for the pass that checks the floor, too
        bench_support::measurePair(state, "pause, fading", pass, floorPause, restartPauseFade);
    }
}

// Two players out after some thirteen seconds, player 1 halfway through typing a name.
void benchGameOver(benchmark::State& state) {
    if (!enterPlay(kBusiestLevel)) {
        state.SkipWithError("the obstacle field never filled");
        return;
    }
    fillTable("PILOT %d", 700, 100); // low enough for both scores to enter
    gameState = STATE_GAME_OVER;
    timer1.pause();
    timer2.pause();
    pass();
    for (char letter : std::string("ALICE")) {
        pushKey(SDL_KEYDOWN, static_cast<SDLKey>(letter - 'A' + SDLK_a), letter);
    }
    warm(kWarmPasses);
    if (gameState != STATE_ENTRY_P1) {
        state.SkipWithError("player 1's name entry did not open");
        return;
    }
    bench_support::measurePair(state, "game over, 2P, name entry", pass, floorGameOver);
}

void benchHighScores(benchmark::State& state) {
    fillTable("LONGNAME%03d", 9999999, 111111); // seven full rows, the widest texts
    gameState = STATE_HIGH_SCORES;
    warm(kWarmPasses);
    bench_support::measurePair(state, "high scores, full table", pass, floorHighScores);
}

void registerScreens() {
    auto add = [](const char* name, auto function) {
        benchmark::RegisterBenchmark(name, function)
            ->UseManualTime()
            ->Iterations(kPasses)
            ->Unit(benchmark::kMicrosecond);
    };
    add("menu", benchMenu);
    for (int level : {0, 3, 6, kBusiestLevel}) {
        std::string name = "play/level:" + std::to_string(level);
        add(name.c_str(), [level](benchmark::State& state) { benchPlay(state, level); });
    }
    add("pause/fading", [](benchmark::State& state) { benchPause(state, false); });
    add("pause/settled", [](benchmark::State& state) { benchPause(state, true); });
    add("gameOver", benchGameOver);
    add("highScores", benchHighScores);
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    Session game(Display::Headless);
    if (!game.started) {
        return 1;
    }
    session = &game;
    registerScreens();
    benchmark::RunSpecifiedBenchmarks();
    bench_support::printTable();
    benchmark::Shutdown();
    return 0;
}
