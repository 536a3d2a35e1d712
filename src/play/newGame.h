// Starting a game, and the mode of the game that runs: how many players fly in it.
#pragma once

#include <SDL.h>
#include <cstdint>

struct GameMode {
    Sint32 playersInGame = 0; // 1 or 2 from a game's start until the menu shows START and EXIT
};
extern GameMode gameMode;
extern Sint32& playersInGame;

// The mode, as every part of the game asks it: 0 while no game runs, else 1 or 2.
int playerCount();
// Game starts: reset the field, the players and their timers, deal the dice a fresh seed, switch
// to play, and start recording the game.
void startOnePlayerGame();
void startTwoPlayerGame();
// The start of a game of so many players with the dice seeded so, and nothing recorded: what a
// recorded game is played back from.
void setUpGame(int players, std::uint32_t seed);
// The game is over for good: the menu shows START and EXIT again.
void clearGameMode();
