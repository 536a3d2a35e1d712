// Shows each drawn frame in the window: SDL_Flip, or on sdl12-compat the frame drawn straight
// into SDL 2's window.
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

// Looks for the SDL 2 window the game can draw straight into: there is one only on sdl12-compat,
// drawing in software, with a window of the video surface's own size and pixel format. Called
// after every SDL_SetVideoMode with the surface it gave; returns the surface to draw on: SDL 2's
// window surface, seen through an SDL 1.2 surface, or else video itself (always on the classic
// library).
[[nodiscard]] SDL_Surface* findDirectWindow(SDL_Surface* video);
// Whether frames are drawn straight into SDL 2's window (what findDirectWindow found).
bool presentsDirectly();
// Called after each frame's events, before it is drawn: when the window changed size meanwhile
// (SDL 2 then gives it a new surface), points screen at where the frame is now drawn and returns
// true: that surface starts blank, so every screen draws itself whole on it.
bool keepDrawingSurface(SDL_Surface*& screen);
// presentScreen's answer for a frame the window did not show because it changed under the game;
// screen then names the blank surface the next frame is drawn on.
constexpr int kFrameLost = 1;
// Shows the frame drawn on screen, as SDL_Flip does; -1 when the window could not show it, or
// kFrameLost.
int presentScreen(SDL_Surface*& screen);
// Lets go of SDL 2's window surface: before SDL_Quit, or when the video mode it belonged to is
// gone.
void forgetDirectWindow();
