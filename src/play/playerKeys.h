// The players' keys through their slots: each player's own, the pause key, and the keys held now.
#pragma once

#include <SDL.h>

// Every player's keys from the event: each player's own, in player order. A game whose
// window loses the keyboard or is minimised pauses, as Esc would pause it.
void handlePlayEvent(const SDL_Event& event);
// Pauses the game in play as player 1's Esc does: the pause sound, the pause screen, every key
// let go.
void pausePlay();
// One player's keys from the event (0 for player 1); player 1's ESC toggles pause.
void handlePlayerKey(const SDL_Event& event, int slot);
// One player's direction keys as the keyboard holds them now (0 for player 1): after a pause, in
// which no key event reached the character.
void followHeldKeys(int slot);
