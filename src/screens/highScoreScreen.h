// The high-score screen: the table drawn row by row; Enter or a left click leaves it.
#pragma once

#include <SDL.h>

void showHighScores();
void handleHighScoresEvent(const SDL_Event& event);
