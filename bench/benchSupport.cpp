// The call recorder wrapped around SDL's drawing calls, paired timing and the closing table.
#include "benchSupport.h"

#include <SDL_ttf.h>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <sstream>

namespace bench_support {

// Checks that a game step and its floor make the same SDL calls, then times the two side by side
// and prints the figures. The wrappers at the end log each blit, text rendering and flip to the
// list activeRecording points at, then forward it. measurePair runs checkFloor first, so the
// pointer is null again while it times. Each pair adds a row to results, so printTable has to run
// after the benchmarks.
static std::vector<SdlCall>* activeRecording = nullptr;
static std::vector<Result> results;

static void record(const SdlCall& call) {
    if (activeRecording != nullptr) {
        activeRecording->push_back(call);
    }
}

CallRecording::CallRecording() {
    // The wrappers write straight into this object's list. Recordings do not nest: a second one
    // takes the pointer over, and its end stops the recording for both.
    activeRecording = &calls_;
}

CallRecording::~CallRecording() {
    activeRecording = nullptr;
}

static std::string describe(const SdlCall& call) {
    std::ostringstream out;
    switch (call.kind) {
    case SdlCall::Blit:
        out << "blit " << call.sourceW << "x" << call.sourceH;
        if (call.clipped) {
            out << " clip " << call.clip.x << "," << call.clip.y << " " << call.clip.w << "x"
                << call.clip.h;
        }
        out << " at " << call.x << "," << call.y;
        break;
    case SdlCall::Text:
        out << "text \"" << call.text << "\"";
        break;
    case SdlCall::Flip:
        out << "flip";
        break;
    }
    return out.str();
}

static bool sameCall(const SdlCall& a, const SdlCall& b) {
    if (a.kind != b.kind || a.text != b.text) {
        return false;
    }
    // Text calls are settled by their string and flips by their kind alone; their other fields are
    // zeros.
    if (a.kind != SdlCall::Blit) {
        return true;
    }
    // Clip rectangles are compared only when both blits have one. A clipped blit never equals an
    // unclipped one, even if the clip covers the whole picture.
    bool sameClip =
        a.clipped == b.clipped && (!a.clipped || (a.clip.x == b.clip.x && a.clip.y == b.clip.y &&
                                                  a.clip.w == b.clip.w && a.clip.h == b.clip.h));
    return sameClip && a.sourceW == b.sourceW && a.sourceH == b.sourceH && a.x == b.x && a.y == b.y;
}

std::string firstDifference(const std::vector<SdlCall>& game, const std::vector<SdlCall>& floor) {
    // Only the shared length is walked, so a list that is the beginning of the other one falls
    // through to the size check.
    std::size_t common = std::min(game.size(), floor.size());
    for (std::size_t i = 0; i < common; ++i) {
        if (!sameCall(game[i], floor[i])) {
            return "call " + std::to_string(i) + ": game " + describe(game[i]) + ", floor " +
                   describe(floor[i]);
        }
    }
    if (game.size() != floor.size()) {
        return "game makes " + std::to_string(game.size()) + " calls, floor " +
               std::to_string(floor.size());
    }
    return "";
}

Spread spreadOf(std::vector<double> samples) {
    // Without samples, size() - 1 below would wrap round to a huge index.
    if (samples.empty()) {
        return Spread{0, 0};
    }
    std::sort(samples.begin(), samples.end());
    auto at = [&](double fraction) {
        // Nearest rank, without interpolation: of 10 samples the median is ceil(5) - 1 = index 4,
        // the lower of the middle two, and the 99th percentile is ceil(9.9) - 1 = index 9, the
        // largest.
        std::size_t index = static_cast<std::size_t>(std::ceil(fraction * samples.size())) - 1;
        return samples[std::min(index, samples.size() - 1)];
    };
    return Spread{at(0.5), at(0.99)};
}

using Clock = std::chrono::steady_clock;

static double microseconds(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::micro>(to - from).count();
}

std::string checkFloor(const std::function<void()>& game, const std::function<void()>& floor) {
    std::vector<SdlCall> gameCalls;
    std::vector<SdlCall> floorCalls;
    {
        CallRecording recording;
        game();
        // calls() refers to a member of the recording, so the list is copied before the scope
        // ends.
        gameCalls = recording.calls();
    }
    {
        CallRecording recording;
        floor();
        floorCalls = recording.calls();
    }
    std::string difference = firstDifference(gameCalls, floorCalls);
    return difference.empty() ? "" : "floor differs: " + difference;
}

void measurePair(benchmark::State& state, const std::string& name,
                 const std::function<void()>& game, const std::function<void()>& floor,
                 const std::function<void()>& between) {
    std::string note = checkFloor(game, floor);
    // The check has already run one game step, so between() has to follow it here as it follows
    // each timed pair.
    between();
    std::vector<double> gameTimes;
    std::vector<double> floorTimes;
    gameTimes.reserve(static_cast<std::size_t>(state.max_iterations));
    floorTimes.reserve(static_cast<std::size_t>(state.max_iterations));
    for (auto _ : state) {
        Clock::time_point start = Clock::now();
        game();
        Clock::time_point middle = Clock::now();
        floor();
        Clock::time_point end = Clock::now();
        // Storing comes after the last clock reading, so its cost falls in neither time.
        gameTimes.push_back(microseconds(start, middle));
        floorTimes.push_back(microseconds(middle, end));
        // The library takes seconds, and gets the game's share only; the benchmark must be
        // registered with UseManualTime for this to count.
        state.SetIterationTime(gameTimes.back() / 1e6);
        between();
    }
    Result result{name, spreadOf(gameTimes), spreadOf(floorTimes), note};
    state.counters["game_p50_us"] = result.game.median;
    state.counters["game_p99_us"] = result.game.p99;
    state.counters["floor_p50_us"] = result.floor.median;
    state.counters["floor_p99_us"] = result.floor.p99;
    state.counters["ratio"] = result.game.median / result.floor.median;
    if (!note.empty()) {
        state.SetLabel(note);
    }
    results.push_back(result);
}

// The unit only labels the columns; the figures stay in microseconds.
void printTable(const char* unit) {
    std::printf("\n%-26s %12s %12s %12s %12s %8s %8s\n", "step", "game p50", "game p99",
                "floor p50", "floor p99", "ratio", "p99 rt");
    std::printf("%-26s %12s %12s %12s %12s %8s %8s\n", "", unit, unit, unit, unit, "p50", "");
    for (const Result& r : results) {
        std::printf("%-26s %12.2f %12.2f %12.2f %12.2f %8.2f %8.2f\n", r.name.c_str(),
                    r.game.median, r.game.p99, r.floor.median, r.floor.p99,
                    r.game.median / r.floor.median, r.game.p99 / r.floor.p99);
        if (!r.note.empty()) {
            std::printf("    %s\n", r.note.c_str());
        }
    }
    std::fflush(stdout);
}

} // namespace bench_support

