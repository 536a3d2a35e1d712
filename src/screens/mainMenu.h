// The main menu: music, scrolling sky, title, decorations, START/EXIT and the 1P/2P choice.
#pragma once

#include "screens/button.h"

extern Sint32 decorationsOn;   // the d key's flying decorations; kept for the whole run
extern Button startButton;     // its click opens the mode choice
extern Button exitButton;      // its click ends the game
extern Button onePlayerButton; // its click starts a one-player game; then the one-player flag
extern Button twoPlayerButton; // its click starts a two-player game; then the two-player flag

void handleMenuEvent();
void menuFrame();

// The mode of the game now running, from the latched 1P and 2P clicks.
inline bool isOnePlayerGame() {
    return onePlayerButton.clicked != 0;
}
inline bool isTwoPlayerGame() {
    return twoPlayerButton.clicked != 0;
}

// Game starts: reset the field, the players and their timers, and switch to play.
void startOnePlayerGame();
void startTwoPlayerGame();
