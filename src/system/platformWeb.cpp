// The browser's side of the platform seam: the page drives the frames, pictures carry white as
// alpha (a browser's SDL has no colour keys), and saved files go to the page's IndexedDB.
#include "system/platform.h"

#include <algorithm>
#include <emscripten.h>
#include <sys/stat.h>
#include <vector>

#include "system/pixelRow.h"

static constexpr int kFramesPerSecond = 30;
static constexpr Uint32 kAlphaShift = 24;

// A browser's C library starts with a umask of 0777: every file the game made would have no
// permission bits at all, and the high-score table, saved "successfully", could never be read
// again. A desktop session's usual mask is set before anything is written.
static constexpr mode_t kDesktopMask = 022;
static const mode_t startingMask = umask(kDesktopMask);

static bool (*framePass)(void*) = nullptr;
static void* frameContext = nullptr;

// The page may show something once the game has ended (EXIT, or a display that failed).
static void runOneFrame() {
    if (!framePass(frameContext)) {
        emscripten_cancel_main_loop();
        EM_ASM(if (Module.onGameEnded) Module.onGameEnded(););
    }
}

void runEveryFrame(bool (*pass)(void* context), void* context) {
    framePass = pass;
    frameContext = context;
    // Not simulating an endless loop: start-up's caller returns and the page stays responsive.
    emscripten_set_main_loop(runOneFrame, kFramesPerSecond, 0);
}

// The browser calls the next frame when it is due; sleeping on its main thread would stop the
// page.
void sleepMs(Uint32) {}

static bool isWhite(const Uint8* rgba) {
    return rgba[0] == kClearRed && rgba[1] == kClearGreen && rgba[2] == kClearBlue;
}

// A browser's surfaces are canvases: a lock copies their pixels out as RGBA bytes, the unlock
// copies them back.
static void clearWhitePixels(SDL_Surface* picture) {
    static constexpr int kBytesPerPixel = 4;
    static constexpr int kAlphaByte = 3;
    if (SDL_LockSurface(picture) != 0) {
        return;
    }
    for (int y = 0; y < picture->h; ++y) {
        Uint8* row = reinterpret_cast<Uint8*>(pixelRow(picture, y));
        for (int x = 0; x < picture->w; ++x) {
            Uint8* pixel = row + x * kBytesPerPixel;
            if (isWhite(pixel)) {
                pixel[kAlphaByte] = SDL_ALPHA_TRANSPARENT;
            }
        }
    }
    SDL_UnlockSurface(picture);
}

SDL_Surface* convertWithWhiteClear(SDL_Surface* loaded) {
    SDL_Surface* converted = SDL_DisplayFormatAlpha(loaded);
    if (converted != nullptr) {
        clearWhitePixels(converted);
    }
    return converted;
}

// The copy's pixels carry their white as alpha already.
SDL_Surface* copyWithWhiteClear(SDL_Surface* original) {
    return SDL_ConvertSurface(original, original->format, SDL_SWSURFACE);
}

bool isClearPixel(const SDL_PixelFormat*, Uint32 raw) {
    return (raw >> kAlphaShift) == SDL_ALPHA_TRANSPARENT;
}

bool colourKey(const SDL_Surface*, Uint32* key) {
    *key = 0;
    return false;
}

struct KeptAlpha {
    const SDL_Surface* picture;
    bool on;
    Uint8 alpha;
};
// The few pictures the game ever fades, each as it was last set.
static std::vector<KeptAlpha> keptAlphas;

int setSurfaceAlpha(SDL_Surface* picture, Uint32 flags, Uint8 alpha) {
    KeptAlpha kept{picture, (flags & SDL_SRCALPHA) != 0, alpha};
    auto same = std::find_if(keptAlphas.begin(), keptAlphas.end(),
                             [&](const KeptAlpha& k) { return k.picture == picture; });
    if (same == keptAlphas.end()) {
        keptAlphas.push_back(kept);
    } else {
        *same = kept;
    }
    return SDL_SetAlpha(picture, flags, alpha);
}

bool surfaceAlpha(const SDL_Surface* picture, Uint8* alpha) {
    for (const KeptAlpha& kept : keptAlphas) {
        if (kept.picture == picture) {
            *alpha = kept.alpha;
            return kept.on;
        }
    }
    *alpha = SDL_ALPHA_OPAQUE;
    return false;
}

