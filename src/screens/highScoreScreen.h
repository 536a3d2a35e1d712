// The high-score screen: the table drawn row by row, a mark on each row whose game can be
// watched; Enter or a left click leaves it, unless a row to watch is picked or clicked.
#pragma once

#include <SDL.h>

// Which row the keys or the pointer picked to watch, and one that would not play.
struct HighScoreScreenState {
    int picked = -1;  // a row with a replay; -1 for none
    int refused = -1; // the row last asked for whose replay could not be played; -1 for none
};
extern HighScoreScreenState highScoreScreen;

void showHighScores();
void handleHighScoresEvent(const SDL_Event& event);
