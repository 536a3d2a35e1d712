// The game-over screen: the final scores, and a name entry for each score that enters the table.
#include "screens/gameOver.h"

#include "media/assets.h"
#include "media/captions.h"
#include "media/sound.h"
#include "play/gameState.h"
#include "play/newGame.h"
#include "play/playerSlots.h"
#include "play/recorder.h"
#include "play/runTimer.h"
#include "scores/highScoreFile.h"
#include "scores/highScoreTable.h"
#include "scores/tableReplays.h"
#include "scores/worldClient.h"
#include "screens/centring.h"
#include "screens/keyHints.h"
#include "screens/nameEntryKeys.h"
#include "system/clock.h"

static constexpr Sint16 kYourScoreY = 80;
static constexpr Sint16 kScoreCaptionY = 40;
static constexpr Sint16 kHeadingsY = 80;
static constexpr Sint16 kScoresY = 130;
static constexpr Sint16 kNewHighScoreY = 240;
static constexpr Sint16 kEnterNameY = 280;
static constexpr Sint16 kNoNewHighScoreY = 260;

// Each player's turn at the name entry: its screen, and the heading of a two-player game's entry.
struct EntryTurn {
    GameState state;
    SDL_Surface* const& heading;
};

static const EntryTurn kEntryTurns[kMaxPlayers] = {
    {STATE_ENTRY_P1, player1HighScoreCaption},
    {STATE_ENTRY_P2, player2HighScoreCaption},
};

static bool entersTable(int slot) {
    return beatsTable(playerSlots[slot].timer.score);
}

void chooseEntryTurn() {
    // Player 1 goes first unless only player 2's score enters the table.
    bool secondOnly = playerCount() == kMaxPlayers && !entersTable(0) && entersTable(1);
    gameState = kEntryTurns[secondOnly ? 1 : 0].state;
}

static void showNameEntry(SDL_Surface* heading, SDL_Surface* prompt, TextInput& field) {
    showCentred(heading, kNewHighScoreY);
    showCentred(prompt, kEnterNameY);
    field.showCentered();
}

static void showOnePlayerResult(TextInput& field) {
    showCentred(yourScoreCaption, kYourScoreY);
    playerSlots[0].timer.showScore(kScoresY, SCORE_CENTER);
    if (entersTable(0)) {
        showNameEntry(newHighScoreCaption, enterNameCaption, field);
    } else {
        showCentred(noNewHighScoreCaption, kNoNewHighScoreY);
    }
    drawGameOverHint(entersTable(0));
}

// The scores side by side, and the name entry of the player whose turn it is, if its score enters.
static void showTwoPlayerResult(TextInput& field) {
    showCentred(scoreCaption, kScoreCaptionY);
    showCentred(playerHeadingsCaption, kHeadingsY);
    for (const PlayerSlot& slot : playerSlots) {
        slot.timer.showScore(kScoresY, slot.gameOverScore);
    }
    for (int i = 0; i < kMaxPlayers; ++i) {
        if (gameState == kEntryTurns[i].state && entersTable(i)) {
            showNameEntry(kEntryTurns[i].heading, enterNameCaption2, field);
            drawGameOverHint(true);
            return;
        }
    }
    showCentred(noNewHighScoreCaption, kNoNewHighScoreY);
    drawGameOverHint(false);
}

void showGameOver(TextInput& field) {
    if (playerCount() == 0) {
        return;
    }
    keepMusicPlaying();
    applySurface(0, 0, menuBackground, nullptr);
    if (playerCount() == 1) {
        showOnePlayerResult(field);
    } else {
        showTwoPlayerResult(field);
    }
}

void showGameOverOpening(TextInput& field) {
    chooseEntryTurn();
    showGameOver(field);
}

// The recorded game the entry's score comes from, for the world table to replay: the last one
// that ended, which is this screen's.
static std::string finishedGameRecording() {
    const std::vector<std::uint8_t>& bytes = lastRecording();
    return std::string(bytes.begin(), bytes.end());
}

// Enter records the score and writes the table at once, so a later crash or a failed exit cannot
// lose it. A name entered goes to the world table as well, when the game talks to one.
static void confirmEntry(TextInput& field, int slot) {
    Sint32 score = playerSlots[slot].timer.score;
    playClickSound();
    if (entersTable(slot)) {
        sendToWorldTable(field.text.empty() ? kDefaultName : field.text, slot + 1, score,
                         finishedGameRecording(), gameTicks());
    }
    insertHighScore(field.text, score);
    // The game just ended is the one the recorder kept last; the row keeps it to be watched.
    keepReplay(highScores, field.text.empty() ? kDefaultName : field.text, score, lastRecording());
    // Never waits: a failed save keeps the old file, and while another game holds the lock the
    // entry stays in memory until a later frame (or the exit) saves it.
    saveTableAndReplays();
    field.setText("");
}

static bool isEnter(const SDL_Event& event) {
    return event.type == SDL_KEYDOWN && event.key.keysym.sym == SDLK_RETURN;
}

// The table comes next: the name screens are over, and with them the key repeat.
static void showTable() {
    gameState = STATE_HIGH_SCORES;
    closeNameEntryKeys();
}

// The next player's screen opens when its score still enters the table (player 1's entry may just
// have pushed it out): what this player still types or holds does not reach it.
static void passTurnOn(int slot) {
    int next = slot + 1;
    // The bound on the slots' own count as well: the compiler cannot see playerCount()'s.
    if (next < playerCount() && next < kMaxPlayers && entersTable(next)) {
        gameState = kEntryTurns[next].state;
        openNameEntryKeys();
    } else {
        showTable();
    }
}

// Typing, and Enter, on a player's turn. A score outside the table is offered too on Enter; the
// table's own limit turns it away.
static void takeEntryEvent(const SDL_Event& event, int slot, TextInput& field) {
    if (entersTable(slot)) {
        field.handleInput(event);
    }
    if (!isEnter(event)) {
        return;
    }
    confirmEntry(field, slot);
    passTurnOn(slot);
}

bool nameWanted() {
    if (gameState == STATE_ENTRY_P2) {
        return playerCount() == kMaxPlayers && entersTable(1);
    }
    return (gameState == STATE_ENTRY_P1 || gameState == STATE_GAME_OVER) && playerCount() > 0 &&
           entersTable(0);
}

// Player 1's turn always takes Enter, which leads on to the table even without a name to enter.
void handlePlayer1Entry(const SDL_Event& event, TextInput& field) {
    if (nameEntryTakesEvent(event)) {
        takeEntryEvent(event, 0, field);
    }
}

// Player 2's turn is there only for a score that enters the table.
void handlePlayer2Entry(const SDL_Event& event, TextInput& field) {
    if (playerCount() == kMaxPlayers && entersTable(1) && nameEntryTakesEvent(event)) {
        takeEntryEvent(event, 1, field);
    }
}
