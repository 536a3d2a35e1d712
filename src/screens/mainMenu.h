// The main menu: music, scrolling sky, title, decorations, START/EXIT and the 1P/2P choice.
#pragma once

#include "screens/button.h"

// The menu's state, one record.
struct MenuState {
    Sint32 decorationsOn = 0; // the d key's flying decorations; kept for the whole run
    Button startButton;       // its click opens the mode choice
    Button exitButton;        // its click ends the game
    Button onePlayerButton;   // its click starts a one-player game; stays clicked through it
    Button twoPlayerButton;   // its click starts a two-player game; stays clicked through it
    bool tableWaits = false;  // H was pressed before the table's picture came
};
extern MenuState menuState;

extern Sint32& decorationsOn;
extern Button& startButton;
extern Button& exitButton;
extern Button& onePlayerButton;
extern Button& twoPlayerButton;

void handleMenuEvent(const SDL_Event& event);
// Once a frame: music, sky, decorations, title and buttons; a click on 1P or 2P starts its game
// here (play owns the start and the mode).
void menuFrame();
// Releases the labels of the menu's four buttons at the end of the game.
void freeMenuButtons();
