// The players' keys through their slots: play's handler, the pause key, the keys held after a
// pause.
#include "play/playerKeys.h"

#include "media/assets.h"
#include "media/sound.h"
#include "play/gameState.h"
#include "play/newGame.h"
#include "play/playerSlots.h"
#include "system/platform.h"

// ESC switches between play and pause whether or not its sound can be played. Keys released
// during the pause are never seen, so both characters let go of everything here.
static void togglePause() {
    playSoundOnce(kAnyFreeChannel, pauseSound);
    gameState = gameState == STATE_PLAY ? STATE_PAUSE : STATE_PLAY;
    for (const PlayerSlot& slot : playerSlots) {
        releaseKeys(slot.player);
    }
}

// Player 1's Esc pauses whatever pause key the player has set: it is the way back everywhere.
static bool isPauseKey(const SDL_Event& event, int slot, const KeyBinding& binding) {
    if (event.type != SDL_KEYDOWN && event.type != SDL_KEYUP) {
        return false;
    }
    SDLKey key = event.key.keysym.sym;
    return (binding.pause != SDLK_UNKNOWN && key == binding.pause) ||
           (slot == 0 && key == SDLK_ESCAPE);
}

// The pause key's release lets go of nothing: it is no direction, and the press that resumed the
// game has just taken up the directions still held.
void handlePlayerKey(const SDL_Event& event, int slot) {
    const PlayerSlot& own = playerSlots[slot];
    if (isPauseKey(event, slot, own.keys)) {
        if (event.type == SDL_KEYDOWN) {
            togglePause();
        }
        return;
    }
    applyDirectionKey(event, own.player, own.keys);
}

void pausePlay() {
    if (gameState == STATE_PLAY) {
        togglePause();
    }
}

void handlePlayEvent(const SDL_Event& event) {
    // Nobody plays an unseen game: whoever alt-tabs away or minimises finds it paused.
    if (playerLeftWindow(event)) {
        pausePlay();
        return;
    }
    for (int slot = 0; slot < playerCount(); ++slot) {
        handlePlayerKey(event, slot);
    }
}

static bool isHeld(const Uint8* held, int count, SDLKey key) {
    return key >= 0 && key < count && held[key] != 0;
}

void followHeldKeys(int slot) {
    const PlayerSlot& own = playerSlots[slot];
    int count = 0;
    const Uint8* held = heldKeys(&count);
    const KeyBinding& binding = own.keys;
    holdKeys(own.player,
             HeldKeys{isHeld(held, count, binding.up), isHeld(held, count, binding.down),
                      isHeld(held, count, binding.left), isHeld(held, count, binding.right)});
}
