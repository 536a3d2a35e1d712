// The state that says which screen is shown, and the shared event record.
#include "play/gameState.h"

GameState gameState = STATE_MENU;
SDL_Event event;
