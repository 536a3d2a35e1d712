// Shows each drawn frame in the window, cheaply on sdl12-compat's software path too.
//
// On sdl12-compat, SDL_Flip converts the whole frame into an ARGB texture, clears SDL 2's window
// surface and converts the texture back onto it, two scalar passes over every pixel that cost
// several times the game's own drawing. When the window surface already has the screen's size
// and pixel format, one row copy into it and SDL 2's own window update show the same pixels.
// The classic library has no SDL 2 in the process, so there SDL_Flip is all there is.
#include "shell/present.h"

#include <cstring>
#include <dlfcn.h>

namespace {

// The head of SDL 2's SDL_Surface and its SDL_RendererInfo, as SDL 2's stable ABI lays them out:
// SDL 1.2's own SDL_Surface has a 16-bit pitch and cannot stand in for them.
struct Sdl2Surface {
    Uint32 flags;
    void* format;
    int w, h;
    int pitch;
    void* pixels;
};

constexpr int kMaxTextureFormats = 16;
struct Sdl2RendererInfo {
    const char* name;
    Uint32 flags;
    Uint32 textureFormatCount;
    Uint32 textureFormats[kMaxTextureFormats];
    int maxTextureWidth, maxTextureHeight;
};

// SDL_PIXELFORMAT_RGB888 (32-bit XRGB) and SDL_RENDERER_SOFTWARE, from SDL 2's headers.
constexpr Uint32 kSdl2Xrgb8888 = 0x16161804;
constexpr Uint32 kSdl2SoftwareRenderer = 0x00000001;
constexpr Uint32 kXrgbRed = 0x00FF0000, kXrgbGreen = 0x0000FF00, kXrgbBlue = 0x000000FF;
constexpr int kXrgbBitsPerPixel = 32;
// sdl12-compat keeps one window; a new mode may replace it, and SDL 2 numbers windows from 1.
constexpr Uint32 kWindowIdsSearched = 256;

struct Sdl2Calls {
    void* (*getWindowFromId)(Uint32);
    void (*getWindowSize)(void*, int*, int*);
    Uint32 (*getWindowPixelFormat)(void*);
    void* (*getRenderer)(void*);
    int (*getRendererInfo)(void*, Sdl2RendererInfo*);
    Sdl2Surface* (*getWindowSurface)(void*);
    int (*updateWindowSurface)(void*);
};

struct DirectWindow {
    Sdl2Calls calls;
    void* window; // null: SDL_Flip shows the frames
};

DirectWindow direct{};

template <typename Call> bool lookUp(Call& call, const char* name) {
    call = reinterpret_cast<Call>(dlsym(RTLD_DEFAULT, name));
    return call != nullptr;
}

// Found only where SDL 2 is loaded, which is sdl12-compat's doing: the game never links it.
bool lookUpSdl2(Sdl2Calls& calls) {
    return lookUp(calls.getWindowFromId, "SDL_GetWindowFromID") &&
           lookUp(calls.getWindowSize, "SDL_GetWindowSize") &&
           lookUp(calls.getWindowPixelFormat, "SDL_GetWindowPixelFormat") &&
           lookUp(calls.getRenderer, "SDL_GetRenderer") &&
           lookUp(calls.getRendererInfo, "SDL_GetRendererInfo") &&
           lookUp(calls.getWindowSurface, "SDL_GetWindowSurface") &&
           lookUp(calls.updateWindowSurface, "SDL_UpdateWindowSurface");
}

bool isXrgb(const SDL_Surface* screen) {
    const SDL_PixelFormat* format = screen->format;
    return format->BitsPerPixel == kXrgbBitsPerPixel && format->Rmask == kXrgbRed &&
           format->Gmask == kXrgbGreen && format->Bmask == kXrgbBlue;
}

// A renderer on the GPU draws its window itself (and a window surface beside it is not allowed):
// only SDL 2's software renderer shows what the window surface holds.
bool drawsInSoftware(const Sdl2Calls& calls, void* window) {
    void* renderer = calls.getRenderer(window);
    Sdl2RendererInfo info{};
    return renderer != nullptr && calls.getRendererInfo(renderer, &info) == 0 &&
           (info.flags & kSdl2SoftwareRenderer) != 0;
}

// A window of another size is a scaled one (fullscreen on sdl12-compat fills the screen): SDL 2
// scales it, so it keeps SDL_Flip.
bool showsScreenAsIs(const Sdl2Calls& calls, void* window, const SDL_Surface* screen) {
    int w = 0, h = 0;
    calls.getWindowSize(window, &w, &h);
    return w == screen->w && h == screen->h &&
           calls.getWindowPixelFormat(window) == kSdl2Xrgb8888 && drawsInSoftware(calls, window);
}

} // namespace

void findDirectWindow(const SDL_Surface* screen) {
    direct.window = nullptr;
    if (screen == nullptr || !isXrgb(screen) || !lookUpSdl2(direct.calls)) {
        return;
    }
    for (Uint32 id = 1; id <= kWindowIdsSearched; ++id) {
        void* window = direct.calls.getWindowFromId(id);
        if (window != nullptr && showsScreenAsIs(direct.calls, window, screen)) {
            direct.window = window;
            return;
        }
    }
}

bool presentsDirectly() {
    return direct.window != nullptr;
}

static bool copyIntoWindow(const SDL_Surface* screen) {
    Sdl2Surface* target = direct.calls.getWindowSurface(direct.window);
    if (target == nullptr || target->pixels == nullptr || target->w != screen->w ||
        target->h != screen->h) {
        return false;
    }
    const Uint8* from = static_cast<const Uint8*>(screen->pixels);
    Uint8* to = static_cast<Uint8*>(target->pixels);
    size_t rowBytes = static_cast<size_t>(screen->w) * screen->format->BytesPerPixel;
    for (int y = 0; y < screen->h; ++y) {
        std::memcpy(to + y * target->pitch, from + y * screen->pitch, rowBytes);
    }
    return direct.calls.updateWindowSurface(direct.window) == 0;
}

int presentScreen(SDL_Surface* screen) {
    if (direct.window != nullptr && copyIntoWindow(screen)) {
        return 0;
    }
    // The window changed under the game (or never had a plain surface): SDL 1.2's own way.
    direct.window = nullptr;
    return SDL_Flip(screen);
}
