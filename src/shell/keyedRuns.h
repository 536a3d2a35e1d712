// The opaque runs of the colour-keyed pictures an SDL 1.2 leaves unencoded, and their blit.
//
// The classic library run-length encodes a keyed picture and copies its opaque runs whole;
// sdl12-compat never encodes one and tests every pixel of it against the key, every frame. For a
// picture the library left plain, the game notes each row's opaque runs once and copies them
// itself: the same pixels the keyed blit draws, at about the classic library's cost.
#pragma once

#include <SDL.h>

// Notes the runs of a picture that is keyed, 32-bit, plain and unencoded; any other picture is
// left to SDL. A picture noted before is noted anew.
void noteKeyedRuns(SDL_Surface* picture);
// Drops a picture's runs; called before the picture is freed.
void forgetKeyedRuns(const SDL_Surface* picture);
// Whether the picture has runs to draw by (it is drawn by them only while opaque).
bool hasKeyedRuns(const SDL_Surface* picture);
// Draws the picture, or its clip rectangle, with its top-left corner at (x, y) on target, clipped
// as SDL_BlitSurface clips. False without drawing when the picture has no runs, has been changed
// since they were noted (a new key or alpha) or target is not in its format: SDL draws it then.
bool blitKeyedRuns(SDL_Surface* picture, const SDL_Rect* clip, SDL_Surface* target, Sint16 x,
                   Sint16 y);
