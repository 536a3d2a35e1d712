// The keys each player has chosen to fly and pause with, and the pad each one flies with: set on
// the Controls screen, kept in the settings file.
#pragma once

#include <SDL.h>
#include <string>

#include "play/player.h"

constexpr int kBoundPlayers = 2;

// What a key does for its player, in the order the Controls screen lists them.
enum KeyAction { kFlyUp, kFlyDown, kFlyLeft, kFlyRight, kPauseGame, kKeyActionCount };

// No pad chosen: the pads fly the players as they are found (see padPlayer).
constexpr int kAnyPad = -1;

// Player 1: the arrows and Esc; player 2: W A S D, and no pause key of its own.
constexpr KeyBinding kPlayer1Keys = {SDLK_UP, SDLK_DOWN, SDLK_LEFT, SDLK_RIGHT, SDLK_ESCAPE};
constexpr KeyBinding kPlayer2Keys = {SDLK_w, SDLK_s, SDLK_a, SDLK_d, SDLK_UNKNOWN};
extern const KeyBinding kDefaultBindings[kBoundPlayers];

// The players' keys and pads as set, and the settings file's draft of them while it is read, one
// record.
struct KeyChoices {
    KeyBinding keys[kBoundPlayers] = {kPlayer1Keys, kPlayer2Keys}; // what the players fly with now
    int pads[kBoundPlayers] = {kAnyPad,
                               kAnyPad}; // the place of the pad each flies with, or kAnyPad
    KeyBinding draft[kBoundPlayers] = {kPlayer1Keys, kPlayer2Keys};
    int draftPads[kBoundPlayers] = {kAnyPad, kAnyPad};
};
extern KeyChoices keyChoices;

extern KeyBinding (&keyBindings)[kBoundPlayers];
extern int (&padChoice)[kBoundPlayers];

// The key a player's binding gives an action; SDLK_UNKNOWN for none.
SDLKey boundKey(const KeyBinding& binding, int action);

enum class BindResult {
    Bound,      // the player's key for the action is the new one
    Reserved,   // the key keeps its own work on every screen (Esc, Enter, F1, F11, the sound's)
    OtherPlayer // the other player flies with it: two players never share a key
};
// Gives a player's action a new key. A key the same player uses for another action swaps with
// the old one, so no player is ever left with one key for two actions.
BindResult bindKey(int player, int action, SDLKey key);
// Whether a key keeps its own work and may be no player's.
bool isReservedKey(SDLKey key);
// Back to the arrows, W A S D, Esc and any pad.
void resetBindings();
// A key's name as the screens show it ("Up", "W", "Right Shift"); "-" for none.
std::string keyLabel(SDLKey key);

// The settings lines: "player1.up=273" (SDL's number for the key) and "player1.pad=-1". A line of
// another name is none of these (false); one of these with a value out of place is refused too.
// Lines read go to a draft, which keepReadBindings makes the bindings once the whole file has
// been read, if its keys hold together (false, and the bindings stay, if they do not).
void startReadingBindings();
bool readBindingLine(const std::string& key, const std::string& value);
bool keepReadBindings();
std::string bindingsText();
