// What verifying a recorded game costs, per minute of play, on one core: a long game is flown by
// a pilot that looks ahead through the game's own play code (to the ramp's far levels, where
// the field is fullest), recorded, and then read and played back as nubelora-verify does. The
// goal: a ten-minute game verified in under 100 ms.
#include <SDL.h>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "play/coin.h"
#include "play/newGame.h"
#include "play/obstacles.h"
#include "play/playback.h"
#include "play/player.h"
#include "play/playerSlots.h"
#include "play/randomNumbers.h"
#include "play/recorder.h"
#include "play/runTimer.h"
#include "play/sprite.h"
#include "system/clock.h"
#include "system/dataFolder.h"
#include "system/window.h"

namespace {

constexpr std::uint32_t kPassesPerMinute = 60 * 1000 / kFramePeriodMs;
constexpr std::uint32_t kLongGamePasses = 10 * kPassesPerMinute; // ten minutes
constexpr double kGoalMsForTenMinutes = 100;
// Passes each choice is held while a way is tried: a first, then the best of the others in turn.
constexpr int kHolds[] = {5, 12};
constexpr int kDepth = 2;
constexpr std::uint32_t kStart = 5000;

// Everything a pass of play changes, to try a choice and take it back.
struct PlayState {
    Characters characters;
    RunTimers timers;
    HitTimes hitTimes;
    ObstacleField field;
    LiveSprites live;
    Sprite coin;
    DiceState dice;
};
PlayState keep() {
    return PlayState{::characters, runTimers, ::hitTimes, obstacleField,
                     liveSprites,  ::coin,    ::dice};
}
void restore(const PlayState& state) {
    ::characters = state.characters;
    runTimers = state.timers;
    ::hitTimes = state.hitTimes;
    obstacleField = state.field;
    liveSprites = state.live;
    ::coin = state.coin;
    ::dice = state.dice;
}

const std::uint32_t kChoices[] = {
    0, kHeldUp, kHeldDown, kHeldLeft, kHeldRight, kHeldUp | kHeldLeft, kHeldDown | kHeldLeft};

// Plays so many passes of a choice on from where the playback stands.
void tryChoice(Playback& playback, std::uint32_t choice, int passes) {
    std::vector<PassInput>& recorded = playback.recording.passes;
    for (int i = 0; i < passes; ++i) {
        recorded.push_back(PassInput{playback.lastTicks + kFramePeriodMs, choice});
        if (!playBackPass(playback)) {
            return;
        }
    }
}

// The playback's place and the play state, to try choices from and come back to.
struct Place {
    PlayState state;
    std::size_t next;
    Uint32 lastTicks;
    PlaybackResult result;
};
Place here(const Playback& playback) {
    return Place{keep(), playback.next, playback.lastTicks, playback.result};
}
void goBack(Playback& playback, const Place& place) {
    restore(place.state);
    playback.recording.passes.resize(place.next);
    playback.next = place.next;
    playback.lastTicks = place.lastTicks;
    playback.ended = false;
    playback.result = place.result;
}

// How choices held in turn end at best: hearts lost first, then how far right the character is
// (nearer the left edge leaves more time to see what comes). Each later choice is the best of all.
long long cost(Playback& playback, std::uint32_t choice, const int* holds, int depth, int hearts) {
    const Place before = here(playback);
    tryChoice(playback, choice, holds[0]);
    long long best = -1;
    if (depth == 1) {
        long long lost = hearts - player1.hearts + (player1.falling ? 1 : 0);
        best = lost * 100000 + player1.box.x;
    } else {
        for (std::uint32_t next : kChoices) {
            long long c = cost(playback, next, holds + 1, depth - 1, hearts);
            best = best < 0 || c < best ? c : best;
        }
    }
    goBack(playback, before);
    return best;
}

// A one-player game flown for as long as asked, then flown into the obstacles until it ends.
std::vector<std::uint8_t> flyLongGame(std::uint32_t passes) {
    Recording game;
    game.header.gameVersion = thisGameVersion();
    game.header.players = 1;
    game.header.seed = 20270105;
    game.header.startTicks = kStart;
    Playback playback;
    if (!beginPlayback(playback, game)) {
        return {};
    }
    std::uint32_t held = 0;
    while (!playback.ended && playback.next < 4 * passes) {
        bool dodging = playback.next < passes;
        long long best = 0;
        std::uint32_t chosen = held;
        for (std::uint32_t choice : kChoices) {
            long long c = cost(playback, choice, kHolds, dodging ? kDepth : 1, player1.hearts);
            bool better = dodging ? c < best : c > best;
            if (choice == kChoices[0] || better || (c == best && choice == held)) {
                best = c;
                chosen = choice;
            }
        }
        held = chosen;
        playback.recording.passes.push_back(PassInput{playback.lastTicks + kFramePeriodMs, chosen});
        playBackPass(playback);
    }
    return playback.result.ok ? writeRecording(playback.recording) : std::vector<std::uint8_t>{};
}

std::vector<std::uint8_t> longGame;

void verifyLongGame(benchmark::State& state) {
    PlaybackResult result;
    for (auto _ : state) {
        result = playRecording(longGame.data(), longGame.size());
        benchmark::DoNotOptimize(result);
    }
    if (!result.ok) {
        state.SkipWithError(result.message.c_str());
        return;
    }
    double minutes = result.durationMs / 60000.0;
    state.counters["minutes"] = minutes;
    state.counters["passes"] = result.passes;
    state.counters["bytes"] = static_cast<double>(longGame.size());
    state.counters["score"] = result.scores[0];
}

bool startHeadless() {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    dataFolder = NUBELORA_DATA_DIR;
    if (SDL_Init(SDL_INIT_VIDEO) == -1) {
        return false;
    }
    screen = SDL_SetVideoMode(kScreenWidth, kScreenHeight, kScreenDepth, SDL_SWSURFACE);
    return screen != nullptr && loadPlayPictures();
}

// The figure the goal is held to: the median of a few runs of the whole verification. Whether it
// was met.
bool reportGoal() {
    std::vector<double> ms;
    PlaybackResult result;
    for (int run = 0; run < 15; ++run) {
        auto began = std::chrono::steady_clock::now();
        result = playRecording(longGame.data(), longGame.size());
        ms.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - began)
                .count());
    }
    std::sort(ms.begin(), ms.end());
    double minutes = result.durationMs / 60000.0;
    double perMinute = ms[ms.size() / 2] / minutes;
    std::printf("verify: a %.1f-minute game (%u passes, %zu bytes, score %d, speed level %d): "
                "%.2f ms, %.2f ms a minute of play; ten minutes: %.1f ms (goal %.0f ms) %s\n",
                minutes, result.passes, longGame.size(), result.scores[0], speedLevel,
                ms[ms.size() / 2], perMinute, perMinute * 10, kGoalMsForTenMinutes,
                perMinute * 10 < kGoalMsForTenMinutes ? "met" : "NOT met");
    return perMinute * 10 < kGoalMsForTenMinutes;
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (!startHeadless()) {
        std::fprintf(stderr, "verifyBench: cannot load the pictures: %s\n", SDL_GetError());
        return 1;
    }
    longGame = flyLongGame(kLongGamePasses);
    if (longGame.empty()) {
        std::fprintf(stderr, "verifyBench: the pilot's game never ended\n");
        return 1;
    }
    // Kept beside the benchmark, for timing nubelora-verify itself on it, start-up and all.
    const std::string kept = std::string(argv[0]) + "-long-game.nblr";
    std::ofstream(kept, std::ios::binary)
        .write(reinterpret_cast<const char*>(longGame.data()),
               static_cast<std::streamsize>(longGame.size()));
    benchmark::RegisterBenchmark("verify a long game", verifyLongGame)
        ->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();
    return reportGoal() ? 0 : 1;
}
