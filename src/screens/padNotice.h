// The short notice that names a pad the game has just found.
#pragma once

#include <SDL.h>

// How long a found pad's name stays on the screen.
constexpr Uint32 kPadNoticeMs = 2500;

// A pad was found: its name is shown for a moment (the last one found, if several were).
void notePadFound(const char* name);
// Over the frame just drawn, while the notice is recent.
void drawPadNotice();
// The text of the notice shown, "" for none: for the tests and the replay.
const char* padNoticeText();
// Lets the notice go: at the end of the game.
void freePadNotice();
// Back to no notice noted.
void resetPadNotice();
