// Which key presses reach a name-entry screen, and the key repeat those screens alone have.
#include "screens/nameEntryKeys.h"

#include "play/gameState.h"
#include "system/clock.h"
#include "system/platform.h"

#include "system/restart.h"

static NameEntryGuard entryGuard;
static Uint32& openedAt = entryGuard.openedAt;
// Keys whose press was ignored: their repeats are ignored too, until they are released.
static std::bitset<SDLK_LAST>& ignoredKeys = entryGuard.ignoredKeys;

void resetNameEntryKeys() {
    restart(entryGuard);
}

// A key held over from before the screen opened never types, not even once it starts repeating.
static void ignoreHeldKeys() {
    int count = 0;
    const Uint8* held = heldKeys(&count);
    for (int key = 0; key < count && key < SDLK_LAST; ++key) {
        ignoredKeys[key] = held[key] != 0;
    }
}

void openNameEntryKeys() {
    openedAt = gameTicks();
    ignoreHeldKeys();
    // Turned off first, so a key repeating on the screen before starts no repeat on this one.
    SDL_EnableKeyRepeat(0, 0);
    SDL_EnableKeyRepeat(SDL_DEFAULT_REPEAT_DELAY, SDL_DEFAULT_REPEAT_INTERVAL);
}

void closeNameEntryKeys() {
    SDL_EnableKeyRepeat(0, 0);
    ignoredKeys.reset();
}

bool nameEntryOpening() {
    return gameTicks() - openedAt < kNameEntryGuardMs;
}

NameEntryGuard nameEntryGuard() {
    return entryGuard;
}

bool nameEntryTakesEvent(const SDL_Event& event) {
    if (event.type != SDL_KEYDOWN && event.type != SDL_KEYUP) {
        return true;
    }
    SDLKey key = event.key.keysym.sym;
    if (key < 0 || key >= SDLK_LAST) {
        return true;
    }
    if (event.type == SDL_KEYUP) {
        ignoredKeys[key] = false;
        return true;
    }
    if (nameEntryOpening()) {
        ignoredKeys[key] = true;
    }
    return !ignoredKeys[key];
}
