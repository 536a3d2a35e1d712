// The opaque runs of the pictures an SDL 1.2 leaves unencoded, and the blit that copies them.
//
// The classic library run-length encodes a colour-keyed picture and copies its opaque runs whole;
// sdl12-compat never encodes one and tests every pixel of it against the key, every frame. And
// both libraries copy an unkeyed picture (the sky, drawn whole every frame) with uncached
// eight- or sixteen-byte stores, which the frame then waits on. For a picture the library left
// plain, the game notes each row's opaque runs once (an unkeyed picture's row is one run) and
// copies them with memcpy: the same pixels SDL draws, at a fraction of the cost.
#pragma once

#include <SDL.h>

// Notes the runs of a 32-bit picture that is plain and unencoded, keyed or not; any other picture
// is left to SDL. A picture noted before is noted anew.
void noteOpaqueRuns(SDL_Surface* picture);
// Drops a picture's runs; called before the picture is freed.
void forgetOpaqueRuns(const SDL_Surface* picture);
// Whether the picture has runs to draw by (it is drawn by them only while opaque).
bool hasOpaqueRuns(const SDL_Surface* picture);
// Draws the picture, or its clip rectangle, with its top-left corner at (x, y) on target, clipped
// as SDL_BlitSurface clips. False without drawing when the picture has no runs, has been changed
// since they were noted (a key or alpha, encoded) or target is not in its format: SDL draws it
// then.
bool blitOpaqueRuns(SDL_Surface* picture, const SDL_Rect* clip, SDL_Surface* target, Sint16 x,
                    Sint16 y);
