// Paced frames in a real X window: each frame's work beside its floor's, CPU use and peak memory.
//
// The game runs its own main-loop pass on the real clock, sleep included, at 30 frames a second;
// every game frame is followed by a floor frame, paced the same way, that makes the same SDL calls
// straight. A frame's work is everything up to its sleep. CPU use is the process's user + system
// time over the wall time of the frames it fell in, so a game frame's share holds the sound thread
// and everything else the process does while that frame is on.
#include <SDL.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <sys/resource.h>
#include <vector>

#include "benchSupport.h"
#include "screenStates.h"
#include "system/clock.h"

namespace {

using namespace bench_states;
using testing_support::ManualClock;
using Clock = std::chrono::steady_clock;

constexpr double kDefaultSeconds = 20.0; // of game frames per screen, as many of floor frames
constexpr int kPlayLevel = 6;
constexpr double kMicrosPerSecond = 1e6;
constexpr double kPercent = 100.0;

// --- The real clock, carried on from where the warm-up's test clock stood. ---

Uint32 tickOffset = 0;
bool sleptThisFrame = false;
Clock::time_point sleepBegan;

Uint32 pacedTicks() {
    return SDL_GetTicks() + tickOffset;
}

// The game's own sleep, noting when it began: the frame's work ends there.
void pacedDelay(Uint32 ms) {
    sleepBegan = Clock::now();
    sleptThisFrame = true;
    SDL_Delay(ms);
}

// Carrying the tick count on keeps every run timer and immunity running forward.
void useRealClock() {
    tickOffset = ManualClock::now - SDL_GetTicks();
    setClock(pacedTicks, pacedDelay);
}

void useTestClock() {
    ManualClock::install(pacedTicks());
}

// --- One paced frame of the game or of its floor. ---

double secondsBetween(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double>(to - from).count();
}

double processCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / kMicrosPerSecond;
    };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// The real pass: events, drawing, flip and the sleep out of the frame; the work is what comes
// before the sleep (all of it when the frame overran).
double gameFrame() {
    sleptThisFrame = false;
    Clock::time_point start = Clock::now();
    pass();
    Clock::time_point workEnd = sleptThisFrame ? sleepBegan : Clock::now();
    return secondsBetween(start, workEnd) * kMicrosPerSecond;
}

// The floor's frame is paced as the main loop paces its own, and polls the queue as it does.
double floorFrame(const std::function<void()>& floor) {
    Uint32 frameStart = gameTicks();
    Clock::time_point start = Clock::now();
    SDL_Event ignored;
    while (SDL_PollEvent(&ignored) != 0) {
    }
    floor();
    Clock::time_point workEnd = Clock::now();
    Uint32 spent = gameTicks() - frameStart;
    if (spent < kFramePeriodMs) {
        SDL_Delay(kFramePeriodMs - spent);
    }
    return secondsBetween(start, workEnd) * kMicrosPerSecond;
}

// The frames of one kind in a stretch: each one's work, and the CPU and wall time they took.
struct Frames {
    std::vector<double> work;
    double cpuSeconds = 0;
    double wallSeconds = 0;
    double cpuPercent() const { return wallSeconds > 0 ? kPercent * cpuSeconds / wallSeconds : 0; }
};

void timeFrame(Frames& frames, const std::function<double()>& frame) {
    double cpuBefore = processCpuSeconds();
    Clock::time_point wallBefore = Clock::now();
    frames.work.push_back(frame());
    frames.cpuSeconds += processCpuSeconds() - cpuBefore;
    frames.wallSeconds += secondsBetween(wallBefore, Clock::now());
}

struct Stretch {
    std::string key;
    std::string name;
    Frames game;
    Frames floor;
    std::string note; // a floor that does not make its screen's calls says so here
};

// Game and floor frames take turns until the game frames have filled the stretch; between()
// runs untimed after each game frame.
Stretch runStretch(const std::string& key, const std::string& name, double seconds,
                   const std::function<void()>& floor, const std::function<void()>& between) {
    Stretch stretch{key, name, {}, {}, bench_support::checkFloor(pass, floor)};
    between();
    useRealClock();
    while (stretch.game.wallSeconds < seconds) {
        timeFrame(stretch.game, gameFrame);
        between();
        timeFrame(stretch.floor, [&floor] { return floorFrame(floor); });
    }
    useTestClock();
    return stretch;
}

// --- The report: a table for people, and the same figures as JSON for the side-by-side script. ---

long peakRssKib() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

