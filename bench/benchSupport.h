// What the benchmarks share: a recorder of SDL calls, paired timing of step and floor, a table.
#pragma once

#include <SDL.h>
#include <benchmark/benchmark.h>
#include <functional>
#include <string>
#include <vector>

namespace bench_support {

// One drawing call as the recorder saw it: a blit, a text rendering or a flip.
struct SdlCall {
    enum Kind { Blit, Text, Flip } kind;
    int sourceW;
    int sourceH;
    bool clipped;
    SDL_Rect clip;
    int x;
    int y;
    std::string text;
};

// Records the drawing calls made while it lives (the recorder wraps SDL_UpperBlit,
// TTF_RenderText_Solid and SDL_Flip at link time). A picture the game draws by its own noted runs
// (the skies; on sdl12-compat every keyed picture) makes no SDL call, in the game's frames and the
// floor's alike.
class CallRecording {
  public:
    CallRecording();
    ~CallRecording();
    CallRecording(const CallRecording&) = delete;
    CallRecording& operator=(const CallRecording&) = delete;
    const std::vector<SdlCall>& calls() const { return calls_; }

  private:
    std::vector<SdlCall> calls_;
};

// Empty when both lists make the same calls in the same order; else where they first part.
std::string firstDifference(const std::vector<SdlCall>& game, const std::vector<SdlCall>& floor);

// The middle and the 99th percentile of a list of durations, in microseconds.
struct Spread {
    double median;
    double p99;
};
Spread spreadOf(std::vector<double> samples);

// Records one game step and one floor right after it, which draws the same state: empty when both
// make the same calls, else a note saying where they part.
std::string checkFloor(const std::function<void()>& game, const std::function<void()>& floor);

// One line of the closing table.
struct Result {
    std::string name;
    Spread game;
    Spread floor;
    std::string note; // a floor that does not make its screen's calls says so here
};

// Times the game's step and its floor one after the other in every iteration, so both see the
// same machine at the same moment; between() runs untimed after each pair. The floor's calls are
// first checked against the game's. Reports counters and keeps a line for the table.
void measurePair(
    benchmark::State& state, const std::string& name, const std::function<void()>& game,
    const std::function<void()>& floor, const std::function<void()>& between = [] {});

// The table of every pair measured so far: median and 99th percentile of each, and their ratios.
void printTable(const char* unit = "us");

} // namespace bench_support
