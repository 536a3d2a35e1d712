// Shows each drawn frame in the window, cheaply on sdl12-compat's software path too.
//
// On sdl12-compat, SDL_Flip converts the whole frame into an ARGB texture, clears SDL 2's window
// surface and converts the texture back onto it, two scalar passes over every pixel that cost
// several times the game's own drawing. When the window surface already has the screen's size
// and pixel format, the game draws each frame straight into it and SDL 2's own window update
// shows it, as the classic library draws into X's shared memory: even a plain copy of the frame
// into the window cost a fifth of the game's time there. The classic library runs no SDL 2
// video, so there SDL_Flip is all there is.
//
// SDL 2 gives a window a new surface only after the window has changed size, and then lets the
// old one go. It says so with an SDL_WINDOWEVENT_SIZE_CHANGED while the game polls its events: a
// watch on SDL 2's events notes it, and before the next frame is drawn the game looks for the
// window's new surface (or draws on the video surface and flips). So no frame is ever drawn on
// memory SDL 2 has let go, even when a new surface lands where the old one stood.
#include "system/present.h"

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
// sdl12-compat keeps one window; a new mode may replace it, and SDL 2 numbers windows from 1. An
// sdl12-compat that cannot name its window has its window searched for among the first numbers.
constexpr Uint32 kWindowIdsSearched = 256;

struct Sdl2Rect;
struct Sdl2Calls {
    const char* (*currentVideoDriver)();
    void* (*getWindowFromId)(Uint32);
    Uint32 (*getWindowId)(void*);
    void* (*compatWindow)(); // sdl12-compat's own SDL12COMPAT_GetWindow, where it has one
    void (*getWindowSize)(void*, int*, int*);
    Uint32 (*getWindowPixelFormat)(void*);
    void* (*getRenderer)(void*);
    int (*getRendererInfo)(void*, Sdl2RendererInfo*);
    Sdl2Surface* (*getWindowSurface)(void*);
    int (*updateWindowSurface)(void*);
    void (*addEventWatch)(int (*)(void*, void*), void*);
    void (*delEventWatch)(int (*)(void*, void*), void*);
    int (*renderSetIntegerScale)(void*, int);
    int (*updateWindowSurfaceRects)(void*, const struct Sdl2Rect*, int);
};

// SDL 2's SDL_Rect: whole ints.
struct Sdl2Rect {
    int x, y, w, h;
};

// The head of SDL 2's SDL_WindowEvent and the numbers that tell a window's change of size, from
// SDL 2's headers.
struct Sdl2WindowEvent {
    Uint32 type;
    Uint32 timestamp;
    Uint32 windowId;
    Uint8 event;
};
constexpr Uint32 kSdl2WindowEvent = 0x200;
constexpr Uint8 kSdl2SizeChanged = 6;

