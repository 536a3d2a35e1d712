// The sky that scrolls behind the menu and play; one offset, so it runs on between the two.
#pragma once

#include <SDL.h>

constexpr Sint32 kBackgroundStep = 2;

struct SkyScroll {
    Sint32 backgroundX = 0; // horizontal offset of the tiles, 0 down to -width
};
extern SkyScroll skyScroll;
extern Sint32& backgroundX;

// Moves the sky 2 pixels left, wrapping after one picture width, and draws three tiles.
void scrollBackground();
