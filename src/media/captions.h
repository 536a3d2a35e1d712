// The fixed texts of the screens, rendered once at start-up so drawing only blits them.
#pragma once

#include <SDL.h>

extern SDL_Surface* fullscreenHintCaption;   // "F11 Toggle Fullscreen on/off", 20 points
extern SDL_Surface* yourScoreCaption;        // one-player game over
extern SDL_Surface* newHighScoreCaption;     // one-player game over
extern SDL_Surface* enterNameCaption;        // one-player game over
extern SDL_Surface* noNewHighScoreCaption;   // game over, both modes
extern SDL_Surface* scoreCaption;            // two-player game over
extern SDL_Surface* playerHeadingsCaption;   // two-player game over
extern SDL_Surface* player1HighScoreCaption; // two-player game over, player 1's turn
extern SDL_Surface* player2HighScoreCaption; // two-player game over, player 2's turn
extern SDL_Surface* enterNameCaption2;       // two-player game over
extern SDL_Surface* pauseCaption;            // pause screen
extern SDL_Surface* highScoreCaption;        // high-score screen
extern SDL_Surface* tableHeadingsCaption;    // high-score screen
extern SDL_Surface* replayOverCaption;       // the watch screen, once the replay is over

// Renders all fourteen; false (with SDL's error set) if the font or a rendering fails.
bool renderCaptions();
// Releases them in the order they were rendered.
void freeCaptions();