// The window by its number, looked up each frame: a window SDL 2 has since closed (SDL_Quit, a
// new mode) is then no longer found, where a kept pointer would be left dangling.
struct DirectWindow {
    Sdl2Calls calls;
    Uint32 id;           // 0: the frames are drawn on the video surface and SDL_Flip shows them
    SDL_Surface* video;  // what SDL_SetVideoMode gave
    SDL_Surface* frame;  // SDL 1.2's view of the window surface, while id is not 0
    bool resized;        // the window changed size since the view was made: the view is stale
    Sdl2Rect area;       // where the frame stands in the window: all of it, or centred on black
    bool wholeWindowDue; // the black around a centred frame has not been shown yet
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
           lookUp(sdl2, calls.getWindowId, "SDL_GetWindowID") &&
           lookUp(sdl2, calls.getWindowSize, "SDL_GetWindowSize") &&
           lookUp(sdl2, calls.getWindowPixelFormat, "SDL_GetWindowPixelFormat") &&
           lookUp(sdl2, calls.getRenderer, "SDL_GetRenderer") &&
           lookUp(sdl2, calls.getRendererInfo, "SDL_GetRendererInfo") &&
           lookUp(sdl2, calls.getWindowSurface, "SDL_GetWindowSurface") &&
           lookUp(sdl2, calls.updateWindowSurface, "SDL_UpdateWindowSurface") &&
           lookUp(sdl2, calls.addEventWatch, "SDL_AddEventWatch") &&
           lookUp(sdl2, calls.delEventWatch, "SDL_DelEventWatch") &&
           lookUp(sdl2, calls.renderSetIntegerScale, "SDL_RenderSetIntegerScale") &&
           lookUp(sdl2, calls.updateWindowSurfaceRects, "SDL_UpdateWindowSurfaceRects");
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

// A window of the frame's size shows it as it is; so does any larger one (fullscreen fills the
// screen): in software the frame stands centred on black, as the classic library shows it. Even a
// doubling on every frame cost five times the classic library's fullscreen on a 1920 x 1080
// screen, where the centred frame costs what a window does.
bool showsScreenAsIs(const Sdl2Calls& calls, void* window, const SDL_Surface* screen) {
    int w = 0, h = 0;
    calls.getWindowSize(window, &w, &h);
    bool unscaled = w >= screen->w && h >= screen->h;
    return unscaled && calls.getWindowPixelFormat(window) == kSdl2Xrgb8888 &&
           drawsInSoftware(calls, window);
}

// Where SDL 2 centres a frame it shows unscaled in a larger window; SDL 2 places the mouse by it.
Sdl2Rect centredArea(const Sdl2Surface* target, const SDL_Surface* video) {
    return Sdl2Rect{(target->w - video->w) / 2, (target->h - video->h) / 2, video->w, video->h};
}

// An SDL 1.2 surface over the frame's area of the window's surface, drawn on as the screen.
SDL_Surface* viewOf(const Sdl2Surface* target, const Sdl2Rect& area) {
    constexpr int kBytesPerPixel = kXrgbBitsPerPixel / 8;
    Uint8* corner =
        static_cast<Uint8*>(target->pixels) + area.y * target->pitch + area.x * kBytesPerPixel;
    return SDL_CreateRGBSurfaceFrom(corner, area.w, area.h, kXrgbBitsPerPixel, target->pitch,
                                    kXrgbRed, kXrgbGreen, kXrgbBlue, 0);
}

// The whole window surface black, once: the frame is drawn over its middle every time.
void blacken(const Sdl2Surface* target) {
    for (int y = 0; y < target->h; ++y) {
        std::memset(static_cast<Uint8*>(target->pixels) + y * target->pitch, 0,
                    static_cast<size_t>(target->w) * (kXrgbBitsPerPixel / 8));
    }
}

bool fitsScreen(const Sdl2Surface* target, const SDL_Surface* video) {
    return target != nullptr && target->pixels != nullptr && target->w >= video->w &&
           target->h >= video->h;
}

// Called by SDL 2 with each event as it is queued, on the thread that polls them.
int noteResize(void*, void* event) {
    const auto* windowEvent = static_cast<const Sdl2WindowEvent*>(event);
    if (windowEvent->type == kSdl2WindowEvent && windowEvent->windowId == direct.id &&
        windowEvent->event == kSdl2SizeChanged) {
        direct.resized = true;
    }
    return 0;
}

// The window the frames can be drawn straight into, and a view of its surface; false if none.
bool drawStraightInto(void* window, Uint32 id) {
    if (!showsScreenAsIs(direct.calls, window, direct.video)) {
        return false;
    }
    Sdl2Surface* target = direct.calls.getWindowSurface(window);
    if (!fitsScreen(target, direct.video)) {
        return false;
    }
    direct.area = centredArea(target, direct.video);
    direct.wholeWindowDue = direct.area.w != target->w || direct.area.h != target->h;
    if (direct.wholeWindowDue) {
        blacken(target);
    }
    direct.frame = viewOf(target, direct.area);
    if (direct.frame == nullptr) {
        return false;
    }
    direct.id = id;
    direct.resized = false;
    direct.calls.addEventWatch(noteResize, nullptr);
    return true;
}

// Whether the view is still of the window's surface, and the window shows it as it is.
bool viewStillShown(void* window) {
    return !direct.resized && window != nullptr &&
           showsScreenAsIs(direct.calls, window, direct.video);
}

// A window larger than the frame (fullscreen) is one SDL 2 would scale on every frame. Drawn in
// software, a stretch by 1.6 or 2.25 costs many times the game's own drawing; in whole-pixel steps
// the frame stands centred by one (drawn straight there, see showsScreenAsIs), and SDL 2 places the
// mouse by the same steps. A GPU scales as it likes: left alone.
void scaleInWholeSteps(void* window) {
    if (drawsInSoftware(direct.calls, window)) {
        direct.calls.renderSetIntegerScale(direct.calls.getRenderer(window), 1);
    }
}

// The frame's area alone goes to the X server, as the classic library sends only its frame; the
// whole window once, with the black around it.
int showFrameArea(void* window) {
    if (direct.wholeWindowDue) {
        direct.wholeWindowDue = false;
        return direct.calls.updateWindowSurface(window);
    }
    return direct.calls.updateWindowSurfaceRects(window, &direct.area, 1);
}

} // namespace

