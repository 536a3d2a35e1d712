// A frame shown straight through SDL 2's window on sdl12-compat holds the game's pixels exactly,
// and any window that is not a plain 640 x 480 one keeps SDL_Flip.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include "system/pixelRow.h"
#include "system/present.h"
#include "system/window.h"
#include "testSupport.h"

namespace {

// SDL 2 is often loaded beside the classic library too (by SDL_mixer's decoders); its video runs
// only under sdl12-compat.
void* sdl2Call(const char* name) {
    void* sdl2 = dlopen("libSDL2-2.0.so.0", RTLD_LAZY | RTLD_NOLOAD);
    return sdl2 != nullptr ? dlsym(sdl2, name) : nullptr;
}

bool onSdl2Video() {
    using DriverName = const char* (*)();
    auto driverName = reinterpret_cast<DriverName>(sdl2Call("SDL_GetCurrentVideoDriver"));
    return driverName != nullptr && driverName() != nullptr;
}

// sdl12-compat's one window, as it names it; or the first SDL 2 window there is.
void* compatWindow() {
    using Named = void* (*)();
    if (auto named = reinterpret_cast<Named>(dlsym(RTLD_DEFAULT, "SDL12COMPAT_GetWindow"))) {
        return named();
    }
    using FromId = void* (*)(Uint32);
    auto fromId = reinterpret_cast<FromId>(sdl2Call("SDL_GetWindowFromID"));
    constexpr Uint32 kIdsSearched = 256;
    for (Uint32 id = 1; fromId != nullptr && id <= kIdsSearched; ++id) {
        if (void* window = fromId(id)) {
            return window;
        }
    }
    return nullptr;
}

Sdl2Surface* compatWindowSurface() {
    using SurfaceOf = Sdl2Surface* (*)(void*);
    auto surfaceOf = reinterpret_cast<SurfaceOf>(sdl2Call("SDL_GetWindowSurface"));
    void* window = compatWindow();
    return window != nullptr ? surfaceOf(window) : nullptr;
}

// Every pixel a different colour, so a row out of place or a channel swapped shows.
void paintGradient(SDL_Surface* surface) {
    SDL_LockSurface(surface);
    for (int y = 0; y < surface->h; ++y) {
        Uint32* row = pixelRow(surface, y);
        for (int x = 0; x < surface->w; ++x) {
            row[x] = SDL_MapRGB(surface->format, static_cast<Uint8>(x), static_cast<Uint8>(y),
                                static_cast<Uint8>(x ^ y));
        }
    }
    SDL_UnlockSurface(surface);
}

// The pixels of the frame that the window shows otherwise, the frame standing at (left, top).
int pixelsDiffering(const SDL_Surface* screenSurface, const Sdl2Surface* window, int left = 0,
                    int top = 0) {
    int differing = 0;
    for (int y = 0; y < screenSurface->h; ++y) {
        const Uint32* drawn = pixelRow(screenSurface, y);
        const Uint32* shown = reinterpret_cast<const Uint32*>(
            static_cast<const Uint8*>(window->pixels) + (y + top) * window->pitch);
        for (int x = 0; x < screenSurface->w; ++x) {
            differing += (drawn[x] & 0xFFFFFF) != (shown[x + left] & 0xFFFFFF) ? 1 : 0;
        }
    }
    return differing;
}

// The window's pixels outside the frame centred in it that are not black.
int bordersLit(const SDL_Surface* screenSurface, const Sdl2Surface* window) {
    int left = (window->w - screenSurface->w) / 2, top = (window->h - screenSurface->h) / 2;
    int lit = 0;
    for (int y = 0; y < window->h; ++y) {
        const Uint32* shown = reinterpret_cast<const Uint32*>(
            static_cast<const Uint8*>(window->pixels) + y * window->pitch);
        for (int x = 0; x < window->w; ++x) {
            bool inFrame =
                x >= left && x < left + screenSurface->w && y >= top && y < top + screenSurface->h;
            lit += !inFrame && (shown[x] & 0xFFFFFF) != 0 ? 1 : 0;
        }
    }
    return lit;
}

class Present : public testing_support::HeadlessTest {};

} // namespace

// The classic library has no SDL 2 and flips; on sdl12-compat's software window the game draws
// each frame straight into the window's own surface.
TEST_F(Present, TheWindowShowsTheFrameAsDrawn) {
    screen = findDirectWindow(screen);
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(presentsDirectly(), onSdl2Video());
    paintGradient(screen);
    ASSERT_EQ(presentScreen(screen), 0) << SDL_GetError();
    if (!onSdl2Video()) {
        EXPECT_EQ(screen, SDL_GetVideoSurface());
        return;
    }
    Sdl2Surface* window = compatWindowSurface();
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(window->w, screen->w);
    ASSERT_EQ(window->h, screen->h);
    EXPECT_EQ(screen->pixels, window->pixels);
    EXPECT_EQ(pixelsDiffering(screen, window), 0);
}

