// Shows each drawn frame in the window, cheaply on sdl12-compat's software path too.
//
// On sdl12-compat, SDL_Flip converts the whole frame into an ARGB texture, clears SDL 2's window
// surface and converts the texture back onto it, two scalar passes over every pixel that cost
// several times the game's own drawing. When the window surface already has the screen's size
// and pixel format, one row copy into it and SDL 2's own window update show the same pixels.
// The classic library runs no SDL 2 video, so there SDL_Flip is all there is.
#include "shell/present.h"

#include <cstring>
#include <dlfcn.h>

namespace {

// SDL 2's SDL_RendererInfo, as its stable ABI lays it out.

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
    const char* (*currentVideoDriver)();
    void* (*getWindowFromId)(Uint32);
    void (*getWindowSize)(void*, int*, int*);
    Uint32 (*getWindowPixelFormat)(void*);
    void* (*getRenderer)(void*);
    int (*getRendererInfo)(void*, Sdl2RendererInfo*);
    Sdl2Surface* (*getWindowSurface)(void*);
    int (*updateWindowSurface)(void*);
};

// The window by its number, looked up each frame: a window SDL 2 has since closed (SDL_Quit, a
// new mode) is then no longer found, where a kept pointer would be left dangling.
struct DirectWindow {
    Sdl2Calls calls;
    Uint32 id; // 0: SDL_Flip shows the frames
};

DirectWindow direct{};

// SDL 2 as sdl12-compat loaded it; RTLD_NOLOAD never brings in a library that is not there.
constexpr const char* kSdl2Library = "libSDL2-2.0.so.0";

template <typename Call> bool lookUp(void* library, Call& call, const char* name) {
    call = reinterpret_cast<Call>(dlsym(library, name));
    return call != nullptr;
}

// SDL 2 may be loaded beside the classic library too (some of SDL_mixer's decoders use it), but
// its video runs only under sdl12-compat: the game itself never starts it.
bool lookUpSdl2Video(Sdl2Calls& calls) {
    // Held open once found, so SDL 2 stays mapped for as long as the game may call it.
    static void* sdl2 = nullptr;
    if (sdl2 == nullptr) {
        sdl2 = dlopen(kSdl2Library, RTLD_LAZY | RTLD_NOLOAD);
    }
    if (sdl2 == nullptr) {
        return false;
    }
    return lookUp(sdl2, calls.currentVideoDriver, "SDL_GetCurrentVideoDriver") &&
           calls.currentVideoDriver() != nullptr &&
           lookUp(sdl2, calls.getWindowFromId, "SDL_GetWindowFromID") &&
           lookUp(sdl2, calls.getWindowSize, "SDL_GetWindowSize") &&
           lookUp(sdl2, calls.getWindowPixelFormat, "SDL_GetWindowPixelFormat") &&
           lookUp(sdl2, calls.getRenderer, "SDL_GetRenderer") &&
           lookUp(sdl2, calls.getRendererInfo, "SDL_GetRendererInfo") &&
           lookUp(sdl2, calls.getWindowSurface, "SDL_GetWindowSurface") &&
           lookUp(sdl2, calls.updateWindowSurface, "SDL_UpdateWindowSurface");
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
    direct.id = 0;
    if (screen == nullptr || !isXrgb(screen) || !lookUpSdl2Video(direct.calls)) {
        return;
    }
    for (Uint32 id = 1; id <= kWindowIdsSearched; ++id) {
        void* window = direct.calls.getWindowFromId(id);
        if (window != nullptr && showsScreenAsIs(direct.calls, window, screen)) {
            direct.id = id;
            return;
        }
    }
}

bool presentsDirectly() {
    return direct.id != 0;
}

static bool copyIntoWindow(const SDL_Surface* screen) {
    void* window = direct.calls.getWindowFromId(direct.id);
    if (window == nullptr || !showsScreenAsIs(direct.calls, window, screen)) {
        return false;
    }
    Sdl2Surface* target = direct.calls.getWindowSurface(window);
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
    return direct.calls.updateWindowSurface(window) == 0;
}

int presentScreen(SDL_Surface* screen) {
    if (direct.id != 0 && copyIntoWindow(screen)) {
        return 0;
    }
    // The window changed under the game (or never had a plain surface): SDL 1.2's own way.
    direct.id = 0;
    return SDL_Flip(screen);
}
