// The game's sense of time: SDL's tick count and sleep, replaceable so tests drive time, and held
// still through each pass of the main loop, so everything a pass does reads one time.
#pragma once

#include <SDL.h>

using TickSource = Uint32 (*)();
using DelaySink = void (*)(Uint32 ms);

// One pass of the main loop every 33 ms: about 30 frames a second.
constexpr Uint32 kFramePeriodMs = 33;

// Milliseconds since start-up: the pass's own time while one is held, else the clock's now (from
// SDL_GetTicks unless a test installed its own clock).
Uint32 gameTicks();
// The clock's now, held or not: what pacing measures a pass's work by.
Uint32 clockNow();
// Sleeps ms milliseconds, or hands them to the test's clock.
void gameDelay(Uint32 ms);
// Installs a test clock; null for either restores SDL's own.
void setClock(TickSource ticks, DelaySink delay);

// Holds gameTicks() at ticks until let go: a pass reads one time throughout, the one the game's
// recording keeps for it (a playback holds the recorded one).
void holdPassTime(Uint32 ticks);
void releasePassTime();
// Whether a pass's time is held, and which.
bool passTimeHeld(Uint32* ticks);

// A pass that starts this long after the one before it follows time the game did not run: the
// process was stopped or the machine slept.
constexpr Uint32 kLongestPassGapMs = 500;

// The time between two passes' starts that no run timer may count: all but one frame period of a
// gap longer than kLongestPassGapMs, so the game goes on as if it had been paused; 0 otherwise.
Uint32 unrunTime(Uint32 lastPassStart, Uint32 passStart, Uint32 framePeriodMs);
