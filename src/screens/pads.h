// The gamepads: which are open, each one's button layout by name, and what one joystick event
// changes on a pad (its four directions, its south, east and Start buttons).
#pragma once

#include <SDL.h>

#include "play/player.h"
#include "screens/padLayouts.h"

constexpr int kMostPads = 2;
// The stick counts as pushed only past this distance from its centre, in any direction: a worn
// stick resting a little off centre flies nobody. About a quarter of the way out, as most pads'
// own drivers advise.
constexpr Sint16 kStickDeadZone = 8000;

// A pad as the game follows it: the directions held by its hat, its stick and its d-pad buttons.
struct Pad {
    int index;            // SDL's number for the pad, as its events carry it
    int place;            // its place among the pads as they were opened (0 the first)
    SDL_Joystick* device; // null for a pad a test stands in
    PadLayout layout;
    Uint8 hat;             // SDL_HAT_* bits
    Sint16 stickX, stickY; // where the left stick stands
    HeldKeys stick;
    HeldKeys dpadButtons;
};

enum class PadButton { None, South, East, Start };

// What one joystick event did to one pad: the directions before and after, and a button.
struct PadChange {
    int pad; // the pad's place among the open pads (0 the first), -1 for no pad of ours
    HeldKeys before;
    HeldKeys after;
    PadButton button;
    bool pressed; // the button went down (false: it came up)
};

extern Pad pads[kMostPads]; // the open pads, the first padCount of them
extern int padCount;        // how many are open
// How many were open after the last opening: a pad pulled out leaves the others their places.
extern int padsOpened;

// The layout for a pad of this name with so many buttons and hats: a browser's standard pad, else
// from the table of common pads, else the browser's standard layout for a pad without a hat, else
// a sensible default.
PadLayout padLayoutFor(const char* name, int buttons, int hats);
// Opens up to kMostPads of the pads SDL sees now; returns how many are open.
int openPads();
// Closes them, restarts SDL's joystick subsystem (SDL 1.2 sees a pad plugged in later only
// then) and opens the pads it finds.
void reopenPads();
// Opens pads that appeared since (a browser shows a pad only once a button is pressed on it).
void openNewPads();
// Whether the system shows more pads than at the last opening or the last call (never where it
// cannot say: a browser shows new pads to SDL itself).
bool morePadsPluggedIn();
// Closes every pad; the subsystem stays up.
void closePads();
// A pad followed without a device, as the tests stand one in.
void addPad(int index, const PadLayout& layout);
// The directions a stick standing at (x, y) holds (y grows downwards): none within the round dead
// zone; beyond it one of eight, each as wide as the others, so a push straight up at full tilt
// is up alone however the stick wobbles within 22.5 degrees of it.
HeldKeys stickDirections(Sint16 x, Sint16 y);
// The directions a pad holds now.
HeldKeys padDirections(const Pad& pad);
// Applies the joystick event given to the pad it names.
PadChange takePadChange(const SDL_Event& event);
// Whether the event is a joystick event.
bool isPadEvent(const SDL_Event& event);

// Whether an open pad is still there; tests install their own.
using PadPresence = bool (*)(const Pad& pad);
void setPadPresence(PadPresence presence);
// Closes and forgets every open pad that has gone since it was opened; true if one had.
bool dropLostPads();
