// Which key presses reach a name-entry screen, and the key repeat those screens alone have.
#pragma once

#include <SDL.h>
#include <bitset>

// Keys pressed this soon after a name-entry screen opens were meant for the game just ended (or
// for the name before): they do nothing there.
constexpr Uint32 kNameEntryGuardMs = 500;

// A name-entry screen opens: keys held now or pressed in its first half second are ignored until
// released, and held keys repeat at the desktop's usual rate.
void openNameEntryKeys();
// The last name-entry screen closes: play and the other screens keep no key repeat.
void closeNameEntryKeys();
// Whether the name-entry screen shown opened less than kNameEntryGuardMs ago: a gamepad's
// directions then are still the flight's.
bool nameEntryOpening();
// Whether the key event given is for the name-entry screen shown; false for a press
// it must ignore. Every other event passes.
bool nameEntryTakesEvent(const SDL_Event& event);

// What the guard holds between events: the replay digests it.
struct NameEntryGuard {
    Uint32 openedAt = 0;                // the game's ticks when the last name entry opened
    std::bitset<SDLK_LAST> ignoredKeys; // keys whose presses (and repeats) go unseen until released
};
NameEntryGuard nameEntryGuard();
// Back to no name entry opened and no key ignored.
void resetNameEntryKeys();
