// The start of every game: the field, the players and their timers, and the mode it runs in.
#include "play/newGame.h"

#include "play/coin.h"
#include "play/gameState.h"
#include "play/obstacles.h"
#include "play/playerSlots.h"
#include "play/randomNumbers.h"
#include "play/recorder.h"
#include "system/clock.h"
#include "system/window.h"

GameMode gameMode;
Sint32& playersInGame = gameMode.playersInGame;

static constexpr Sint16 kStartX = 0;
static constexpr Sint16 kSoloStartY = (kScreenHeight - kPlayerHeight) / 2;
static constexpr Sint16 kPlayer1StartY = 160;
static constexpr Sint16 kPlayer2StartY = 320;
// Where each player starts, by the number of players.
static constexpr Sint16 kStartRows[kMaxPlayers][kMaxPlayers] = {
    {kSoloStartY, kSoloStartY},
    {kPlayer1StartY, kPlayer2StartY},
};

int playerCount() {
    return playersInGame;
}

static void restartTimer(RunTimer& timer) {
    timer.score = 0;
    timer.bonus = 0;
    timer.start();
}

void setUpGame(int players, std::uint32_t seed) {
    seedDice(seed);
    gameState = STATE_PLAY;
    playersInGame = players;
    for (int i = 0; i < players; ++i) {
        resetPlayer(playerSlots[i].player, kStartX, kStartRows[players - 1][i]);
    }
    resetObstacleField();
    parkCoin();
    for (int i = 0; i < players; ++i) {
        restartTimer(playerSlots[i].timer);
    }
    // The two seconds of immunity at the start run from now.
    for (int i = 0; i < players; ++i) {
        playerSlots[i].hitTime = playerSlots[i].timer.getTicks();
    }
}

// Every game is dealt its own seed, which its recording keeps, so it can be played again.
static void startGame(int players) {
    std::uint32_t seed = freshSeed();
    setUpGame(players, seed);
    startRecording(players, seed, gameTicks());
}

void startOnePlayerGame() {
    startGame(1);
}

void startTwoPlayerGame() {
    startGame(2);
}

void clearGameMode() {
    playersInGame = 0;
}
