// The game-over screen: final scores, and a name for each score that enters the table.
#pragma once

#include "screens/textInput.h"

// The first drawing after a game: whose name entry comes first.
void chooseEntryTurn();
void showGameOver(TextInput& field);
// The game-over state's drawing, the first after a game: chooses the entry turn, then shows it.
void showGameOverOpening(TextInput& field);
// Typing and Enter for player 1 (or the single player).
void handlePlayer1Entry(const SDL_Event& event, TextInput& field);
// Typing and Enter for player 2.
void handlePlayer2Entry(const SDL_Event& event, TextInput& field);
// Whether the name-entry screen shown takes a name: its player's score enters the table.
bool nameWanted();
