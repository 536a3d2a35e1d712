// The game's window: video mode, caption, icon and the F11 switch.
#include "system/window.h"

#include <cstring>

#include "system/dataFolder.h"
#include "system/pixelRow.h"
#include "system/platform.h"
#include "system/present.h"

static const char* const kCaption = "Nubelora";
static const char* const kIconName = "icon.bmp";

SDL_Surface* screen = nullptr;

bool drawsAWindow(const char* driverName) {
    static const char* const kNoWindow[] = {"aalib", "caca", "dummy", "offscreen"};
    if (driverName == nullptr) {
        return false;
    }
    for (const char* name : kNoWindow) {
        if (std::strcmp(driverName, name) == 0) {
            return false;
        }
    }
    return true;
}

std::string noDisplayReason(const char* display) {
    if (display == nullptr || display[0] == '\0') {
        return "DISPLAY is not set";
    }
    return std::string("the X server at DISPLAY=") + display + " cannot be reached";
}

static constexpr int kMaskBitsPerByte = 8;

std::vector<Uint8> maskFromWhiteKey(const SDL_Surface* icon) {
    int rowBytes = (icon->w + kMaskBitsPerByte - 1) / kMaskBitsPerByte;
    std::vector<Uint8> mask(static_cast<size_t>(rowBytes * icon->h), 0);
    for (int y = 0; y < icon->h; ++y) {
        for (int x = 0; x < icon->w; ++x) {
            Uint8 r, g, b;
            SDL_GetRGB(pixelRow(icon, y)[x], icon->format, &r, &g, &b);
            if (r != kClearRed || g != kClearGreen || b != kClearBlue) {
                // The leftmost pixel of each byte is its highest bit.
                mask[static_cast<size_t>(y * rowBytes + x / kMaskBitsPerByte)] |=
                    static_cast<Uint8>(0x80 >> (x % kMaskBitsPerByte));
            }
        }
    }
    return mask;
}

// The icon file holds 24-bit pixels; as 32-bit pixels with white as its colour key, the icon is
// one every SDL 1.2 can read, and its mask is read from it the same way.
static SDL_Surface* loadIcon() {
    SDL_Surface* file = SDL_LoadBMP_RW(SDL_RWFromFile(dataFile(kIconName).c_str(), "rb"), 1);
    if (file == nullptr) {
        return nullptr;
    }
    static constexpr Uint32 kRed = 0x00FF0000, kGreen = 0x0000FF00, kBlue = 0x000000FF;
    SDL_Surface* icon =
        SDL_CreateRGBSurface(SDL_SWSURFACE, file->w, file->h, 32, kRed, kGreen, kBlue, 0);
    if (icon != nullptr && SDL_BlitSurface(file, nullptr, icon, nullptr) != 0) {
        SDL_FreeSurface(icon);
        icon = nullptr;
    }
    SDL_FreeSurface(file);
    if (icon != nullptr) {
        SDL_SetColorKey(icon, SDL_SRCCOLORKEY, clearColour(icon->format));
    }
    return icon;
}

// The face alone: the white square around it is left out, as white is in every picture.
static void setIcon() {
    SDL_Surface* icon = loadIcon();
    // A missing icon is no reason not to play: SDL then keeps its default.
    if (icon == nullptr) {
        return;
    }
    SDL_LockSurface(icon);
    std::vector<Uint8> mask = maskFromWhiteKey(icon);
    SDL_UnlockSurface(icon);
    SDL_WM_SetIcon(icon, mask.data());
    SDL_FreeSurface(icon);
}

// The caption and the icon are set before the mode: the window opens with its name, and the
// classic library gives the window manager an icon only when the window is made.
DisplayStatus setUpWindow(bool fullscreen) {
    SDL_WM_SetCaption(kCaption, nullptr);
    if (windowHasIcon()) {
        setIcon();
    }
    Uint32 mode = fullscreen ? SDL_FULLSCREEN : SDL_SWSURFACE;
    screen = findDirectWindow(SDL_SetVideoMode(kScreenWidth, kScreenHeight, kScreenDepth, mode));
    if (screen == nullptr) {
        return DisplayStatus{false, false};
    }
    return DisplayStatus{!fullscreen, true};
}

void toggleFullscreen(DisplayStatus& display) {
    if (pageSwitchesFullscreen()) {
        return;
    }
    Uint32 mode = display.windowed ? SDL_FULLSCREEN : SDL_SWSURFACE;
    screen = findDirectWindow(SDL_SetVideoMode(kScreenWidth, kScreenHeight, kScreenDepth, mode));
    if (screen == nullptr) {
        display.videoOk = false;
        return;
    }
    display.windowed = !display.windowed;
}

void quitSdl() {
    forgetDirectWindow();
    SDL_Quit();
    screen = nullptr;
}

void showPointerOutsidePlay(bool playing) {
    int wanted = playing ? SDL_DISABLE : SDL_ENABLE;
    if (SDL_ShowCursor(SDL_QUERY) != wanted) {
        SDL_ShowCursor(wanted);
    }
}
