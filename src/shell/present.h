// Shows each drawn frame in the window: SDL_Flip, or a plain copy into SDL 2's window on
// sdl12-compat.
#pragma once

#include <SDL.h>

// The head of SDL 2's SDL_Surface, as SDL 2's stable ABI lays it out: SDL 1.2's own SDL_Surface
// has a 16-bit pitch and cannot stand in for it. The window's surface is read through it.
struct Sdl2Surface {
    Uint32 flags;
    void* format;
    int w, h;
    int pitch;
    void* pixels;
};

// Looks for the SDL 2 window a plain copy can show the screen surface in: there is one only on
// sdl12-compat, drawing in software, with a window of the surface's own size and pixel format.
// Called after every SDL_SetVideoMode; on the classic library it finds nothing.
void findDirectWindow(const SDL_Surface* screen);
// Whether frames go straight into SDL 2's window (what findDirectWindow found).
bool presentsDirectly();
// Shows the whole screen surface, as SDL_Flip does; -1 when the window could not show it.
int presentScreen(SDL_Surface* screen);
