// The game's window: its video mode, caption, icon and the fullscreen toggle.
#pragma once

#include <SDL.h>
#include <string>
#include <vector>

constexpr int kScreenWidth = 640;
constexpr int kScreenHeight = 480;
constexpr int kScreenDepth = 32;

struct DisplayStatus {
    bool windowed; // false while fullscreen
    bool videoOk;  // once false the game ends with result 1
};

extern SDL_Surface* screen; // the display surface every drawing blits onto

// Whether the SDL video driver of this name shows the game in a window or on a screen: not the
// text-art drivers, which draw in the terminal, nor those that draw nowhere (or no name).
bool drawsAWindow(const char* driverName);
// Why no window could open, in the player's words, from the DISPLAY variable (null if unset).
std::string noDisplayReason(const char* display);

// Opens the 640 x 480 window (or the whole screen) with its caption and, if the file is there,
// its icon, which SDL 1.2 takes only before the first video mode.
DisplayStatus setUpWindow(bool fullscreen = false);
// The icon mask SDL_WM_SetIcon takes: a bit a pixel, rows of whole bytes, leftmost pixel in the
// highest bit; set where the pixel is not white. Reads a 32-bit picture, locked if it must be.
std::vector<Uint8> maskFromWhiteKey(const SDL_Surface* icon);
// The pointer is hidden over the flying game and shown on every other screen.
void showPointerOutsidePlay(bool playing);
// F11: switches between windowed and fullscreen; a refused mode clears videoOk.
void toggleFullscreen(DisplayStatus& display);
// Ends SDL (every subsystem with it) and leaves screen null: SDL_Quit frees the surface it
// pointed at, and a later start in the same process must not draw onto it.
void quitSdl();
