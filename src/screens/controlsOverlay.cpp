// The controls overlay behind F1: what opens and closes it, and where its C leads.
#include "screens/controlsOverlay.h"

#include "play/gameState.h"
#include "play/playerKeys.h"
#include "screens/button.h"
#include "screens/controlsScreen.h"
#include "screens/keyHints.h"
#include "screens/pauseScreen.h"

ControlsOverlay controlsOverlay;
bool& controlsShown = controlsOverlay.controlsShown;

// The keys that keep working under the overlay, and do not close it: the window's own, and the
// sound's.
static bool passesUnderOverlay(SDLKey key) {
    return key == SDLK_F11 || key == SDLK_m || key == SDLK_MINUS || key == SDLK_KP_MINUS ||
           key == SDLK_PLUS || key == SDLK_EQUALS || key == SDLK_KP_PLUS;
}

// A pause draws its whole picture again once the overlay has gone from over it.
static void closeControls() {
    controlsShown = false;
    keepPauseThroughNewWindow();
}

static void openControls() {
    // Nobody reads the keys while flying: the game pauses first, as Esc pauses it.
    if (gameState == STATE_PLAY) {
        pausePlay();
    }
    controlsShown = true;
}

static bool isF1(const SDL_Event& event) {
    return event.type == SDL_KEYDOWN && event.key.keysym.sym == SDLK_F1;
}

static bool isKey(const SDL_Event& event, SDLKey key) {
    return event.type == SDL_KEYDOWN && event.key.keysym.sym == key;
}

bool takeControlsEvent(const SDL_Event& event) {
    if (!controlsShown) {
        if (isF1(event) && gameState != STATE_QUIT) {
            openControls();
            return true;
        }
        // On the menu C opens the Controls screen; elsewhere it is a letter or a player's key.
        if (isKey(event, SDLK_c) && gameState == STATE_MENU) {
            openControlsScreen();
            return true;
        }
        return false;
    }
    if (isKey(event, SDLK_c)) {
        closeControls();
        openControlsScreen(); // the game is paused already: F1 paused it
        return true;
    }
    if (event.type == SDL_KEYDOWN && !passesUnderOverlay(event.key.keysym.sym)) {
        closeControls();
        return true;
    }
    if (event.type == SDL_MOUSEBUTTONDOWN || event.type == SDL_MOUSEBUTTONUP) {
        // The click that closes the overlay presses nothing under it.
        leftPressState = kNoPressState;
        if (event.type == SDL_MOUSEBUTTONDOWN) {
            closeControls();
        }
        return true;
    }
    return false;
}

void drawControls() {
    if (controlsShown) {
        drawControlsPanel();
    }
}
