// The sky that scrolls behind the menu and play; one offset, so it runs on between the two.
#pragma once

#include <SDL.h>

constexpr Sint32 kBackgroundStep = 2;

extern Sint32 backgroundX; // horizontal offset of the tiles, 0 down to -width

// Moves the sky 2 pixels left, wrapping after one picture width, and draws three tiles.
void scrollBackground();
