// The controls overlay behind F1: opened over every screen, closed by the next key or click, and
// the way on to the Controls screen.
#pragma once

#include <SDL.h>

struct ControlsOverlay {
    bool controlsShown = false; // the overlay is over the screen; keys and clicks close it
};
extern ControlsOverlay controlsOverlay;
extern bool& controlsShown;

// F1 opens and closes the overlay (pausing a game in play first, as Esc does); while it is shown,
// C goes on to the Controls screen, and any other key or a click closes it and does nothing else.
// On the menu C opens the Controls screen. True when the event was taken here.
bool takeControlsEvent(const SDL_Event& event);
// Over the frame just drawn, while the overlay is shown.
void drawControls();
