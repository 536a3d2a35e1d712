// Where a picture stands when the screens centre it on the 640 x 480 window.
#pragma once

#include <SDL.h>

#include "media/assets.h"
#include "system/window.h"

// Left edge of a picture w pixels wide centred across the window; an odd margin leans left.
inline Sint16 centredX(int w) {
    return static_cast<Sint16>((kScreenWidth - w) / 2);
}
// Top edge of a picture h pixels high centred down the window; an odd margin leans up.
inline Sint16 centredY(int h) {
    return static_cast<Sint16>((kScreenHeight - h) / 2);
}
// Draws the whole picture centred across the window with its top edge at row y.
inline void showCentred(SDL_Surface* picture, Sint16 y) {
    applySurface(centredX(picture->w), y, picture, nullptr);
}
