// Where the common gamepads have the buttons the game uses, by the name and the counts of
// buttons and hats that SDL 1.2 reports for them.
#pragma once

// Where a layout has the buttons the game uses; dpadFirst is the first of four buttons holding
// the d-pad (up, down, left, right), for pads whose d-pad is no hat; -1 where it is a hat.
struct PadLayout {
    int south;
    int east;
    int start;
    int dpadFirst;
};

// What SDL says of a pad: enough to tell the common pads and their drivers apart.
struct PadSignature {
    const char* name; // may be null
    int buttons;
    int hats;
};

// The layout of a pad the table of common pads knows, into *layout; false for a pad it does not.
bool knownPadLayout(const PadSignature& pad, PadLayout* layout);
