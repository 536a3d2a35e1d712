// The game-over screen: the final scores, and a name entry for each score that enters the table.
#include "screens/gameOver.h"

#include "play/runTimer.h"
#include "scores/highScoreFile.h"
#include "scores/highScoreTable.h"
#include "screens/centring.h"
#include "screens/mainMenu.h"
#include "screens/nameEntryKeys.h"
#include "shell/sound.h"
#include "shell/assets.h"
#include "shell/captions.h"
#include "shell/gameState.h"

static constexpr Sint16 kYourScoreY = 80;
static constexpr Sint16 kScoreCaptionY = 40;
static constexpr Sint16 kHeadingsY = 80;
static constexpr Sint16 kScoresY = 130;
static constexpr Sint16 kNewHighScoreY = 240;
static constexpr Sint16 kEnterNameY = 280;
static constexpr Sint16 kNoNewHighScoreY = 260;

void chooseEntryTurn() {
    // Player 1 goes first unless only player 2's score enters the table.
    bool secondOnly = isTwoPlayerGame() && !beatsTable(timer1.score) && beatsTable(timer2.score);
    gameState = secondOnly ? STATE_ENTRY_P2 : STATE_ENTRY_P1;
}

static void showNameEntry(SDL_Surface* heading, SDL_Surface* prompt, TextInput& field) {
    showCentred(heading, kNewHighScoreY);
    showCentred(prompt, kEnterNameY);
    field.showCentered();
}

static void showOnePlayerResult(TextInput& field) {
    showCentred(yourScoreCaption, kYourScoreY);
    timer1.showScore(kScoresY, SCORE_CENTER);
    if (beatsTable(timer1.score)) {
        showNameEntry(newHighScoreCaption, enterNameCaption, field);
    } else {
        showCentred(noNewHighScoreCaption, kNoNewHighScoreY);
    }
}

static void showTwoPlayerResult(TextInput& field) {
    showCentred(scoreCaption, kScoreCaptionY);
    showCentred(playerHeadingsCaption, kHeadingsY);
    timer1.showScore(kScoresY, SCORE_LEFT_FAR);
    timer2.showScore(kScoresY, SCORE_RIGHT_FAR);
    if (gameState == STATE_ENTRY_P1 && beatsTable(timer1.score)) {
        showNameEntry(player1HighScoreCaption, enterNameCaption2, field);
    } else if (gameState == STATE_ENTRY_P2 && beatsTable(timer2.score)) {
        showNameEntry(player2HighScoreCaption, enterNameCaption2, field);
    } else {
        showCentred(noNewHighScoreCaption, kNoNewHighScoreY);
    }
}

void showGameOver(TextInput& field) {
    if (!isOnePlayerGame() && !isTwoPlayerGame()) {
        return;
    }
    keepMusicPlaying();
    applySurface(0, 0, menuBackground, nullptr);
    if (isOnePlayerGame()) {
        showOnePlayerResult(field);
    } else {
        showTwoPlayerResult(field);
    }
}

// Enter records the score and writes the table at once, so a later crash or a failed exit cannot
// lose it.
static void confirmEntry(TextInput& field, Sint32 score) {
    playClickSound();
    insertHighScore(field.text, score);
    saveHighScores(); // a failed save keeps the old file, and the table stays in memory for exit
    field.setText("");
}

static bool isEnter() {
    return event.type == SDL_KEYDOWN && event.key.keysym.sym == SDLK_RETURN;
}

// The table comes next: the name screens are over, and with them the key repeat.
static void showTable() {
    gameState = STATE_HIGH_SCORES;
    closeNameEntryKeys();
}

void handlePlayer1Entry(TextInput& field) {
    if (!nameEntryTakesEvent()) {
        return;
    }
    if (beatsTable(timer1.score)) {
        field.handleInput();
    }
    if (!isEnter()) {
        return;
    }
    // A score outside the table is offered too; the table's own limit turns it away.
    confirmEntry(field, timer1.score);
    if (isTwoPlayerGame() && beatsTable(timer2.score)) {
        // Player 2's screen opens: what player 1 still types or holds does not reach it.
        gameState = STATE_ENTRY_P2;
        openNameEntryKeys();
    } else {
        showTable();
    }
}

void handlePlayer2Entry(TextInput& field) {
    if (!isTwoPlayerGame() || !beatsTable(timer2.score) || !nameEntryTakesEvent()) {
        return;
    }
    field.handleInput();
    if (isEnter()) {
        confirmEntry(field, timer2.score);
        showTable();
    }
}
