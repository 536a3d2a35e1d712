// The keys, shown: the hint lines of the menu, the 1P/2P choice, the pause, the game-over and
// high-score screens, and the panel of the controls overlay that F1 opens on every screen.
#pragma once

#include <SDL.h>

// Renders every hint and the overlay's lines with the hint's 20-point font; false (with SDL's
// error set) if one cannot be rendered.
bool renderKeyHints();
// Releases them at the end of the game.
void freeKeyHints();
// Renders them again once the players' keys have changed: the hints name the keys as set.
void refreshKeyHints();

// The menu's foot, right of the fullscreen hint: F1 for the keys, H for the table.
void drawMenuKeyHints();
// Under 1P and 2P: how to go back.
void drawModeChoiceHint();
// The game-over screen's foot: type a name and press Enter, or only press Enter.
void drawGameOverHint(bool nameWanted);
// Under "PAUSE": the keys that resume; the button below is the way to the menu.
void drawPauseHint();
// The high-score table's foot: the keys that go back to the menu, and those that pick a replay
// to watch where a row has one.
enum class TableHint { GoBack, PickReplay, WatchPicked, Unplayable };
void drawHighScoresHint(TableHint which = TableHint::GoBack);
// The watch screen's foot: pause, fast and leave while the replay runs; the way back once over.
void drawWatchHint(bool over);

// The overlay's panel over the frame just drawn: the keys, each as set.
void drawControlsPanel();
// The paper every page over the game is drawn on: the keys overlay, the Controls screen and the
// menu's notes, one colour.
Uint32 paperColour();
