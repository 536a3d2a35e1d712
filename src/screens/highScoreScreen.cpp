// The high-score screen: the table row by row, names on the left, scores ending on one column,
// and a mark before each row whose game this machine recorded, to pick and watch.
#include "screens/highScoreScreen.h"

#include <SDL_ttf.h>
#include <string>

#include "media/assets.h"
#include "media/captions.h"
#include "media/sound.h"
#include "play/gameState.h"
#include "scores/highScoreTable.h"
#include "scores/tableReplays.h"
#include "screens/centring.h"
#include "screens/fittedText.h"
#include "screens/keyHints.h"
#include "screens/watchScreen.h"
#include "screens/worldTableScreen.h"

HighScoreScreenState highScoreScreen;

static constexpr Sint16 kHeadingY = 25;
static constexpr Sint16 kColumnHeadingsY = 80;
static constexpr int kFirstRowY = 120;
static constexpr int kRowHeight = 40;
static constexpr Sint16 kNameX = 70;
static constexpr int kScoreRight = 570;
static constexpr int kNameScoreGap = 20; // every typed name keeps at least this before its score
// The mark of a row to watch, a triangle pointing at the name, and the area a click or a tap
// on it answers in: the margin left of the names, the row's height.
static constexpr int kMarkX = 34;
static constexpr int kMarkHalfHeight = 10;
static constexpr int kMarkTop = 8; // below the row's top edge, level with the letters
static constexpr int kMarkAreaLeft = 16;
static constexpr int kMarkAreaRight = kNameX - 2;
static constexpr Uint8 kMarkRed = 40, kMarkGreen = 80, kMarkBlue = 170; // dark, never text's black
// The picked row stands on the paper the game's pages are drawn on, from its name to its score.
static constexpr Sint16 kPickedLeft = kNameX - 8;
static constexpr Uint16 kPickedWidth = kScoreRight + 8 - kPickedLeft;

static int rowTop(std::size_t position) {
    return kFirstRowY + kRowHeight * static_cast<int>(position);
}

static bool watchable(std::size_t row) {
    return hasReplay(highScores, row);
}

static void drawMark(std::size_t position) {
    Uint32 colour = SDL_MapRGB(screen->format, kMarkRed, kMarkGreen, kMarkBlue);
    int top = rowTop(position) + kMarkTop;
    // Column by column, each a little shorter, to the point.
    for (int column = 0; column <= kMarkHalfHeight * 2; ++column) {
        int half = kMarkHalfHeight - column / 2;
        SDL_Rect line = {static_cast<Sint16>(kMarkX + column),
                         static_cast<Sint16>(top + kMarkHalfHeight - half), 1,
                         static_cast<Uint16>(2 * half + 1)};
        SDL_FillRect(screen, &line, colour);
    }
}

static void drawPicked(std::size_t position) {
    SDL_Rect strip = {kPickedLeft, static_cast<Sint16>(rowTop(position)), kPickedWidth,
                      static_cast<Uint16>(kRowHeight - 2)};
    SDL_FillRect(screen, &strip, paperColour());
}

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
    const Sint16 y = static_cast<Sint16>(rowTop(position));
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

// A pick that no longer has its replay (the table changed beneath it) is let go.
static void keepPickWatchable() {
    if (highScoreScreen.picked >= 0 &&
        !watchable(static_cast<std::size_t>(highScoreScreen.picked))) {
        highScoreScreen.picked = -1;
    }
}

static TableHint footHint(bool anyWatchable) {
    if (highScoreScreen.refused >= 0) {
        return TableHint::Unplayable;
    }
    if (highScoreScreen.picked >= 0) {
        return TableHint::WatchPicked;
    }
    return anyWatchable ? TableHint::PickReplay : TableHint::GoBack;
}

void showHighScores() {
    keepMusicPlaying();
    keepPickWatchable();
    applySurface(0, 0, menuBackground, nullptr);
    // The world's rows in this machine's place, when the player chose them.
    if (showWorldTable()) {
        drawHighScoresHint();
        return;
    }
    showCentred(highScoreCaption, kHeadingY);
    showCentred(tableHeadingsCaption, kColumnHeadingsY);
    bool anyWatchable = false;
    for (std::size_t i = 0; i < highScores.size(); ++i) {
        if (static_cast<int>(i) == highScoreScreen.picked) {
            drawPicked(i);
        }
        drawRow(highScores[i], i);
        if (i < kTableLimit && watchable(i)) {
            drawMark(i);
            anyWatchable = true;
        }
    }
    drawWorldTabs();
    drawHighScoresHint(footHint(anyWatchable));
}

