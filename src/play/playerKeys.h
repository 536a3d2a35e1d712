// The players' keys through their slots: each player's own, the pause key, and the keys held now.
#pragma once

// Every player's keys from the event record: each player's own, in player order. A game whose
// window loses the keyboard or is minimised pauses, as Esc would pause it.
void handlePlayEvent();
// Pauses the game in play as player 1's Esc does: the pause sound, the pause screen, every key
// let go.
void pausePlay();
// One player's keys from the event record (0 for player 1); player 1's ESC toggles pause.
void handlePlayerKey(int slot);
// One player's direction keys as the keyboard holds them now (0 for player 1): after a pause, in
// which no key event reached the character.
void followHeldKeys(int slot);
