// Which pixels of a sheet are drawn, read once at load so the pixel test never locks a picture.
#pragma once

#include <SDL.h>
#include <cstddef>
#include <vector>

struct CollisionMask {
    const SDL_Surface* picture;
    int w;
    int h;
    std::vector<Uint32> bits; // row by row, a bit a pixel: set where it is not the colour key

    // (x, y) must lie inside the mask.
    bool opaqueAt(int x, int y) const {
        std::size_t pixel = static_cast<std::size_t>(y) * w + x;
        return (bits[pixel / kBitsPerWord] >> (pixel % kBitsPerWord)) & 1u;
    }
    void markOpaque(int x, int y) {
        std::size_t pixel = static_cast<std::size_t>(y) * w + x;
        bits[pixel / kBitsPerWord] |= 1u << (pixel % kBitsPerWord);
    }
    static constexpr std::size_t kBitsPerWord = 32;
};

extern std::vector<CollisionMask> collisionMasks; // one per sheet the pixel test reads

// Reads one pixel under a lock and compares it with the colour key; outside counts as clear.
bool readPixelIsTransparent(SDL_Surface* surface, int x, int y);
// Reads a picture's transparency once, under one lock; later tests of it use the mask.
void addCollisionMask(SDL_Surface* picture);
void freeCollisionMasks();
// The mask made for a picture, or null.
const CollisionMask* findCollisionMask(const SDL_Surface* picture);
