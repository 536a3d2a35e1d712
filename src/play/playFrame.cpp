// One frame of play: the field, the sounds, the timers, the end of the game, motion, collisions,
// and the picture from back to front. Things move before they are tested and are tested before
// they are drawn.
#include "play/playFrame.h"

#include "media/assets.h"
#include "media/sound.h"
#include "play/coin.h"
#include "play/collision.h"
#include "play/gameState.h"
#include "play/newGame.h"
#include "play/obstacles.h"
#include "play/player.h"
#include "play/playerSlots.h"
#include "play/runTimer.h"
#include "play/scrollingBackground.h"
#include "system/clock.h"
#include "system/window.h"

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
static void timeFollowsFall(const PlayerSlot& slot) {
    if (slot.player.falling) {
        slot.timer.pause();
    } else {
        slot.timer.unpause();
    }
}

// The game-over screen opens with the next pass.
static void endGame() {
    gameState = STATE_GAME_OVER;
}

static bool everyPlayerIsOut() {
    for (int i = 0; i < playerCount(); ++i) {
        if (!isOut(playerSlots[i].player)) {
            return false;
        }
    }
    return true;
}

// Player 1 may already be out while player 2 flies on; the game ends once all are gone.
static void updateTimersAndEnd() {
    for (int i = 0; i < playerCount(); ++i) {
        timeFollowsFall(playerSlots[i]);
    }
    if (playerCount() == 0 || !everyPlayerIsOut()) {
        return;
    }
    endGame();
    for (int i = 0; i < playerCount(); ++i) {
        playerSlots[i].timer.pause();
    }
}

static void moveEverything() {
    for (int i = 0; i < playerCount(); ++i) {
        movePlayer(playerSlots[i].player);
    }
    for (Sprite& obstacle : obstacles) {
        moveSprite(obstacle);
    }
    moveSprite(coin);
}

static bool eitherIsSpared() {
    for (const PlayerSlot& slot : playerSlots) {
        if (slot.player.immune || slot.player.falling) {
            return true;
        }
    }
    return false;
}

static void testCollisions() {
    for (int i = 0; i < playerCount(); ++i) {
        const PlayerSlot& slot = playerSlots[i];
        checkPlayerHits(slot.player, slot.timer, slot.hitTime);
    }
    if (playerCount() == kMaxPlayers && !eitherIsSpared()) {
        pushPlayers();
    }
}

// Back to front: sky, coin, characters, obstacles, hearts, scores. The sky covers the last
// frame, so the screen is never cleared.
static void drawScene() {
    scrollBackground();
    showSprite(coin);
    for (int i = 0; i < playerCount(); ++i) {
        drawPlayer(playerSlots[i].player);
    }
    for (Sprite& obstacle : obstacles) {
        showSprite(obstacle);
    }
    for (int i = 0; i < playerCount(); ++i) {
        drawPlayerHearts(i);
    }
}

// One player's score stands in the middle; two stand near the edges of their hearts.
static void drawScores() {
    for (int i = 0; i < playerCount(); ++i) {
        const PlayerSlot& slot = playerSlots[i];
        slot.timer.showScore(kScoreRow, playerCount() == 1 ? SCORE_CENTER : slot.playScore);
    }
}

// What the drawing once stepped as it drew: the coin's spin, which picks its next clip.
static void animateField() {
    animateSprite(coin);
    for (Sprite& obstacle : obstacles) {
        animateSprite(obstacle);
    }
}

static void countScores() {
    for (int i = 0; i < playerCount(); ++i) {
        playerSlots[i].timer.countScore();
    }
}

void advancePlay() {
    updateField();
    updateTimersAndEnd();
    moveEverything();
    testCollisions();
    animateField();
    countScores();
}

void drawPlay() {
    drawScene();
    drawScores();
}

// The sounds change nothing in play: they follow the field's step as they always have.
void playFrame() {
    keepPlaySounds();
    advancePlay();
    drawPlay();
}

void freezeRunTimers() {
    for (int i = 0; i < playerCount(); ++i) {
        playerSlots[i].timer.pause();
    }
}

void skipUnrunTime(Uint32 lastPassStart, Uint32 passStart) {
    Uint32 unrun = unrunTime(lastPassStart, passStart, kFramePeriodMs);
    for (const PlayerSlot& slot : playerSlots) {
        slot.timer.skip(unrun);
    }
}
