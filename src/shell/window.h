// The game's window: its video mode, caption, icon and the fullscreen toggle.
#pragma once

#include <SDL.h>

constexpr int kScreenWidth = 640;
constexpr int kScreenHeight = 480;
constexpr int kScreenDepth = 32;

struct DisplayStatus {
    bool windowed; // false while fullscreen
    bool videoOk;  // once false the game ends with result 1
};

extern SDL_Surface* screen; // the display surface every drawing blits onto

// Opens the 640 x 480 window with its caption and (if the file is there) its icon.
DisplayStatus setUpWindow();
// F11: switches between windowed and fullscreen; a refused mode clears videoOk.
void toggleFullscreen(DisplayStatus& display);
