// What a gamepad does on each screen: in play it flies its player; elsewhere its buttons and
// directions press the keys a player would (Enter, Esc, the arrows), and on a name entry it
// spells the name letter by letter, as arcade cabinets do.
#pragma once

#include <SDL.h>
#include <string>

#include "screens/textInput.h"

// One joystick event stands for at most this many key events.
constexpr int kMostPadKeys = 4;
// The letters a pad spells names with, in the order up steps through them.
inline constexpr char kPadLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 ";

// Which player a pad flies (0 for player 1), or -1 for none: in a one-player game every pad flies
// the one player; in a two-player game the first pad flies player 1 and the second player 2, but
// a lone pad flies player 2 while player 1 keeps the arrows. A pad is counted at its place among
// the pads as they were opened, so one pulled out mid-game changes no other pad's player.
int padPlayer(int pad, int openPads, int players);

// A name as a pad spells it: the letter under the cursor changes, the cursor moves along.
struct PadName {
    std::string text;
    int cursor; // the letter edited; text's length for the empty place after the name
};
enum class PadStep { Up, Down, Left, Right };
// Up and down step the letter under the cursor through kPadLetters (on the empty place after the
// name they start a letter); right moves on to the next place, left back. A name never outgrows
// kNameLimit.
PadName stepPadName(PadName name, PadStep step);

// Takes the joystick event given: flies the pad's player or spells the name, and
// fills keys with the key events the pad stands for here; returns how many.
int takePadEvent(const SDL_Event& event, TextInput& field, SDL_Event keys[kMostPadKeys]);
// Back to a run's start: at the menu with no screen of an earlier run remembered, and no name
// half spelled.
void resetPadControl();
// A run looks for its pads as it starts: the menu looks for new ones only a while from now.
void notePadsOpened();
// Once a pass, before the drawing: pads found on the way back to the menu, the pads' directions
// flown again as play resumes, and a pad pulled out mid-game pausing it.
void followPads();
// Over a name entry's frame, once a pad has spelled on it: the place it edits, underlined.
void drawPadCursor(const TextInput& field);
