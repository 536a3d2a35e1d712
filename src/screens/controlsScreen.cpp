// The Controls screen: a page of rows over the screen below, moved through with the arrows, each
// key row set by the next key pressed, every change kept in the settings at once.
#include "screens/controlsScreen.h"

#include <SDL_ttf.h>
#include <string>

#include "media/assets.h"
#include "media/sound.h"
#include "play/keyBindings.h"
#include "scores/settingsFile.h"
#include "screens/centring.h"
#include "screens/keyHints.h"
#include "screens/pauseScreen.h"
#include "system/dataFolder.h"
#include "system/window.h"

ControlsScreenState controlsScreen;
ControlsLook& controlsLook = controlsScreen.look;
static std::string& message = controlsScreen.message;

static constexpr int kRowPoints = 20;
static constexpr Sint16 kPageX = 70, kPageY = 20;
static constexpr Uint16 kPageW = 500, kPageH = 440;
static constexpr int kPageBorder = 3;
static constexpr Sint16 kTitleY = 28;
static constexpr int kFirstRowY = 72;
static constexpr int kRowHeight = 26;
static constexpr Sint16 kLabelX = 110;
static constexpr Sint16 kValueX = 360;
static constexpr Sint16 kMarkX = 88;
static constexpr Sint16 kMessageY = 420;

struct KeyRow {
    int player;
    int action;
};

// Which player's key a row sets; player -1 for the rows that set no key.
static KeyRow keyRowOf(int row) {
    if (row >= kRowPlayer1Up && row <= kRowPause) {
        return KeyRow{0, row - kRowPlayer1Up};
    }
    if (row >= kRowPlayer2Up && row <= kRowPlayer2Right) {
        return KeyRow{1, row - kRowPlayer2Up};
    }
    return KeyRow{-1, -1};
}

void openControlsScreen() {
    controlsLook = ControlsLook{true, 0, false};
    message.clear();
}

const char* controlsMessage() {
    return message.c_str();
}

// A change shows at once in the hints and the keys overlay, and is kept for the next run.
static void changed() {
    saveSettings();
    refreshKeyHints();
}

static void setKey(SDLKey key) {
    KeyRow row = keyRowOf(controlsLook.row);
    controlsLook.waitingForKey = false;
    switch (bindKey(row.player, row.action, key)) {
    case BindResult::Bound:
        message = "Set to " + keyLabel(key);
        changed();
        break;
    case BindResult::Reserved:
        message = keyLabel(key) + " keeps its own work: choose another key";
        break;
    case BindResult::OtherPlayer:
        message = keyLabel(key) + " is the other player's: choose another key";
        break;
    }
}

// Any, the first pad, the second, round again; a pad the other player has chosen is skipped, as
// two players never share a key.
static void cyclePad(int player) {
    int& choice = padChoice[player];
    do {
        choice = choice + 1 < kBoundPlayers ? choice + 1 : kAnyPad;
    } while (choice != kAnyPad && choice == padChoice[1 - player]);
    message.clear();
    changed();
}

static void closeScreen() {
    controlsLook = ControlsLook{false, 0, false};
    message.clear();
    keepPauseThroughNewWindow(); // a pause draws its whole picture again once the page has gone
}

static void actOnRow() {
    playClickSound();
    int row = controlsLook.row;
    if (keyRowOf(row).player >= 0) {
        controlsLook.waitingForKey = true;
        message = "Press the new key (Esc keeps the old one)";
    } else if (row == kRowPlayer1Pad || row == kRowPlayer2Pad) {
        cyclePad(row - kRowPlayer1Pad);
    } else if (row == kRowDefaults) {
        resetBindings();
        message = "The keys and pads are back to their defaults";
        changed();
    } else {
        closeScreen();
    }
}

static void moveRow(int step) {
    controlsLook.row = (controlsLook.row + step + kControlsRowCount) % kControlsRowCount;
    message.clear();
}

static void takeKey(SDLKey key) {
    if (controlsLook.waitingForKey) {
        if (key == SDLK_ESCAPE) {
            controlsLook.waitingForKey = false;
            message.clear();
        } else {
            setKey(key);
        }
        return;
    }
    switch (key) {
    case SDLK_UP:
        moveRow(-1);
        break;
    case SDLK_DOWN:
    case SDLK_TAB:
        moveRow(1);
        break;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
    case SDLK_SPACE:
        actOnRow();
        break;
    case SDLK_ESCAPE:
    case SDLK_BACKSPACE:
        closeScreen();
        break;
    default:
        break;
    }
}

