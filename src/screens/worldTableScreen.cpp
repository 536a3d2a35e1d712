// The world view: the world table's rows drawn as this machine's are, its labels, and the lines
// that say where the scores go. Names from the world table are drawn as plain text, cut to fit.
#include "screens/worldTableScreen.h"

#include <SDL_ttf.h>
#include <string>

#include "media/assets.h"
#include "media/captions.h"
#include "media/sound.h"
#include "play/gameState.h"
#include "scores/worldClient.h"
#include "screens/centring.h"
#include "screens/fittedText.h"
#include "screens/keyHints.h"
#include "system/clock.h"
#include "system/dataFolder.h"
#include "system/platform.h"
#include "system/worldLink.h"

// Draws the world view of the high-score screen and takes the input that belongs to it. One flag,
// worldShown, decides both what showWorldTable draws and which keys and clicks takeWorldTableEvent
// claims; events it does not claim go back to the caller. The rows and the sending choice are read
// from worldClient on every draw, so an answer that arrives later appears without any call here.
// The label boxes are measured afresh for drawing and for clicks by the same functions, which
// keeps the two in step.
WorldTableView worldTableView;

static constexpr int kSmallPoints = 20; // as the key hints
// The labels stand above the table's columns, clear of the heading and of the bare margins.
static constexpr Sint16 kTabY = 2;
static constexpr Sint16 kTabLeft = 70;
static constexpr int kTabRight = 570;
static constexpr Sint16 kTabPad = 4;
static constexpr Sint16 kHeadingY = 25;
static constexpr Sint16 kColumnHeadingsY = 80;
static constexpr int kFirstRowY = 120;
// Seven rows fit above the choice line: the seventh starts at 120 + 6 * 40 = 360 and ends where
// that line begins, at 400.
static constexpr int kRowHeight = 40;
static constexpr Sint16 kRankRight = 60;
static constexpr Sint16 kNameX = 70;
static constexpr int kScoreRight = 570;
static constexpr Sint16 kStatusY = 240;
static constexpr Sint16 kChoiceY = 400;
// The player's line stands at the left, clear of the sleepers at the bottom right.
static constexpr Sint16 kLineX = 8;
static constexpr Sint16 kLineY = 428;
static constexpr int kLineWidth = 500;
static constexpr int kTextWidth = 600;

static const char* const kWorldLabel = "World";

// The view's small font, opened the first time it is needed (most games never show the view).
static TTF_Font* worldFont = nullptr;

// If the small font cannot be opened, worldFont stays null, so the game's main font stands in and
// the next call tries to open the file again.
static TTF_Font* smallFont() {
    if (worldFont == nullptr) {
        worldFont = TTF_OpenFont(dataFile(kFontName).c_str(), kSmallPoints);
    }
    return worldFont != nullptr ? worldFont : font;
}

// A text drawn once and let go; its box, for the clicks that land on it.
static SDL_Rect drawText(TTF_Font* face, const std::string& text, int x, int y, bool onPaper) {
    SDL_Surface* rendered = renderFitted(face, text, textColor, kTextWidth);
    if (rendered == nullptr) {
        return SDL_Rect{0, 0, 0, 0};
    }
    SDL_Rect box{static_cast<Sint16>(x), static_cast<Sint16>(y), static_cast<Uint16>(rendered->w),
                 static_cast<Uint16>(rendered->h)};
    // The paper is filled before the text is blitted, or it would cover it. It reaches kTabPad
    // past both sides: a text 50 wide at x 70 gets paper 58 wide from x 66.
    if (onPaper) {
        SDL_Rect paper{static_cast<Sint16>(x - kTabPad), static_cast<Sint16>(y),
                       static_cast<Uint16>(rendered->w + 2 * kTabPad),
                       static_cast<Uint16>(rendered->h)};
        SDL_FillRect(screen, &paper, paperColour());
    }
    applySurface(box.x, box.y, rendered, nullptr);
    SDL_FreeSurface(rendered);
    return box;
}

