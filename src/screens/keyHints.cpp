// The hint lines that name the keys, and the panel of the controls overlay behind F1.
#include "screens/keyHints.h"

#include <SDL_ttf.h>
#include <string>

#include "media/assets.h"
#include "play/keyBindings.h"
#include "play/player.h"
#include "screens/centring.h"
#include "system/dataFolder.h"
#include "system/platform.h"
#include "system/window.h"

static constexpr int kHintPoints = 20; // as the fullscreen hint
static constexpr int kHintRight = 630;
static constexpr int kHintBottom = 470; // the fullscreen hint's bottom row
static constexpr Sint16 kModeChoiceHintY = 420;
static constexpr Sint16 kGameOverHintY = 420;
// Between "PAUSE" and BACK TO MAIN MENU, clear of the sound's notice under the caption.
static constexpr Sint16 kPauseHintY = 322;

static SDL_Surface* menuHint = nullptr;
static SDL_Surface* modeChoiceHint = nullptr;
static SDL_Surface* typeNameHint = nullptr;
static SDL_Surface* pressEnterHint = nullptr;
static SDL_Surface* pauseHint = nullptr;
static SDL_Surface* highScoresHint = nullptr;
static SDL_Surface* pickReplayHint = nullptr;
static SDL_Surface* watchReplayHint = nullptr;
static SDL_Surface* unplayableHint = nullptr;
static SDL_Surface* watchingHint = nullptr;
static SDL_Surface* replayOverHint = nullptr;
static SDL_Surface* controlsTitle = nullptr;

// Each hint as the keyboard's player reads it, and as a player with only a touch screen does: the
// page's Scores button sends H, its name field's Go is Enter.
struct Hint {
    SDL_Surface** handle;
    const char* text;
    const char* touchText;
};

static const Hint kHints[] = {
    {&menuHint, "F1 Keys   C Controls   H Scores", "Tap Scores: High Scores"},
    {&modeChoiceHint, "Esc or Right Click Go Back", "Tap 1P to Play"},
    {&typeNameHint, "Type Your Name, then Press Enter", "Type Your Name, then Tap Go"},
    {&pressEnterHint, "Press Enter to Go On", "Tap Go on the Keyboard to Go On"},
    {&highScoresHint, "Enter or Esc Go Back", "Tap to Go Back"},
    {&pickReplayHint, "Up or Down Pick a Replay   Esc Go Back",
     "Tap an Arrow to Watch, Elsewhere to Go Back"},
    {&watchReplayHint, "Enter Watch   Esc Go Back", "Tap an Arrow to Watch, Elsewhere to Go Back"},
    {&unplayableHint, "This Replay Cannot Be Played   Esc Go Back",
     "This Replay Cannot Be Played   Tap to Go Back"},
    {&watchingHint, "Space Pause   F Fast   Esc Leave",
     "Tap Pause   Right Side Fast   Top Leave"},
    {&replayOverHint, "Enter or Esc Go Back", "Tap to Go Back"},
};

// The keys a player flies with, as set: the arrows and W A S D by their usual names.
static std::string flightKeys(int player) {
    const KeyBinding& keys = keyBindings[player];
    const KeyBinding& usual = kDefaultBindings[player];
    if (player == 0 && keys.up == usual.up && keys.down == usual.down && keys.left == usual.left &&
        keys.right == usual.right) {
        return "the arrow keys";
    }
    return keyLabel(keys.up) + " " + keyLabel(keys.left) + " " + keyLabel(keys.down) + " " +
           keyLabel(keys.right);
}

// Player 1's own pause key where it is set to another than Esc, which always pauses; "" if not.
static std::string ownPauseKey() {
    SDLKey own = keyBindings[0].pause;
    return own == SDLK_ESCAPE || own == SDLK_UNKNOWN ? "" : keyLabel(own);
}

// The lines that name the keys as the players have set them.
static std::string setLine(int line) {
    std::string own = ownPauseKey();
    switch (line) {
    case 0:
        return "Player 1 flies with " + flightKeys(0);
    case 1:
        return "Player 2 flies with " + flightKeys(1);
    case 2:
        return (own.empty() ? "Esc" : "Esc or " + own) + "  Pause and resume the game";
    default:
        return own.empty() ? "Enter, Space or Esc Resume"
                           : "Enter, Space, Esc or " + own + " Resume";
    }
}
static constexpr int kSetControlLines = 3; // the overlay's first lines
static constexpr int kPauseHintLine = 3;

// The overlay's lines, top to bottom, under its title; the first ones name the keys as set.
static const char* const kControlLines[] = {
    "",
    "",
    "",
    "C  Change the keys and pads",
    "Arrows or Tab  Choose a button",
    "Enter or Space  Press it     Esc  Go back",
    "M  Sound on/off      - and +  Volume",
    "H  High scores      d  Decorations (menu)",
    "F11  Fullscreen      F1  These keys",
    "Gamepads fly too: A Press  B Back  Start Pause",
    "Press any key or pad button to go on",
};
static constexpr int kControlLineCount = sizeof kControlLines / sizeof kControlLines[0];
static SDL_Surface* controlLines[kControlLineCount] = {};

