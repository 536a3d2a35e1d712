// The game's clock: SDL's own unless a test has installed one.
#include "system/clock.h"

#include "system/platform.h"

static TickSource tickSource = SDL_GetTicks;
static DelaySink delaySink = sleepMs;

Uint32 gameTicks() {
    return tickSource();
}

void gameDelay(Uint32 ms) {
    delaySink(ms);
}

void setClock(TickSource ticks, DelaySink delay) {
    tickSource = ticks != nullptr ? ticks : SDL_GetTicks;
    delaySink = delay != nullptr ? delay : sleepMs;
}

Uint32 unrunTime(Uint32 lastPassStart, Uint32 passStart, Uint32 framePeriodMs) {
    // Unsigned, so a tick count that wrapped between the two passes still gives the gap.
    Uint32 gap = passStart - lastPassStart;
    return gap > kLongestPassGapMs ? gap - framePeriodMs : 0;
}
