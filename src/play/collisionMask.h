// Which pixels of a sheet are drawn, read once at load so the pixel test never locks a picture.
#pragma once

#include <SDL.h>
#include <vector>

struct CollisionMask {
    const SDL_Surface* picture;
    int w;
    int h;
    std::vector<Uint8> opaque; // row by row: 1 where the pixel is not the colour key
};

extern std::vector<CollisionMask> collisionMasks; // one per sheet the pixel test reads

// Reads one pixel under a lock and compares it with the colour key; outside counts as clear.
bool readPixelIsTransparent(SDL_Surface* surface, int x, int y);
// Reads a picture's transparency once, under one lock; later tests of it use the mask.
void addCollisionMask(SDL_Surface* picture);
// Masks of the two character sheets, the obstacle sheet and the coin sheet.
void buildCollisionMasks();
void freeCollisionMasks();
// The mask made for a picture, or null.
const CollisionMask* findCollisionMask(const SDL_Surface* picture);
