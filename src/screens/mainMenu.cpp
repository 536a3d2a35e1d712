// The main menu: its two views of buttons, the d-key decorations and the start of every game.
#include "screens/mainMenu.h"

#include "media/assets.h"
#include "media/captions.h"
#include "media/clips.h"
#include "media/sound.h"
#include "play/newGame.h"
#include "play/obstacles.h"
#include "play/playerSlots.h"
#include "play/runTimer.h"
#include "play/scrollingBackground.h"
#include "screens/buttonFocus.h"
#include "screens/centring.h"
#include "screens/keyHints.h"
#include "screens/menuNotes.h"
#include "screens/pads.h"
#include "system/platform.h"
#include "system/window.h"

MenuState menuState;
Sint32& decorationsOn = menuState.decorationsOn;
Button& startButton = menuState.startButton;
Button& exitButton = menuState.exitButton;
Button& onePlayerButton = menuState.onePlayerButton;
Button& twoPlayerButton = menuState.twoPlayerButton;
static bool& tableWaits = menuState.tableWaits;

// START and EXIT answer on an area 50 pixels narrower and 30 lower than their highlight.
static constexpr Uint16 kMenuButtonW = 230;
static constexpr Uint16 kMenuButtonH = 110;
static constexpr Sint16 kMenuButtonX = (kScreenWidth - kMenuButtonW) / 2;
static constexpr Sint16 kStartButtonY = 160;
static constexpr Sint16 kExitButtonY = 300;
// 1P and 2P stand centred on a quarter and three quarters of the window's width.
static constexpr int kOnePlayerColumn = kScreenWidth / 4;
static constexpr int kTwoPlayerColumn = kScreenWidth * 3 / 4;
static constexpr Sint16 kModeButtonY = 240;

static constexpr Sint16 kHintX = 10;
static constexpr int kHintBottom = 470;

// A click on 1P or 2P chose the mode; the game starts in this frame's drawing.
static bool modeChosen() {
    return onePlayerButton.clicked != 0 || twoPlayerButton.clicked != 0;
}

// In a browser the game's and the table's pictures may still be on their way: a game or the table
// asked for meanwhile waits for them, with a sign that it is coming, and is not forgotten.
static bool picturesMissing() {
    return picturesComeLater() && !allPicturesLoaded();
}

static void openTable() {
    playClickSound();
    gameState = STATE_HIGH_SCORES;
    startButton.clicked =
        0; // back from the table, the menu opens on START and EXIT as after a game
}

// Esc from the mode choice: back to START and EXIT, as the right button goes.
static void backToStartAndExit() {
    startButton.clicked = 0;
}

// The buttons the keys move through: START and EXIT, or 1P and 2P once START is clicked, and
// none once a mode is chosen.
static FocusSet menuFocus() {
    if (modeChosen()) {
        return FocusSet{{}, 0, nullptr};
    }
    if (startButton.clicked == 0) {
        return FocusSet{{&startButton, &exitButton}, 2, nullptr};
    }
    return FocusSet{{&onePlayerButton, &twoPlayerButton}, 2, backToStartAndExit};
}

// H shows the table without a game played first; Enter or a click there comes back.
static bool showsTable(const SDL_Event& event) {
    if (event.type != SDL_KEYDOWN || event.key.keysym.sym != SDLK_h) {
        return false;
    }
    if (picturesMissing()) {
        tableWaits = true;
        showMenuNote(MenuNote::GameComing);
    } else {
        openTable();
    }
    return true;
}

// The table asked for before its picture came opens once the pictures are in, unless a game
// asked for too has started first.
static void openWaitingTable() {
    if (gameState != STATE_MENU) {
        tableWaits = false;
        return;
    }
    if (tableWaits && !picturesMissing()) {
        tableWaits = false;
        endMenuNote(MenuNote::GameComing);
        openTable();
    }
}

void handleMenuEvent(const SDL_Event& event) {
    if (takeFocusEvent(event, menuFocus()) || showsTable(event)) {
        return;
    }
    startButton.handleEvent(event);
    exitButton.handleEvent(event);
    if (startButton.clicked != 0) {
        // One game at a time: once a mode is clicked, a second click in the same pass waits.
        if (!modeChosen()) {
            onePlayerButton.handleEvent(event);
            twoPlayerButton.handleEvent(event);
        }
        if (event.type == SDL_MOUSEBUTTONDOWN) {
            // The right button leads back from the mode choice; no press goes further.
            if (event.button.button == SDL_BUTTON_RIGHT) {
                startButton.clicked = 0;
            }
            return;
        }
    }
    if (event.type == SDL_KEYDOWN && event.key.keysym.sym == SDLK_d) {
        decorationsOn = decorationsOn != 0 ? 0 : 1;
    }
}

