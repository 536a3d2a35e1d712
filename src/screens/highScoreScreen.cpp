// The high-score screen: the table row by row, names on the left, scores ending on one column.
#include "screens/highScoreScreen.h"

#include <SDL_ttf.h>
#include <string>

#include "media/assets.h"
#include "media/captions.h"
#include "media/sound.h"
#include "play/gameState.h"
#include "scores/highScoreTable.h"
#include "screens/centring.h"
#include "screens/fittedText.h"
#include "screens/keyHints.h"
#include "screens/worldTableScreen.h"

static constexpr Sint16 kHeadingY = 25;
static constexpr Sint16 kColumnHeadingsY = 80;
static constexpr int kFirstRowY = 120;
static constexpr int kRowHeight = 40;
static constexpr Sint16 kNameX = 70;
static constexpr int kScoreRight = 570;
static constexpr int kNameScoreGap = 20; // every typed name keeps at least this before its score

// Rows are rendered afresh and released in the same frame, so the screen holds no text between
// frames however long it stays.
static void drawRow(HighScoreEntry& entry, std::size_t position) {
    const std::string score = std::to_string(entry.score);
    entry.scoreSurface = TTF_RenderText_Solid(font, score.c_str(), textColor);
    // A name from the file may be of any length: it is cut before its score, never drawn over.
    int scoreLeft = kScoreRight - (entry.scoreSurface != nullptr ? entry.scoreSurface->w : 0);
    entry.nameSurface =
        renderFitted(font, entry.name, textColor, scoreLeft - kNameScoreGap - kNameX);
    // Rows past the window's bottom wrap in 16 bits like every screen position; the blit cuts
    // them off.
    const Sint16 y = static_cast<Sint16>(kFirstRowY + kRowHeight * static_cast<int>(position));
    if (entry.nameSurface != nullptr) {
        applySurface(kNameX, y, entry.nameSurface, nullptr);
    }
    if (entry.scoreSurface != nullptr) {
        applySurface(kScoreRight - entry.scoreSurface->w, y, entry.scoreSurface, nullptr);
    }
    SDL_FreeSurface(entry.nameSurface);
    SDL_FreeSurface(entry.scoreSurface);
    entry.nameSurface = nullptr;
    entry.scoreSurface = nullptr;
}

void showHighScores() {
    keepMusicPlaying();
    applySurface(0, 0, menuBackground, nullptr);
    // The world's rows in this machine's place, when the player chose them.
    if (showWorldTable()) {
        drawHighScoresHint();
        return;
    }
    showCentred(highScoreCaption, kHeadingY);
    showCentred(tableHeadingsCaption, kColumnHeadingsY);
    for (std::size_t i = 0; i < highScores.size(); ++i) {
        drawRow(highScores[i], i);
    }
    drawWorldTabs();
    drawHighScoresHint();
}

// The keys that leave the table: Enter (a pad's south button too) as ever, and the keys that go
// back on every other screen, Esc (a pad's east button) and Backspace, and Space, which presses
// as Enter does elsewhere.
static bool leavesTable(SDLKey key) {
    return key == SDLK_RETURN || key == SDLK_KP_ENTER || key == SDLK_ESCAPE ||
           key == SDLK_BACKSPACE || key == SDLK_SPACE;
}

void handleHighScoresEvent(const SDL_Event& event) {
    if (takeWorldTableEvent(event)) {
        return;
    }
    bool key = event.type == SDL_KEYDOWN && leavesTable(event.key.keysym.sym);
    bool leftClick = event.type == SDL_MOUSEBUTTONDOWN && event.button.button == SDL_BUTTON_LEFT;
    if (!key && !leftClick) {
        return;
    }
    playClickSound();
    leaveWorldTable();
    gameState = STATE_MENU;
}
