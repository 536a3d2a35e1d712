// One frame of play: the field, the sounds, the timers, the end of the game, motion, collisions,
// and the picture from back to front. Things move before they are tested and are tested before
// they are drawn.
#include "play/playFrame.h"

#include "play/coin.h"
#include "play/collision.h"
#include "play/obstacles.h"
#include "play/player.h"
#include "play/runTimer.h"
#include "screens/mainMenu.h"
#include "screens/nameEntryKeys.h"
#include "screens/scrollingBackground.h"
#include "shell/assets.h"
#include "shell/gameState.h"
#include "shell/sound.h"
#include "shell/window.h"

static constexpr Sint16 kScoreRow = 5;

static void updateField() {
    advanceDifficulty();
    cullObstacles();
    if (spriteCount < maxSprites) {
        spawnObstacle(speedLevel);
    }
    prepareCoin();
}

// The wind loops under play and the menu music stops. An ambience that cannot start is tried
// again next frame; the game is drawn all the same.
static void keepPlaySounds() {
    keepAmbienceLooping();
    stopMusic();
}

// A character's run time stands still while it falls.
static void timeFollowsFall(const Player& player, RunTimer& timer) {
    if (player.falling) {
        timer.pause();
    } else {
        timer.unpause();
    }
}

static bool belowWindow(const Player& player) {
    return player.box.y > kScreenHeight;
}

// The game-over screen opens with the next pass; the keys still held for flying are not a name.
static void endGame() {
    gameState = STATE_GAME_OVER;
    openNameEntryKeys();
}

static void endOnePlayerGame() {
    if (isOnePlayerGame() && player1.hearts <= 0 && belowWindow(player1)) {
        endGame();
        timer1.pause();
    }
}

// Player 1 may already be out while player 2 flies on; the game ends once both are gone.
static void endTwoPlayerGame() {
    if (player2.hearts <= 0 && belowWindow(player1) && belowWindow(player2)) {
        endGame();
        timer1.pause();
        timer2.pause();
    }
}

static void updateTimersAndEnd() {
    timeFollowsFall(player1, timer1);
    endOnePlayerGame();
    if (isTwoPlayerGame()) {
        timeFollowsFall(player2, timer2);
        endTwoPlayerGame();
    }
}

static void moveEverything() {
    movePlayer(player1);
    if (isTwoPlayerGame()) {
        movePlayer(player2);
    }
    for (Sprite& obstacle : obstacles) {
        moveSprite(obstacle);
    }
    moveSprite(coin);
}

static bool eitherIsSpared() {
    return player1.immune || player1.falling || player2.immune || player2.falling;
}

static void testCollisions() {
    checkPlayerHits(player1, timer1, hitTime1);
    if (!isTwoPlayerGame()) {
        return;
    }
    checkPlayerHits(player2, timer2, hitTime2);
    if (!eitherIsSpared()) {
        pushPlayers();
    }
}

// Back to front: sky, coin, characters, obstacles, hearts, scores. The sky covers the last
// frame, so the screen is never cleared.
static void drawScene() {
    scrollBackground();
    drawSprite(coin);
    drawPlayer(player1);
    if (isTwoPlayerGame()) {
        drawPlayer(player2);
    }
    for (Sprite& obstacle : obstacles) {
        drawSprite(obstacle);
    }
    drawPlayer1Hearts();
    if (isTwoPlayerGame()) {
        drawPlayer2Hearts();
    }
}

static void drawScores() {
    if (isOnePlayerGame()) {
        timer1.showScore(kScoreRow, SCORE_CENTER);
    }
    if (isTwoPlayerGame()) {
        timer1.showScore(kScoreRow, SCORE_LEFT_NEAR);
        timer2.showScore(kScoreRow, SCORE_RIGHT_NEAR);
    }
}

void playFrame() {
    updateField();
    keepPlaySounds();
    updateTimersAndEnd();
    moveEverything();
    testCollisions();
    drawScene();
    drawScores();
}