void printStretches(const std::vector<Stretch>& stretches, double seconds) {
    const char* display = std::getenv("DISPLAY");
    std::printf("paced frames on display %s, %d ms a frame, %.0f s of game frames per screen, "
                "each followed by a floor frame\n",
                display != nullptr ? display : "?", static_cast<int>(kFramePeriodMs), seconds);
    std::printf("%-20s %7s %10s %10s %10s %10s %7s %7s %9s %9s\n", "screen", "frames", "work p50",
                "work p99", "floor p50", "floor p99", "ratio", "p99 rt", "CPU game", "CPU floor");
    std::printf("%-20s %7s %10s %10s %10s %10s %7s %7s %9s %9s\n", "", "", "us", "us", "us", "us",
                "p50", "", "% core", "% core");
    for (const Stretch& s : stretches) {
        bench_support::Spread game = bench_support::spreadOf(s.game.work);
        bench_support::Spread floor = bench_support::spreadOf(s.floor.work);
        std::printf("%-20s %7zu %10.0f %10.0f %10.0f %10.0f %7.2f %7.2f %9.1f %9.1f\n",
                    s.name.c_str(), s.game.work.size(), game.median, game.p99, floor.median,
                    floor.p99, game.median / floor.median, game.p99 / floor.p99,
                    s.game.cpuPercent(), s.floor.cpuPercent());
        if (!s.note.empty()) {
            std::printf("    %s\n", s.note.c_str());
        }
    }
    std::printf("peak RSS of this process %.1f MiB\n", static_cast<double>(peakRssKib()) / 1024.0);
    std::fflush(stdout);
}

bool writeJson(const std::vector<Stretch>& stretches, const char* path) {
    std::FILE* out = std::fopen(path, "w");
    if (out == nullptr) {
        return false;
    }
    std::fprintf(out, "{\n");
    for (const Stretch& s : stretches) {
        bench_support::Spread game = bench_support::spreadOf(s.game.work);
        bench_support::Spread floor = bench_support::spreadOf(s.floor.work);
        std::fprintf(out,
                     "  \"%s\": {\"frames\": %zu, \"work_p50_us\": %.1f, \"work_p99_us\": %.1f, "
                     "\"floor_p50_us\": %.1f, \"floor_p99_us\": %.1f, \"cpu_percent\": %.2f, "
                     "\"floor_cpu_percent\": %.2f, \"floor_differs\": %s},\n",
                     s.key.c_str(), s.game.work.size(), game.median, game.p99, floor.median,
                     floor.p99, s.game.cpuPercent(), s.floor.cpuPercent(),
                     s.note.empty() ? "false" : "true");
    }
    std::fprintf(out, "  \"peak_rss_kib\": %ld\n}\n", peakRssKib());
    return std::fclose(out) == 0;
}

struct Options {
    double seconds = kDefaultSeconds;
    const char* jsonPath = nullptr;
};

bool parseOptions(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        bool hasValue = i + 1 < argc;
        if (std::strcmp(argv[i], "--seconds") == 0 && hasValue) {
            options.seconds = std::atof(argv[++i]);
        } else if (std::strcmp(argv[i], "--json") == 0 && hasValue) {
            options.jsonPath = argv[++i];
        } else {
            std::fprintf(stderr, "usage: %s [--seconds S] [--json PATH]  (DISPLAY must be set)\n",
                         argv[0]);
            return false;
        }
    }
    return options.seconds > 0;
}

} // namespace

int main(int argc, char** argv) {
    Options options;
    if (!parseOptions(argc, argv, options)) {
        return 2;
    }
    if (std::getenv("DISPLAY") == nullptr) {
        std::fprintf(stderr, "pacedFrame: DISPLAY is not set; it draws in a real X window\n");
        return 2;
    }
    Session game(Display::Window);
    if (!game.started) {
        return 1;
    }
    session = &game;
    std::vector<Stretch> stretches;
    enterMenuWithDecorations();
    stretches.push_back(runStretch("menu", "menu, decorations", options.seconds, floorMenu, [] {}));
    if (!enterPlay(kPlayLevel)) {
        std::fprintf(stderr, "pacedFrame: the obstacle field never filled\n");
        return 1;
    }
    stretches.push_back(runStretch("play", "play, 2P, level " + std::to_string(kPlayLevel),
                                   options.seconds, floorPlay, keepBothFlying));
    printStretches(stretches, options.seconds);
    if (options.jsonPath != nullptr && !writeJson(stretches, options.jsonPath)) {
        std::fprintf(stderr, "pacedFrame: cannot write %s\n", options.jsonPath);
        return 1;
    }
    return 0;
}