// The link wraps these three, so every drawing call of the game and of a floor is seen here.
extern "C" {
// Under the linker's --wrap option, calls to SDL_UpperBlit go to the __wrap_ name, and the __real_
// name reaches the library's own function. C linkage keeps the names unmangled, so they match.
int __real_SDL_UpperBlit(SDL_Surface* src, SDL_Rect* srcRect, SDL_Surface* dst, SDL_Rect* dstRect);
SDL_Surface* __real_TTF_RenderText_Solid(TTF_Font* font, const char* text, SDL_Color fg);
int __real_SDL_Flip(SDL_Surface* screen);

int __wrap_SDL_UpperBlit(SDL_Surface* src, SDL_Rect* srcRect, SDL_Surface* dst, SDL_Rect* dstRect) {
    using bench_support::SdlCall;
    if (bench_support::activeRecording != nullptr && src != nullptr) {
        // Logged before the real blit because SDL 1.2 writes the clipped rectangle back into
        // dstRect: a picture asked for at x = -5 would otherwise be recorded at 0. A null dstRect
        // means the top left corner.
        SdlCall call{SdlCall::Blit,
                     src->w,
                     src->h,
                     srcRect != nullptr,
                     SDL_Rect{0, 0, 0, 0},
                     dstRect != nullptr ? dstRect->x : 0,
                     dstRect != nullptr ? dstRect->y : 0,
                     ""};
        if (srcRect != nullptr) {
            call.clip = *srcRect;
        }
        bench_support::record(call);
    }
    return __real_SDL_UpperBlit(src, srcRect, dst, dstRect);
}

// A text rendering, Latin-1 or UTF-8 alike, as the recorder counts it.
static void recordText(const char* text) {
    using bench_support::SdlCall;
    if (bench_support::activeRecording != nullptr) {
        // A std::string must not be built from a null pointer, so null text is logged as empty.
        bench_support::record(SdlCall{SdlCall::Text, 0, 0, false, SDL_Rect{0, 0, 0, 0}, 0, 0,
                                      text != nullptr ? text : ""});
    }
}

SDL_Surface* __wrap_TTF_RenderText_Solid(TTF_Font* font, const char* text, SDL_Color fg) {
    recordText(text);
    return __real_TTF_RenderText_Solid(font, text, fg);
}

SDL_Surface* __real_TTF_RenderUTF8_Solid(TTF_Font* font, const char* text, SDL_Color fg);
// Names from the table are drawn as UTF-8: the same kind of call for the recorder.
SDL_Surface* __wrap_TTF_RenderUTF8_Solid(TTF_Font* font, const char* text, SDL_Color fg) {
    recordText(text);
    return __real_TTF_RenderUTF8_Solid(font, text, fg);
}

int __wrap_SDL_Flip(SDL_Surface* screen) {
    using bench_support::SdlCall;
    // The screen is not noted; a flip counts by its place in the order.
    if (bench_support::activeRecording != nullptr) {
        bench_support::record(SdlCall{SdlCall::Flip, 0, 0, false, SDL_Rect{0, 0, 0, 0}, 0, 0, ""});
    }
    return __real_SDL_Flip(screen);
}
}
