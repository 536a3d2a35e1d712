// The one way the game's kept state goes back to how the program began with it.
#pragma once

// Every module's state record back at its starting values: start-up, the way out and the tests
// call it, and nothing is set back anywhere else. What is loaded (pictures, sounds, captions),
// what the machine gave (the window, the pads) and the command line are not state: they are
// loaded and freed, opened and closed, read once.
void resetGameState();
