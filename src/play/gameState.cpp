// The state that says which screen is shown.
#include "play/gameState.h"

ScreenState screenState;
GameState& gameState = screenState.gameState;
