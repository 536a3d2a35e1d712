// The Controls screen: each player's four directions and player 1's pause key set by pressing
// the new key, a pad chosen for each player, and everything put back to the defaults. It opens
// over the menu (C) and from the keys overlay (C again), and keeps what is set in the settings.
#pragma once

#include <SDL.h>
#include <string>

// The rows, top to bottom: player 1's keys, player 2's, the pads, the defaults, and the way out.
enum ControlsRow {
    kRowPlayer1Up,
    kRowPlayer1Down,
    kRowPlayer1Left,
    kRowPlayer1Right,
    kRowPause,
    kRowPlayer2Up,
    kRowPlayer2Down,
    kRowPlayer2Left,
    kRowPlayer2Right,
    kRowPlayer1Pad,
    kRowPlayer2Pad,
    kRowDefaults,
    kRowDone,
    kControlsRowCount
};

// What the screen shows: whether it is open, the row chosen, and whether it waits for a key.
struct ControlsLook {
    bool shown = false;
    int row = 0;
    bool waitingForKey = false;
};

// The screen's look and the line under its rows (why a key was refused), one record.
struct ControlsScreenState {
    ControlsLook look;
    std::string message;
};
extern ControlsScreenState controlsScreen;
extern ControlsLook& controlsLook;

// Opens the screen on its first row.
void openControlsScreen();
// While the screen is open it takes every key and click (true); F11 and the sound's keys pass on,
// except while a new key is awaited. Up and down
// choose a row, Enter or Space acts on it, Esc closes (or, while a key is awaited, keeps the old).
bool takeControlsScreenEvent(const SDL_Event& event);
// Over the frame just drawn, while the screen is open.
void drawControlsScreen();
// The line under the rows: what the last key pressed did ("" for nothing yet).
const char* controlsMessage();
