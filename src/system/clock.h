// The game's sense of time: SDL's tick count and sleep, replaceable so tests drive time.
#pragma once

#include <SDL.h>

using TickSource = Uint32 (*)();
using DelaySink = void (*)(Uint32 ms);

// Milliseconds since start-up, from SDL_GetTicks unless a test installed its own clock.
Uint32 gameTicks();
// Sleeps ms milliseconds, or hands them to the test's clock.
void gameDelay(Uint32 ms);
// Installs a test clock; null for either restores SDL's own.
void setClock(TickSource ticks, DelaySink delay);

// A pass that starts this long after the one before it follows time the game did not run: the
// process was stopped or the machine slept.
constexpr Uint32 kLongestPassGapMs = 500;

// The time between two passes' starts that no run timer may count: all but one frame period of a
// gap longer than kLongestPassGapMs, so the game goes on as if it had been paused; 0 otherwise.
Uint32 unrunTime(Uint32 lastPassStart, Uint32 passStart, Uint32 framePeriodMs);