static constexpr Sint16 kPanelX = 60, kPanelY = 40;
static constexpr Uint16 kPanelW = 520, kPanelH = 400;
static constexpr int kPanelBorder = 3;
static constexpr Sint16 kTitleY = 52;
static constexpr int kFirstLineY = 108;
static constexpr int kLineHeight = 29;
static constexpr Sint16 kLinesX = 84;
static constexpr Uint8 kPaperRed = 255, kPaperGreen = 250, kPaperBlue = 230;

static bool failed(const char* text) {
    std::string reason = TTF_GetError();
    SDL_SetError("cannot render \"%s\": %s", text, reason.c_str());
    return false;
}

static bool renderLines(TTF_Font* small) {
    bool touch = playedByTouch();
    // The page's pause button (II) resumes as Esc does.
    std::string pauseText = touch ? "Tap II to Resume" : setLine(kPauseHintLine);
    pauseHint = TTF_RenderText_Solid(small, pauseText.c_str(), textColor);
    if (pauseHint == nullptr) {
        return failed("the pause's hint");
    }
    for (const Hint& hint : kHints) {
        const char* text = touch ? hint.touchText : hint.text;
        *hint.handle = TTF_RenderText_Solid(small, text, textColor);
        if (*hint.handle == nullptr) {
            return failed(text);
        }
    }
    for (int i = 0; i < kControlLineCount; ++i) {
        std::string text = i < kSetControlLines ? setLine(i) : kControlLines[i];
        controlLines[i] = TTF_RenderText_Solid(small, text.c_str(), textColor);
        if (controlLines[i] == nullptr) {
            return failed(kControlLines[i]);
        }
    }
    controlsTitle = TTF_RenderText_Solid(font, "KEYS", textColor);
    return controlsTitle != nullptr || failed("KEYS");
}

bool renderKeyHints() {
    TTF_Font* small = TTF_OpenFont(dataFile(kFontName).c_str(), kHintPoints);
    // As for the fullscreen hint: the large font rather than no hint at all.
    bool rendered = renderLines(small != nullptr ? small : font);
    if (small != nullptr) {
        TTF_CloseFont(small);
    }
    return rendered;
}

void freeKeyHints() {
    SDL_FreeSurface(pauseHint);
    pauseHint = nullptr;
    for (const Hint& hint : kHints) {
        SDL_FreeSurface(*hint.handle);
        *hint.handle = nullptr;
    }
    for (SDL_Surface*& line : controlLines) {
        SDL_FreeSurface(line);
        line = nullptr;
    }
    SDL_FreeSurface(controlsTitle);
    controlsTitle = nullptr;
}

void refreshKeyHints() {
    if (controlsTitle == nullptr) {
        return; // never rendered: a test's screens without start-up
    }
    freeKeyHints();
    renderKeyHints();
}

// A screen drawn before the hints are rendered (a test's, a benchmark's) shows none.
static bool rendered(const SDL_Surface* hint) {
    return hint != nullptr;
}

void drawMenuKeyHints() {
    if (!rendered(menuHint)) {
        return;
    }
    applySurface(static_cast<Sint16>(kHintRight - menuHint->w),
                 static_cast<Sint16>(kHintBottom - menuHint->h), menuHint, nullptr);
}

void drawModeChoiceHint() {
    if (!rendered(modeChoiceHint)) {
        return;
    }
    showCentred(modeChoiceHint, kModeChoiceHintY);
}

void drawGameOverHint(bool nameWanted) {
    SDL_Surface* hint = nameWanted ? typeNameHint : pressEnterHint;
    if (rendered(hint)) {
        showCentred(hint, kGameOverHintY);
    }
}

void drawPauseHint() {
    if (rendered(pauseHint)) {
        showCentred(pauseHint, kPauseHintY);
    }
}

// In the window's bottom right corner, where the menu's and the table's hints stand.
static void drawCornerHint(SDL_Surface* hint) {
    if (rendered(hint)) {
        applySurface(static_cast<Sint16>(kHintRight - hint->w),
                     static_cast<Sint16>(kHintBottom - hint->h), hint, nullptr);
    }
}

void drawHighScoresHint(TableHint which) {
    SDL_Surface* const hints[] = {highScoresHint, pickReplayHint, watchReplayHint, unplayableHint};
    drawCornerHint(hints[static_cast<int>(which)]);
}

void drawWatchHint(bool over) {
    drawCornerHint(over ? replayOverHint : watchingHint);
}

Uint32 paperColour() {
    return SDL_MapRGB(screen->format, kPaperRed, kPaperGreen, kPaperBlue);
}

void drawControlsPanel() {
    if (!rendered(controlsTitle)) {
        return;
    }
    SDL_Rect border = {kPanelX, kPanelY, kPanelW, kPanelH};
    SDL_FillRect(screen, &border, SDL_MapRGB(screen->format, 0, 0, 0));
    SDL_Rect page = {static_cast<Sint16>(kPanelX + kPanelBorder),
                     static_cast<Sint16>(kPanelY + kPanelBorder),
                     static_cast<Uint16>(kPanelW - 2 * kPanelBorder),
                     static_cast<Uint16>(kPanelH - 2 * kPanelBorder)};
    SDL_FillRect(screen, &page, paperColour());
    showCentred(controlsTitle, kTitleY);
    for (int i = 0; i < kControlLineCount; ++i) {
        applySurface(kLinesX, static_cast<Sint16>(kFirstLineY + kLineHeight * i), controlLines[i],
                     nullptr);
    }
}
