// Shows each drawn frame in the window: SDL_Flip, or a plain copy into SDL 2's window on
// sdl12-compat.
#pragma once

#include <SDL.h>

// Looks for the SDL 2 window a plain copy can show the screen surface in: there is one only on
// sdl12-compat, drawing in software, with a window of the surface's own size and pixel format.
// Called after every SDL_SetVideoMode; on the classic library it finds nothing.
void findDirectWindow(const SDL_Surface* screen);
// Whether frames go straight into SDL 2's window (what findDirectWindow found).
bool presentsDirectly();
// Shows the whole screen surface, as SDL_Flip does; -1 when the window could not show it.
int presentScreen(SDL_Surface* screen);