// SDL 2 itself draws sdl12-compat's flips onto the window surface. Under sdl2-compat, SDL 3's
// renderer draws them elsewhere and the window surface holds only what the game drew there.
bool flipsLandOnWindowSurface() {
    return presentsDirectly() || dlopen("libSDL3.so.0", RTLD_LAZY | RTLD_NOLOAD) == nullptr;
}

// On sdl12-compat, what the window holds is the frame as drawn, wherever it is the same size.
void expectShownAsDrawn(const char* when) {
    if (!onSdl2Video()) {
        return;
    }
    Sdl2Surface* window = compatWindowSurface();
    ASSERT_NE(window, nullptr) << when;
    if (window->w == screen->w && window->h == screen->h) {
        if (flipsLandOnWindowSurface()) {
            EXPECT_EQ(pixelsDiffering(screen, window), 0) << when;
        }
    } else if (window->w >= screen->w && window->h >= screen->h) {
        // Scaled in whole steps, by one: the frame stands in the middle, drawn straight there.
        EXPECT_TRUE(presentsDirectly()) << when;
        EXPECT_EQ(pixelsDiffering(screen, window, (window->w - screen->w) / 2,
                                  (window->h - screen->h) / 2),
                  0)
            << when;
        EXPECT_EQ(bordersLit(screen, window), 0) << when << ": the frame stands on black";
    } else {
        EXPECT_FALSE(presentsDirectly()) << when << ": SDL 2 scales this window";
    }
}

// Fullscreen on sdl12-compat is a window the size of the display. In software, SDL 2 would scale
// the frame into it on every frame: instead it stands centred on black, drawn straight into the
// window as in a window of its own size. A mode the game set without
// looking again is shown the library's way.
TEST_F(Present, AWindowOfAnotherSizeIsShownTheLibrarysWay) {
    DisplayStatus display{true, true};
    screen = findDirectWindow(screen);
    toggleFullscreen(display);
    ASSERT_TRUE(display.videoOk) << SDL_GetError();
    paintGradient(screen);
    EXPECT_EQ(presentScreen(screen), 0) << SDL_GetError();
    expectShownAsDrawn("fullscreen");
    toggleFullscreen(display);
    ASSERT_TRUE(display.videoOk) << SDL_GetError();
    EXPECT_EQ(presentsDirectly(), onSdl2Video()) << "windowed again";

    screen = SDL_SetVideoMode(kScreenWidth / 2, kScreenHeight / 2, kScreenDepth, SDL_SWSURFACE);
    ASSERT_NE(screen, nullptr) << SDL_GetError();
    paintGradient(screen);
    EXPECT_EQ(presentScreen(screen), 0) << SDL_GetError();
    expectShownAsDrawn("a smaller mode");
}

// SDL 2 replaces a window's surface once the window changes size (a window manager may impose
// one) and lets the old one go: no frame is drawn on it after that, even when the new one lands
// at the same place, and one drawn on it just before is dropped.
TEST_F(Present, AWindowResizedUnderTheGameIsNeverDrawnOnStale) {
    screen = findDirectWindow(screen);
    EXPECT_FALSE(keepDrawingSurface(screen)) << "nothing changed";
    if (!onSdl2Video()) {
        return;
    }
    using SetSize = void (*)(void*, int, int);
    auto setSize = reinterpret_cast<SetSize>(sdl2Call("SDL_SetWindowSize"));
    void* window = compatWindow();
    ASSERT_TRUE(setSize != nullptr && window != nullptr);

    // Resized and given its size back among one frame's events: a new surface of the same size.
    setSize(window, kScreenWidth / 2, kScreenHeight / 2);
    setSize(window, kScreenWidth, kScreenHeight);
    EXPECT_TRUE(keepDrawingSurface(screen)) << "a new surface, to be drawn whole";
    EXPECT_TRUE(presentsDirectly());
    ASSERT_NE(compatWindowSurface(), nullptr);
    EXPECT_EQ(screen->pixels, compatWindowSurface()->pixels);
    paintGradient(screen);
    EXPECT_EQ(presentScreen(screen), 0) << SDL_GetError();
    expectShownAsDrawn("a new surface of the same size");

    // Resized after a frame was drawn and left so: SDL 2 scales it, and from the next frame on
    // the game draws on the video surface and flips.
    paintGradient(screen);
    setSize(window, kScreenWidth / 2, kScreenHeight / 2);
    EXPECT_EQ(presentScreen(screen), kFrameLost);
    EXPECT_FALSE(presentsDirectly());
    EXPECT_EQ(screen, SDL_GetVideoSurface());
    paintGradient(screen);
    EXPECT_EQ(presentScreen(screen), 0) << SDL_GetError();
}
