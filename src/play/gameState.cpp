// The state that says which screen is shown, and the shared event record.
#include "play/gameState.h"

ScreenState screenState;
GameState& gameState = screenState.gameState;
SDL_Event& event = screenState.event;
