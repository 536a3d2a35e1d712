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