static int textWidth(TTF_Font* face, const char* text) {
    int w = 0, h = 0;
    TTF_SizeText(face, text, &w, &h);
    return w;
}

static SDL_Rect machineTab() {
    int w = textWidth(smallFont(), ownTableName());
    return SDL_Rect{kTabLeft, kTabY, static_cast<Uint16>(w), static_cast<Uint16>(kSmallPoints + 6)};
}

// Right-aligned: the left edge comes from the label's width, so a label 50 wide starts at 520 and
// ends at kTabRight.
static SDL_Rect worldTab() {
    int w = textWidth(smallFont(), kWorldLabel);
    return SDL_Rect{static_cast<Sint16>(kTabRight - w), kTabY, static_cast<Uint16>(w),
                    static_cast<Uint16>(kSmallPoints + 6)};
}

// The whole width of the window takes the click, so the box does not depend on which wording
// choiceText gives.
static SDL_Rect choiceLine() {
    return SDL_Rect{0, kChoiceY, static_cast<Uint16>(kScreenWidth),
                    static_cast<Uint16>(kSmallPoints + 6)};
}

// The right and bottom edges are outside: a box at x 70 that is 50 wide holds 70 to 119, and one
// of zero width holds nothing.
static bool inside(const SDL_Rect& box, int x, int y) {
    return x >= box.x && x < box.x + box.w && y >= box.y && y < box.y + box.h;
}

void drawWorldTabs() {
    if (!worldLinkOpen()) {
        return;
    }
    bool world = worldTableView.worldShown;
    SDL_Rect machine = machineTab(), worldBox = worldTab();
    drawText(smallFont(), ownTableName(), machine.x, machine.y, !world);
    drawText(smallFont(), kWorldLabel, worldBox.x, worldBox.y, world);
}

static void showWorld(bool world) {
    // Choosing the view already shown makes no click sound and sends no new request; each real
    // switch to the world asks for its rows again.
    if (world == worldTableView.worldShown) {
        return;
    }
    playClickSound();
    worldTableView.worldShown = world;
    if (world) {
        askWorldRows();
    }
}

static bool takeKey(SDLKey key) {
    switch (key) {
    case SDLK_LEFT:
        showWorld(false);
        return true;
    case SDLK_RIGHT:
        showWorld(true);
        return true;
    case SDLK_w:
        showWorld(!worldTableView.worldShown);
        return true;
    case SDLK_o:
        // On this machine's view O is not claimed, so the table can still take it.
        if (!worldTableView.worldShown) {
            return false;
        }
        // Passing the current optedOut as the new sending choice flips it: opted out (true) asks
        // for sending, opted in (false) stops it.
        setWorldSending(worldClient.optedOut);
        return true;
    default:
        return false;
    }
}

static bool takeClick(int x, int y) {
    if (inside(machineTab(), x, y)) {
        showWorld(false);
        return true;
    }
    if (inside(worldTab(), x, y)) {
        showWorld(true);
        return true;
    }
    // The choice line exists only in the world view; elsewhere a click at that height is left to
    // the table.
    if (worldTableView.worldShown && inside(choiceLine(), x, y)) {
        setWorldSending(worldClient.optedOut);
        return true;
    }
    return false;
}

bool takeWorldTableEvent(const SDL_Event& event) {
    if (!worldLinkOpen()) {
        return false;
    }
    if (event.type == SDL_KEYDOWN) {
        return takeKey(event.key.keysym.sym);
    }
    if (event.type == SDL_MOUSEBUTTONDOWN && event.button.button == SDL_BUTTON_LEFT) {
        return takeClick(event.button.x, event.button.y);
    }
    return false;
}