// The window's key and the sound's work on the page as everywhere, unless a key is awaited: the
// sound's keys are then refused as a player's (bindKey says why).
static bool passesUnderPage(SDLKey key) {
    return key == SDLK_F11 || key == SDLK_m || key == SDLK_MINUS || key == SDLK_KP_MINUS ||
           key == SDLK_PLUS || key == SDLK_EQUALS || key == SDLK_KP_PLUS;
}

bool takeControlsScreenEvent(const SDL_Event& event) {
    if (!controlsLook.shown) {
        return false;
    }
    if (event.type == SDL_KEYDOWN) {
        if (passesUnderPage(event.key.keysym.sym) && !controlsLook.waitingForKey) {
            return false;
        }
        takeKey(event.key.keysym.sym);
        return true;
    }
    // The pointer, its clicks and the keys' releases reach nothing under the page.
    if (event.type == SDL_MOUSEBUTTONDOWN || event.type == SDL_MOUSEBUTTONUP) {
        leftPressState = kNoPressState;
        return true;
    }
    return event.type == SDL_KEYUP || event.type == SDL_MOUSEMOTION;
}

static std::string padLabel(int choice) {
    return choice == kAnyPad ? "Any" : "Pad " + std::to_string(choice + 1);
}

static std::string rowLabel(int row) {
    static const char* const kLabels[kControlsRowCount] = {"Player 1 Up",
                                                           "Player 1 Down",
                                                           "Player 1 Left",
                                                           "Player 1 Right",
                                                           "Pause (player 1)",
                                                           "Player 2 Up",
                                                           "Player 2 Down",
                                                           "Player 2 Left",
                                                           "Player 2 Right",
                                                           "Player 1 Pad",
                                                           "Player 2 Pad",
                                                           "Put Back the Defaults",
                                                           "Done"};
    return kLabels[row];
}

static std::string rowValue(int row) {
    KeyRow key = keyRowOf(row);
    if (key.player >= 0) {
        if (controlsLook.waitingForKey && row == controlsLook.row) {
            return "...";
        }
        SDLKey bound = boundKey(keyBindings[key.player], key.action);
        if (row == kRowPause) {
            return bound == SDLK_ESCAPE ? "Esc" : keyLabel(bound) + " (and Esc)";
        }
        return keyLabel(bound);
    }
    if (row == kRowPlayer1Pad || row == kRowPlayer2Pad) {
        return padLabel(padChoice[row - kRowPlayer1Pad]);
    }
    return "";
}

static void drawText(TTF_Font* small, const std::string& text, Sint16 x, Sint16 y) {
    if (text.empty()) {
        return;
    }
    SDL_Surface* line = TTF_RenderText_Solid(small, text.c_str(), textColor);
    if (line != nullptr) {
        applySurface(x, y, line, nullptr);
        SDL_FreeSurface(line);
    }
}

static void drawCentredText(TTF_Font* small, const std::string& text, Sint16 y) {
    SDL_Surface* line = TTF_RenderText_Solid(small, text.c_str(), textColor);
    if (line != nullptr) {
        showCentred(line, y);
        SDL_FreeSurface(line);
    }
}

static void drawPage() {
    SDL_Rect border = {kPageX, kPageY, kPageW, kPageH};
    SDL_FillRect(screen, &border, SDL_MapRGB(screen->format, 0, 0, 0));
    SDL_Rect page = {static_cast<Sint16>(kPageX + kPageBorder),
                     static_cast<Sint16>(kPageY + kPageBorder),
                     static_cast<Uint16>(kPageW - 2 * kPageBorder),
                     static_cast<Uint16>(kPageH - 2 * kPageBorder)};
    SDL_FillRect(screen, &page, paperColour());
}

// Drawn only while open, so its texts are rendered as it draws them: they change with each key.
void drawControlsScreen() {
    if (!controlsLook.shown || font == nullptr || screen == nullptr) {
        return;
    }
    TTF_Font* small = TTF_OpenFont(dataFile(kFontName).c_str(), kRowPoints);
    TTF_Font* text = small != nullptr ? small : font;
    drawPage();
    drawCentredText(font, "CONTROLS", kTitleY);
    for (int row = 0; row < kControlsRowCount; ++row) {
        Sint16 y = static_cast<Sint16>(kFirstRowY + kRowHeight * row);
        if (row == controlsLook.row) {
            drawText(text, ">", kMarkX, y);
        }
        drawText(text, rowLabel(row), kLabelX, y);
        drawText(text, rowValue(row), kValueX, y);
    }
    drawText(text, message.empty() ? "Up/Down Choose   Enter Change   Esc Done" : message, kLabelX,
             kMessageY);
    if (small != nullptr) {
        TTF_CloseFont(small);
    }
}