void forgetDirectWindow() {
    if (direct.id != 0) {
        direct.calls.delEventWatch(noteResize, nullptr);
    }
    SDL_FreeSurface(direct.frame); // a view: the pixels stay SDL 2's
    direct.frame = nullptr;
    direct.id = 0;
}

SDL_Surface* findDirectWindow(SDL_Surface* video) {
    forgetDirectWindow();
    direct.video = video;
    if (video == nullptr || !isXrgb(video) || !lookUpSdl2Video(direct.calls)) {
        return video;
    }
    // SDL 3 under sdl2-compat numbers every object it makes alike, so after some modes the window
    // lies past any number searched: sdl12-compat names it instead.
    lookUp(RTLD_DEFAULT, direct.calls.compatWindow, "SDL12COMPAT_GetWindow");
    if (direct.calls.compatWindow != nullptr) {
        void* window = direct.calls.compatWindow();
        if (window == nullptr) {
            return video;
        }
        scaleInWholeSteps(window);
        return drawStraightInto(window, direct.calls.getWindowId(window)) ? direct.frame : video;
    }
    for (Uint32 id = 1; id <= kWindowIdsSearched; ++id) {
        void* window = direct.calls.getWindowFromId(id);
        if (window == nullptr) {
            continue;
        }
        scaleInWholeSteps(window);
        if (drawStraightInto(window, id)) {
            return direct.frame;
        }
    }
    return video;
}

bool presentsDirectly() {
    return direct.id != 0;
}

bool keepDrawingSurface(SDL_Surface*& screen) {
    if (direct.id == 0 || viewStillShown(direct.calls.getWindowFromId(direct.id))) {
        return false;
    }
    screen = findDirectWindow(direct.video);
    return true;
}

int presentScreen(SDL_Surface*& screen) {
    if (direct.id != 0 && screen != direct.frame) {
        forgetDirectWindow(); // a mode set without looking for its window again
    }
    if (direct.id == 0) {
        return SDL_Flip(screen);
    }
    if (keepDrawingSurface(screen)) {
        // The window changed under the game: this frame is lost, and the next is drawn wherever
        // the window now takes it, or on the video surface and flipped.
        return kFrameLost;
    }
    if (showFrameArea(direct.calls.getWindowFromId(direct.id)) != 0) {
        // SDL 2 would not show its own window: SDL 1.2's way from now on.
        forgetDirectWindow();
        screen = direct.video;
        return kFrameLost;
    }
    return 0;
}