static void drawWorldRow(const WorldRow& row, int position) {
    const Sint16 y = static_cast<Sint16>(kFirstRowY + kRowHeight * position);
    std::string rank = std::to_string(row.rank);
    SDL_Surface* rankText = TTF_RenderText_Solid(smallFont(), rank.c_str(), textColor);
    SDL_Surface* score = TTF_RenderText_Solid(font, std::to_string(row.score).c_str(), textColor);
    // The score is rendered before the name because its width sets the room left: a score 100 wide
    // starts at 470, leaving the name 470 - 20 - 70 = 380 pixels.
    int scoreLeft = kScoreRight - (score != nullptr ? score->w : 0);
    SDL_Surface* name = renderFitted(font, row.name, textColor, scoreLeft - 20 - kNameX);
    if (rankText != nullptr) {
        applySurface(static_cast<Sint16>(kRankRight - rankText->w), static_cast<Sint16>(y + 6),
                     rankText, nullptr);
    }
    if (name != nullptr) {
        applySurface(kNameX, y, name, nullptr);
    }
    if (score != nullptr) {
        applySurface(static_cast<Sint16>(scoreLeft), y, score, nullptr);
    }
    SDL_FreeSurface(rankText);
    SDL_FreeSurface(score);
    SDL_FreeSurface(name);
}

// Null means there is no message and the rows are to be drawn; an answer without rows gets a
// message of its own.
static const char* statusText(const WorldRows& view) {
    switch (view.state) {
    case WorldRows::kAsking:
        return "Asking the world table...";
    case WorldRows::kUnreachable:
        return "The world table cannot be reached now";
    case WorldRows::kUnreadable:
        return "The world table's answer made no sense";
    case WorldRows::kShown:
        return view.rows.empty() ? "No scores in the world table yet" : nullptr;
    case WorldRows::kNone:
        break;
    }
    return nullptr;
}

static void drawCentred(TTF_Font* face, const std::string& text, int y, bool onPaper) {
    int w = 0, h = 0;
    // Cut first and measured after, so the centring uses the width of the text that is really
    // drawn.
    std::string fitted = fittedText(face, text, kTextWidth);
    TTF_SizeText(face, fitted.c_str(), &w, &h);
    drawText(face, fitted, centredX(w), y, onPaper);
}

// Where the scores go, and how to change it: by O, or on a phone by a tap on the line itself.
static const char* choiceText() {
    if (playedByTouch()) {
        return worldClient.optedOut ? "Tap here: send your scores to the world table"
                                    : "Tap here: keep your scores in this browser";
    }
    return worldClient.optedOut ? "O: send your scores to the world table"
                                : "O: keep your scores here";
}

bool showWorldTable() {
    // With the link closed this returns false even if worldShown is still set, so the caller falls
    // back to this machine's table.
    if (!worldTableView.worldShown || !worldLinkOpen()) {
        return false;
    }
    drawCentred(font, "WORLD", kHeadingY, false);
    showCentred(tableHeadingsCaption, kColumnHeadingsY);
    const WorldRows& view = worldClient.view;
    if (const char* status = statusText(view)) {
        drawCentred(smallFont(), status, kStatusY, false);
    } else {
        // Bounded by both the rows received and kWorldRowsShown, so a longer answer is cut and a
        // shorter one is not read past its end.
        for (std::size_t i = 0; i < view.rows.size() && i < kWorldRowsShown; ++i) {
            drawWorldRow(view.rows[i], static_cast<int>(i));
        }
    }
    drawCentred(smallFont(), choiceText(), kChoiceY, false);
    drawWorldTabs();
    return true;
}

void drawWorldLine() {
    if (gameState != STATE_MENU && gameState != STATE_HIGH_SCORES) {
        return;
    }
    std::string line = worldLine(gameTicks());
    if (!line.empty()) {
        drawText(smallFont(), fittedText(smallFont(), line, kLineWidth), kLineX, kLineY, true);
    }
}

void leaveWorldTable() {
    // The flag is set directly, not through showWorld, so leaving adds no click sound.
    worldTableView.worldShown = false;
}

// Must run before TTF_Quit, since a font cannot be closed after the library shuts down. Clearing
// the pointer makes a second call harmless and lets smallFont open the font again.
void freeWorldTableScreen() {
    if (worldFont != nullptr) {
        TTF_CloseFont(worldFont);
        worldFont = nullptr;
    }
}
