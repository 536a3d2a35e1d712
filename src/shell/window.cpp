// The game's window: video mode, caption, icon and the F11 switch.
#include "shell/window.h"

static const char* const kCaption = "Nubelora";
static const char* const kIconFile = "data/icon.bmp";

SDL_Surface* screen = nullptr;

DisplayStatus setUpWindow() {
    screen = SDL_SetVideoMode(kScreenWidth, kScreenHeight, kScreenDepth, SDL_SWSURFACE);
    if (screen == nullptr) {
        return DisplayStatus{false, false};
    }
    SDL_WM_SetCaption(kCaption, nullptr);
    // A missing icon is no reason not to play: SDL then keeps its default.
    SDL_Surface* icon = SDL_LoadBMP_RW(SDL_RWFromFile(kIconFile, "rb"), 1);
    if (icon != nullptr) {
        SDL_WM_SetIcon(icon, nullptr);
        SDL_FreeSurface(icon);
    }
    return DisplayStatus{true, true};
}

void toggleFullscreen(DisplayStatus& display) {
    Uint32 mode = display.windowed ? SDL_FULLSCREEN : SDL_SWSURFACE;
    screen = SDL_SetVideoMode(kScreenWidth, kScreenHeight, kScreenDepth, mode);
    if (screen == nullptr) {
        display.videoOk = false;
        return;
    }
    display.windowed = !display.windowed;
}
