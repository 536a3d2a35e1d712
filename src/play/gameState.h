// The screens of the game as states: the screen shown now, which screens move on by assigning.
#pragma once

#include <SDL.h>

using GameState = Sint32;

constexpr GameState STATE_MENU = 0;
constexpr GameState STATE_PLAY = 1;
constexpr GameState STATE_PAUSE = 2;
constexpr GameState STATE_GAME_OVER = 3;
constexpr GameState STATE_HIGH_SCORES = 4;
constexpr GameState STATE_QUIT = 5;
constexpr GameState STATE_ENTRY_P1 = 6;
constexpr GameState STATE_ENTRY_P2 = 7;
constexpr GameState STATE_WATCH = 8; // a recorded game of the table played back
constexpr int kStateCount = 9;

struct ScreenState {
    GameState gameState = STATE_MENU; // the screen shown now; screens move on only by assigning it
};
extern ScreenState screenState;

extern GameState& gameState;
