// Where row y of a surface's pixels starts: every reader and writer of pixels finds a row here.
#pragma once

#include <SDL.h>

// The surface must be locked (or need no lock) and y inside it. Rows hold 32-bit pixels in every
// surface the game draws; a reader of other depths indexes the row's bytes itself.
inline Uint32* pixelRow(SDL_Surface* surface, int y) {
    return reinterpret_cast<Uint32*>(static_cast<Uint8*>(surface->pixels) + y * surface->pitch);
}
inline const Uint32* pixelRow(const SDL_Surface* surface, int y) {
    return reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(surface->pixels) +
                                           y * surface->pitch);
}