const Uint8* heldKeys(int* count) {
    return SDL_GetKeyboardState(count);
}

// A browser's SDL tells of the page's focus and of its tab's visibility as window events.
bool playerLeftWindow(const SDL_Event& event) {
    return event.type == SDL_WINDOWEVENT && (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST ||
                                             event.window.event == SDL_WINDOWEVENT_HIDDEN);
}

// The page mounts data/'s kept files on IndexedDB; writing them out there is its business.
void keepWrittenFiles() {
    EM_ASM(if (Module.keepFiles) Module.keepFiles(););
}

// The page's favicon is the game's icon; a browser's SDL has no window icon to set.
bool windowHasIcon() {
    return false;
}

// The game's page sets Module.toggleFullscreen (its button calls the same); a page without one,
// such as the replay's, leaves F11 to SDL as on the desktop.
bool pageSwitchesFullscreen() {
    return EM_ASM_INT({
               if (!Module.toggleFullscreen)
                   return 0;
               Module.toggleFullscreen();
               return 1;
           }) != 0;
}

// A phone has no F11: only the page's button is named there.
const char* fullscreenHint() {
    return playedByTouch() ? "The page's Fullscreen button: fullscreen"
                           : "F11 or the page's button: fullscreen";
}

// The game's page outlives the game (Module.keepsGameAfterExit): a frozen last frame would be all
// EXIT could leave there.
bool exitEndsProgram() {
    return EM_ASM_INT({ return Module.keepsGameAfterExit ? 0 : 1; }) != 0;
}

void screenShown(const char* name) {
    EM_ASM(
        {
            if (Module.onScreenShown)
                Module.onScreenShown(UTF8ToString($0));
        },
        name);
}

bool soundWaitsForPlayer() {
    return EM_ASM_INT({ return Module.soundWaitsForPlayer ? 1 : 0; }) != 0;
}

// Whether the player has acted: the browser's own record where it keeps one, the page's where it
// does not.
bool soundMayStart() {
    return EM_ASM_INT({
               if (!Module.soundFilesHere)
                   return 0;
               if (navigator.userActivation && navigator.userActivation.hasBeenActive)
                   return 1;
               return Module.playerActed ? 1 : 0;
           }) != 0;
}

bool songComesLater() {
    return true;
}

bool picturesComeLater() {
    return true;
}

const char* ownTableName() {
    return "This browser";
}

// The game's page tells (Module.playedByTouch) before the game starts; the replay's page does not.
bool playedByTouch() {
    return EM_ASM_INT({ return Module.playedByTouch ? 1 : 0; }) != 0;
}

struct PageKey {
    int domKeyCode;
    SDLKey sym;
};

// The keys the page's touch controls and its name field send, by the DOM's key codes.
static constexpr PageKey kPageKeys[] = {
    {37, SDLK_LEFT},   {38, SDLK_UP},     {39, SDLK_RIGHT},    {40, SDLK_DOWN},
    {27, SDLK_ESCAPE}, {13, SDLK_RETURN}, {8, SDLK_BACKSPACE},
};

static SDLKey pageKeySym(int domKeyCode, int character) {
    for (const PageKey& key : kPageKeys) {
        if (key.domKeyCode == domKeyCode) {
            return key.sym;
        }
    }
    // A letter, digit or space: the key's symbol is its lower-case character.
    if (character >= 'A' && character <= 'Z') {
        return static_cast<SDLKey>(character - 'A' + 'a');
    }
    return static_cast<SDLKey>(character);
}

// Called by the page: a press or release from its touch controls or its name field, queued as
// the keyboard's would be. character is what the press types, 0 for none.
extern "C" EMSCRIPTEN_KEEPALIVE void pushPageKey(int domKeyCode, int character, int pressed) {
    SDL_Event key{};
    key.type = pressed != 0 ? SDL_KEYDOWN : SDL_KEYUP;
    key.key.state = pressed != 0 ? SDL_PRESSED : SDL_RELEASED;
    key.key.keysym.sym = pageKeySym(domKeyCode, character);
    key.key.keysym.unicode = static_cast<Uint16>(pressed != 0 ? character : 0);
    SDL_PushEvent(&key);
}
