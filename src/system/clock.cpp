// The game's clock: SDL's own unless a test has installed one, held through each pass.
#include "system/clock.h"

#include "system/platform.h"
#include "system/restart.h"

static TickSource tickSource = SDL_GetTicks;
static DelaySink delaySink = sleepMs;

// The pass's time while one is held: one record, as the main loop and a playback set it.
struct PassTime {
    bool held = false;
    Uint32 ticks = 0;
};
static PassTime passTime;

Uint32 gameTicks() {
    return passTime.held ? passTime.ticks : tickSource();
}

Uint32 clockNow() {
    return tickSource();
}

void gameDelay(Uint32 ms) {
    delaySink(ms);
}

void setClock(TickSource ticks, DelaySink delay) {
    tickSource = ticks != nullptr ? ticks : SDL_GetTicks;
    delaySink = delay != nullptr ? delay : sleepMs;
}

void holdPassTime(Uint32 ticks) {
    passTime.held = true;
    passTime.ticks = ticks;
}

void releasePassTime() {
    restart(passTime); // padding and all, as the program began
}

bool passTimeHeld(Uint32* ticks) {
    if (ticks != nullptr) {
        *ticks = passTime.ticks;
    }
    return passTime.held;
}

Uint32 unrunTime(Uint32 lastPassStart, Uint32 passStart, Uint32 framePeriodMs) {
    // Unsigned, so a tick count that wrapped between the two passes still gives the gap.
    Uint32 gap = passStart - lastPassStart;
    return gap > kLongestPassGapMs ? gap - framePeriodMs : 0;
}