// The decorations are obstacles that nothing collides with; switched off, the field is emptied.
static void flyDecorations() {
    if (decorationsOn == 0) {
        clearObstacles();
        return;
    }
    cullObstacles();
    if (spriteCount < kDecorationLimit) {
        spawnObstacle(kDecorationLevel);
    }
    for (Sprite& decoration : obstacles) {
        moveSprite(decoration);
        drawSprite(decoration);
    }
}

static void drawTitleAndHint() {
    applySurface(centredX(titlePicture->w), 0, titlePicture, nullptr);
    applySurface(kHintX, kHintBottom - fullscreenHintCaption->h, fullscreenHintCaption, nullptr);
    drawMenuKeyHints();
}

static void showStartExitView() {
    startButton.setUp("START", kMenuButtonX, kStartButtonY, &buttonClips[kWideHighlight],
                      kMenuButtonW, kMenuButtonH);
    exitButton.setUp("EXIT", kMenuButtonX, kExitButtonY, &buttonClips[kWideHighlight], kMenuButtonW,
                     kMenuButtonH);
    startButton.trackPointer();
    exitButton.trackPointer();
    showFocus(menuFocus());
    startButton.show();
    exitButton.show();
    // Here the mode of the last game ends, so the mode choice always opens with both flags clear;
    // and with no stay of the pointer on 1P or 2P, so each visit blips again.
    onePlayerButton.clicked = 0;
    twoPlayerButton.clicked = 0;
    clearGameMode();
    // Back from the mode choice, no game is on its way any more (the table may be).
    if (!tableWaits) {
        endMenuNote(MenuNote::GameComing);
    }
    onePlayerButton.hovered = 0;
    twoPlayerButton.hovered = 0;
}

// One thumb cannot fly two heroes: on a touch screen alone, 2P wants a keyboard or two pads.
static bool twoPlayersRefused() {
    if (twoPlayerButton.clicked == 0 || !playedByTouch() || padCount >= kMostPads) {
        return false;
    }
    twoPlayerButton.clicked = 0;
    showMenuNote(MenuNote::TwoPlayersNeedKeys);
    return true;
}

// The clicked flag of 1P or 2P stays set for the whole game; START's is cleared, so the menu opens
// on START and EXIT when the game is over.
static void startChosenGame() {
    if (!modeChosen() || twoPlayersRefused()) {
        return;
    }
    if (picturesMissing()) {
        showMenuNote(MenuNote::GameComing);
        return;
    }
    endMenuNote(MenuNote::GameComing);
    if (onePlayerButton.clicked != 0) {
        startOnePlayerGame();
    } else if (twoPlayerButton.clicked != 0) {
        startTwoPlayerGame();
    } else {
        return;
    }
    startButton.clicked = 0;
    forgetFocus();
}

static void showModeChoice() {
    // START and EXIT shrink to nothing: undrawn, and no pointer can reach them. Their stays end
    // here, so back in their view they blip for a pointer on them again.
    startButton.setUp("", 0, 0, nullptr, 0, 0);
    exitButton.setUp("", 0, 0, nullptr, 0, 0);
    startButton.hovered = 0;
    exitButton.hovered = 0;
    SDL_Rect* small = &buttonClips[kSmallHighlight];
    onePlayerButton.setUp("1P", static_cast<Sint16>(kOnePlayerColumn - small->w / 2), kModeButtonY,
                          small);
    twoPlayerButton.setUp("2P", static_cast<Sint16>(kTwoPlayerColumn - small->w / 2), kModeButtonY,
                          small);
    onePlayerButton.trackPointer();
    twoPlayerButton.trackPointer();
    showFocus(menuFocus());
    onePlayerButton.show();
    twoPlayerButton.show();
    drawModeChoiceHint();
    startChosenGame();
}

void menuFrame() {
    keepMusicPlaying();
    if (picturesComeLater() && !allPicturesLoaded() && loadPicturesIfArrived()) {
        // Start-up gave each player the sheet it had then: none, in a browser.
        for (const PlayerSlot& slot : playerSlots) {
            slot.player.picture = slot.sheet;
        }
    }
    for (const PlayerSlot& slot : playerSlots) {
        slot.timer.stop();
    }
    scrollBackground();
    flyDecorations();
    drawTitleAndHint();
    if (startButton.clicked == 0) {
        showStartExitView();
    } else {
        showModeChoice();
    }
    drawMenuNote();
    openWaitingTable();
    if (exitButton.clicked != 0) {
        gameState = STATE_QUIT;
    }
}

void freeMenuButtons() {
    startButton.destroy();
    exitButton.destroy();
    onePlayerButton.destroy();
    twoPlayerButton.destroy();
    freeMenuNotes();
    tableWaits = false;
}
