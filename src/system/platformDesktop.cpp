// The desktop game's side of the platform seam: its own loop, real sleeps, white as colour key.
#include "system/platform.h"

#include "system/pixelRow.h"

void runEveryFrame(bool (*pass)(void* context), void* context) {
    while (pass(context)) {
    }
}

void sleepMs(Uint32 ms) {
    SDL_Delay(ms);
}

// Whether any pixel of the picture shows the colour, whatever its unused byte holds.
static bool hasColour(SDL_Surface* picture, Uint32 colour) {
    static constexpr int kBytesPerPixel = 4;
    if (picture->format->BytesPerPixel != kBytesPerPixel || SDL_LockSurface(picture) != 0) {
        return true; // not worth reading: keyed as any picture
    }
    const SDL_PixelFormat* format = picture->format;
    const Uint32 colourBits = format->Rmask | format->Gmask | format->Bmask;
    bool found = false;
    for (int y = 0; y < picture->h && !found; ++y) {
        const Uint32* row = pixelRow(picture, y);
        for (int x = 0; x < picture->w && !found; ++x) {
            found = (row[x] & colourBits) == colour;
        }
    }
    SDL_UnlockSurface(picture);
    return found;
}

SDL_Surface* convertWithWhiteClear(SDL_Surface* loaded) {
    // Converting once here keeps every blit of a frame free of format conversion.
    SDL_Surface* converted = SDL_DisplayFormat(loaded);
    if (converted == nullptr) {
        return nullptr;
    }
    // Run-length encoding skips the white runs at blit time: a full-screen keyed picture then
    // costs a small fraction of a per-pixel key test. A picture without a single white pixel (the
    // skies) draws the same with no key at all, as a plain copy: sdl12-compat has no run-length
    // encoding and would otherwise test every pixel of the sky against the key, every frame.
    Uint32 white = clearColour(converted->format);
    if (hasColour(converted, white)) {
        SDL_SetColorKey(converted, SDL_SRCCOLORKEY | SDL_RLEACCEL, white);
    }
    return converted;
}

SDL_Surface* copyWithWhiteClear(SDL_Surface* original) {
    SDL_Surface* copy = SDL_ConvertSurface(original, original->format, SDL_SWSURFACE);
    if (copy != nullptr) {
        SDL_SetColorKey(copy, SDL_SRCCOLORKEY | SDL_RLEACCEL, clearColour(copy->format));
    }
    return copy;
}

bool isClearPixel(const SDL_PixelFormat* format, Uint32 raw) {
    return raw == format->colorkey;
}

bool colourKey(const SDL_Surface* picture, Uint32* key) {
    *key = picture->format->colorkey;
    return (picture->flags & SDL_SRCCOLORKEY) != 0;
}

int setSurfaceAlpha(SDL_Surface* picture, Uint32 flags, Uint8 alpha) {
    return SDL_SetAlpha(picture, flags, alpha);
}

bool surfaceAlpha(const SDL_Surface* picture, Uint8* alpha) {
    *alpha = picture->format->alpha;
    return (picture->flags & SDL_SRCALPHA) != 0;
}

const Uint8* heldKeys(int* count) {
    return SDL_GetKeyState(count);
}

// SDL_APPACTIVE lost is the window minimised; SDL_APPINPUTFOCUS lost is the keyboard gone to
// another window. The pointer leaving (SDL_APPMOUSEFOCUS) is no reason to stop.
bool playerLeftWindow(const SDL_Event& event) {
    return event.type == SDL_ACTIVEEVENT && event.active.gain == 0 &&
           (event.active.state & (SDL_APPACTIVE | SDL_APPINPUTFOCUS)) != 0;
}

// The kernel keeps what was written and renamed; there is nothing more to ask for.
void keepWrittenFiles() {}

bool windowHasIcon() {
    return true;
}

bool pageSwitchesFullscreen() {
    return false;
}

const char* fullscreenHint() {
    return "F11 Toggle Fullscreen on/off";
}

bool exitEndsProgram() {
    return true;
}

// No page around the window.
void screenShown(const char*) {}

bool soundWaitsForPlayer() {
    return false;
}

bool soundMayStart() {
    return true;
}

bool songComesLater() {
    return false;
}

bool picturesComeLater() {
    return false;
}

const char* ownTableName() {
    return "This machine";
}

bool playedByTouch() {
    return false;
}
