// The main menu: music, scrolling sky, title, decorations, START/EXIT and the 1P/2P choice.
#pragma once

#include "screens/button.h"

extern Sint32 decorationsOn;   // the d key's flying decorations; kept for the whole run
extern Button startButton;     // its click opens the mode choice
extern Button exitButton;      // its click ends the game
extern Button onePlayerButton; // its click starts a one-player game; stays clicked through it
extern Button twoPlayerButton; // its click starts a two-player game; stays clicked through it

void handleMenuEvent();
// Once a frame: music, sky, decorations, title and buttons; a click on 1P or 2P starts its game
// here (play owns the start and the mode).
void menuFrame();
// Releases the labels of the menu's four buttons at the end of the game.
void freeMenuButtons();