// The next row with a replay up or down from the pick (from none: the first, or the last),
// round the table's ends; the pick itself if no other row has one.
static int nextWatchable(int step) {
    int rows = static_cast<int>(std::min(highScores.size(), kTableLimit));
    int from = highScoreScreen.picked >= 0 ? highScoreScreen.picked : (step > 0 ? -1 : rows);
    for (int i = 1; i <= rows; ++i) {
        int row = ((from + step * i) % rows + rows) % rows;
        if (watchable(static_cast<std::size_t>(row))) {
            return row;
        }
    }
    return -1;
}

// The row whose mark the pointer is on, or -1.
static int markUnder(int x, int y) {
    if (x < kMarkAreaLeft || x >= kMarkAreaRight || y < kFirstRowY) {
        return -1;
    }
    std::size_t row = static_cast<std::size_t>((y - kFirstRowY) / kRowHeight);
    return row < std::min(highScores.size(), kTableLimit) && watchable(row) ? static_cast<int>(row)
                                                                            : -1;
}

static void watch(int row) {
    playClickSound();
    if (startWatching(static_cast<std::size_t>(row))) {
        highScoreScreen = HighScoreScreenState{};
        highScoreScreen.picked = row; // the way back returns to the row watched
        gameState = STATE_WATCH;
    } else {
        highScoreScreen.refused = row;
    }
}

static bool isPress(SDLKey key) {
    return key == SDLK_RETURN || key == SDLK_KP_ENTER || key == SDLK_SPACE;
}

// Up and down pick among the rows with a replay; Enter (or Space, or a pad's south button) on a
// picked row watches it; a click or a tap on a row's mark watches that row. True when taken.
static bool takePickEvent(const SDL_Event& event) {
    if (event.type == SDL_KEYDOWN) {
        SDLKey key = event.key.keysym.sym;
        if (key == SDLK_UP || key == SDLK_DOWN) {
            int row = nextWatchable(key == SDLK_DOWN ? 1 : -1);
            highScoreScreen.picked = row >= 0 ? row : highScoreScreen.picked;
            highScoreScreen.refused = -1;
            return true;
        }
        if (isPress(key) && highScoreScreen.picked >= 0) {
            watch(highScoreScreen.picked);
            return true;
        }
        return false;
    }
    if (event.type == SDL_MOUSEMOTION) {
        int row = markUnder(event.motion.x, event.motion.y);
        if (row >= 0) {
            highScoreScreen.picked = row;
        }
        return false;
    }
    if (event.type == SDL_MOUSEBUTTONDOWN && event.button.button == SDL_BUTTON_LEFT) {
        int row = markUnder(event.button.x, event.button.y);
        if (row >= 0) {
            watch(row);
            return true;
        }
    }
    return false;
}

// The keys that leave the table: Enter (a pad's south button too) as ever, and the keys that go
// back on every other screen, Esc (a pad's east button) and Backspace, and Space, which presses
// as Enter does elsewhere.
static bool leavesTable(SDLKey key) {
    return key == SDLK_RETURN || key == SDLK_KP_ENTER || key == SDLK_ESCAPE ||
           key == SDLK_BACKSPACE || key == SDLK_SPACE;
}

void handleHighScoresEvent(const SDL_Event& event) {
    // The world view's keys and labels first; the rows to watch are this machine's alone.
    if (takeWorldTableEvent(event) || (!worldTableView.worldShown && takePickEvent(event))) {
        return;
    }
    bool key = event.type == SDL_KEYDOWN && leavesTable(event.key.keysym.sym);
    bool leftClick = event.type == SDL_MOUSEBUTTONDOWN && event.button.button == SDL_BUTTON_LEFT;
    if (!key && !leftClick) {
        return;
    }
    playClickSound();
    highScoreScreen = HighScoreScreenState{};
    leaveWorldTable();
    gameState = STATE_MENU;
}
