// Anything that flies: a picture cut by a clip, moving by its velocity, maybe animated.
#pragma once

#include <SDL.h>

struct Sprite {
    SDL_Rect box;         // position and size; for obstacles and the coin the clip's size
    SDL_Surface* picture; // the sheet, owned by the assets
    SDL_Rect* clip;       // an entry of a clip table
    Sint32 xVel;
    Sint32 yVel;
    Sint32 frame;      // animation counter
    Sint32 frameCount; // frame wraps to 0 here
    bool animated;     // drawing advances frame
};

// Live sprites: both players, the coin and every obstacle spawned and not yet culled. Before the
// first game the count is the three made at start: both characters and the coin.
struct LiveSprites {
    Sint32 spriteCount = 3;
};
extern LiveSprites liveSprites;
extern Sint32& spriteCount;

// A zeroed sprite, counted in spriteCount.
Sprite createSprite();
// One frame of motion, wrapping in the 16-bit box fields.
void moveSprite(Sprite& sprite);
// Blits the clip at the box; an animated sprite then steps its frame.
void drawSprite(Sprite& sprite);
// The two halves of drawSprite: the blit alone, and the frame's step alone. The coin's spin is
// play's (the pixel test reads the clip its frame picks), so play steps it whether or not the
// frame is drawn.
void showSprite(const Sprite& sprite);
void animateSprite(Sprite& sprite);
