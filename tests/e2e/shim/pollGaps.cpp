// Preloaded into the real game by the end-to-end tests: stands in front of SDL_PollEvent, which
// the game calls at least once every frame, and writes down each gap between two calls longer
// than a frame could be without any waiting, so a test can see whether the window ever froze.
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <dlfcn.h>

namespace {

// Shorter gaps are frames at work; a gap between two calls of one frame's drain is near zero.
constexpr long long kNotedGapMs = 10;

long long monotonicMs() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

} // namespace

// One line per gap: the time the gap ended and its length, both in ms of CLOCK_MONOTONIC.
extern "C" int SDL_PollEvent(void* event) {
    using Poll = int (*)(void*);
    static Poll real = reinterpret_cast<Poll>(dlsym(RTLD_NEXT, "SDL_PollEvent"));
    static FILE* log = std::getenv("NUBELORA_POLL_GAPS_LOG") != nullptr
                           ? std::fopen(std::getenv("NUBELORA_POLL_GAPS_LOG"), "a")
                           : nullptr;
    static long long last = 0;
    long long now = monotonicMs();
    if (log != nullptr && last != 0 && now - last >= kNotedGapMs) {
        std::fprintf(log, "%lld %lld\n", now, now - last);
        std::fflush(log);
    }
    int result = real(event);
    last = monotonicMs();
    return result;
}
