// The pause screen: frozen timers, the play scene dissolving into the sky, and the way back.
#include "screens/pauseScreen.h"

#include <cmath>

#include "media/assets.h"
#include "media/captions.h"
#include "media/clips.h"
#include "media/sound.h"
#include "play/keyBindings.h"
#include "play/newGame.h"
#include "play/playFrame.h"
#include "play/player.h"
#include "play/playerKeys.h"
#include "play/playerSlots.h"
#include "screens/buttonFocus.h"
#include "screens/centring.h"
#include "screens/keyHints.h"
#include "system/window.h"

PauseState pauseState;
Button& backButton = pauseState.backButton;
SDL_Surface*& pausedScene = pauseState.pausedScene;
static int& fadeFrame = pauseState.fadeFrame;
static bool& wholePictureDue = pauseState.wholePictureDue;
static bool& highlightShown = pauseState.highlightShown;

// The sky laid over the screen at alpha 5 each frame leaves (250/255)^n of the scene after n
// frames; the fade follows that curve, stretched by a hair so that it ends at exactly nothing left
// of the scene instead of approaching it for ever (and stopping short, by SDL's rounding).
static constexpr double kSceneKeptPerFrame = 250.0 / 255.0;

Uint8 pauseFadeAlpha(int frame) {
    if (frame <= 0) {
        return 0;
    }
    if (frame >= kPauseFadeFrames) {
        return SDL_ALPHA_OPAQUE;
    }
    double left = std::pow(kSceneKeptPerFrame, frame);
    double leftAtEnd = std::pow(kSceneKeptPerFrame, kPauseFadeFrames);
    double covered = (1.0 - left) / (1.0 - leftAtEnd);
    // Rounded down, so that only the last frame of the fade is opaque.
    return static_cast<Uint8>(std::floor(covered * SDL_ALPHA_OPAQUE));
}

// The fade works from a copy of the last play frame, never from the screen, so that nothing
// drawn over the pause (caption, button, highlight) is ever blended into what it keeps.
static void keepScene() {
    if (pausedScene == nullptr && screen != nullptr) {
        pausedScene = SDL_ConvertSurface(screen, screen->format, SDL_SWSURFACE);
    }
}

void notePlayScene(bool overlaid) {
    if (!overlaid) {
        if (pausedScene != nullptr) {
            releasePausedScene();
        }
        return;
    }
    if (pausedScene == nullptr) {
        keepScene();
    } else if (screen != nullptr) {
        SDL_BlitSurface(screen, nullptr, pausedScene, nullptr);
    }
}

void releasePausedScene() {
    SDL_FreeSurface(pausedScene);
    pausedScene = nullptr;
    fadeFrame = 0;
    wholePictureDue = true;
    highlightShown = false;
}

void restartPauseFade() {
    fadeFrame = 0;
    wholePictureDue = true;
}

void keepPauseThroughNewWindow() {
    if (gameState != STATE_PAUSE) {
        return;
    }
    keepScene();
    wholePictureDue = true;
}

// The stay on the button ends with the visit, so the next pause blips for it again.
static void leavePause(GameState next) {
    gameState = next;
    forgetFocus();
    releasePausedScene();
    backButton.hovered = 0;
}

// Centres the wide highlight; the box reaches 20 pixels below the window.
static constexpr Sint16 kBackButtonX = 180;
static constexpr Sint16 kBackButtonY = 360;

// Resuming is silent; only pausing plays a sound. The keys were let go when the game paused: what
// the players hold at this moment steers at once, without a second press.
void resumePlay() {
    leavePause(STATE_PLAY);
    for (int i = 0; i < playerCount(); ++i) {
        followHeldKeys(i);
    }
}

// The one button the keys reach, and Esc's way back to the game.
static FocusSet pauseFocus() {
    return FocusSet{{&backButton}, 1, resumePlay};
}

// A pause is left for the game unless the player has chosen the button: Enter and Space (a pad's
// south button among them) press BACK TO MAIN MENU only once the keys have moved the highlight
// onto it, so the key a player reaches for first never throws the game away.
static bool resumesPlay(const SDL_Event& event) {
    if (event.type != SDL_KEYDOWN) {
        return false;
    }
    SDLKey key = event.key.keysym.sym;
    if (key == keyBindings[0].pause) {
        return true; // player 1's own pause key, as Esc
    }
    switch (key) {
    case SDLK_ESCAPE:
        return true;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
    case SDLK_SPACE:
        return !buttonFocus.shown;
    default:
        return false;
    }
}

// Esc resumes, and so do Enter and Space until the highlight stands on the button; the other keys
// of the buttons move and press the highlight.
void handlePauseEvent(const SDL_Event& event) {
    if (resumesPlay(event)) {
        resumePlay();
    } else {
        takeFocusEvent(event, pauseFocus());
    }
    backButton.handleEvent(event);
    if (backButton.clicked != 0) {
        backButton.clicked = 0;
        leavePause(STATE_MENU);
    }
}

// As on the menu, the highlight stays on while the pointer rests on the button.
static void placeBackButton() {
    backButton.setUp("BACK TO MAIN MENU", kBackButtonX, kBackButtonY, &buttonClips[kWideHighlight]);
    backButton.trackPointer();
    showFocus(pauseFocus());
}

// Each frame of the fade draws the kept scene with the sky over it, a little more opaque.
static void drawFadingPicture(Uint8 alpha) {
    applySurface(0, 0, pausedScene, nullptr);
    setPictureAlpha(pauseBackground, alpha);
    applySurface(0, 0, pauseBackground, nullptr);
}

// Once the fade has ended the menu background stands alone, and stays on the screen from frame
// to frame: a long pause draws it only when a highlight has gone or the window is new.
static void drawSettledPicture(bool highlightGone) {
    if (wholePictureDue || highlightGone) {
        applySurface(0, 0, menuBackground, nullptr);
        wholePictureDue = false;
    }
}

static void drawPausePicture() {
    keepScene();
    if (fadeFrame < kPauseFadeFrames) {
        ++fadeFrame;
    }
    bool shown = backButton.clip == backButton.hoverClip;
    bool highlightGone = highlightShown && !shown;
    highlightShown = shown;
    Uint8 alpha = pauseFadeAlpha(fadeFrame);
    // Without a copy of the scene (no memory for it), the pause shows the sky at once.
    if (alpha < SDL_ALPHA_OPAQUE && pausedScene != nullptr) {
        drawFadingPicture(alpha);
    } else {
        drawSettledPicture(highlightGone);
    }
}

// The wind stops while paused; play starts it again on its return.
void pauseFrame() {
    if (fadeFrame == 0) {
        forgetFocus(); // a pause opens from play: no highlight until a key or the pointer asks
    }
    silenceAmbience();
    freezeRunTimers();
    placeBackButton();
    drawPausePicture();
    applySurface(centredX(pauseCaption->w), centredY(pauseCaption->h), pauseCaption, nullptr);
    drawPauseHint();
    backButton.show();
}

void freePauseScreen() {
    releasePausedScene();
    backButton.destroy();
}

PauseLook pauseLook() {
    return PauseLook{fadeFrame, wholePictureDue, highlightShown};
}
