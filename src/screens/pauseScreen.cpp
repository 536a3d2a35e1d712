// The pause screen: frozen timers, the play scene dissolving into the sky, and the way back.
#include "screens/pauseScreen.h"

#include <SDL_mixer.h>

#include "play/runTimer.h"
#include "screens/centring.h"
#include "screens/mainMenu.h"
#include "shell/assets.h"
#include "shell/captions.h"
#include "shell/clips.h"

Button backButton;

// Blends still to make before the screen settles; the pause screen starts each visit unsettled.
static int fadeFramesLeft = kPauseFadeSettleFrames;
// Whether the highlight was drawn last frame: its coming or going changes what the fade works on.
static bool highlightShown = false;

void restartPauseFade() {
    fadeFramesLeft = kPauseFadeSettleFrames;
}

// The stay on the button ends with the visit, so the next pause blips for it again.
static void leavePause(GameState next) {
    gameState = next;
    restartPauseFade();
    backButton.hovered = 0;
}

// Centres the wide highlight; the box reaches 20 pixels below the window.
static constexpr Sint16 kBackButtonX = 180;
static constexpr Sint16 kBackButtonY = 360;

void handlePauseEvent() {
    // Resuming is silent; only pausing plays a sound.
    if (event.type == SDL_KEYDOWN && event.key.keysym.sym == SDLK_ESCAPE) {
        leavePause(STATE_PLAY);
    }
    backButton.handleEvent();
    if (backButton.clicked != 0) {
        backButton.clicked = 0;
        leavePause(STATE_MENU);
    }
}

// The wind stops while paused; play starts it again on its return. A halt the mixer refuses
// leaves the wind on, and the frame is drawn anyway.
static void silenceAmbience() {
    if (Mix_Playing(kAmbienceChannel) != 0) {
        Mix_HaltChannel(kAmbienceChannel);
    }
}

static void freezeTimers() {
    timer1.pause();
    if (isTwoPlayerGame()) {
        timer2.pause();
    }
}

// The screen is never cleared here: each frame lays the faint menu sky over the last one, so
// the frozen scene fades step by step. Once the blend has settled, a further one would draw the
// same pixels again at 2 ms a frame, so a long pause costs next to nothing.
static void fadeTowardsMenu() {
    if (fadeFramesLeft == 0) {
        return;
    }
    --fadeFramesLeft;
    setPictureAlpha(pauseBackground, kPauseFadeAlpha);
    applySurface(0, 0, pauseBackground, nullptr);
}

// The highlight is drawn over the faded scene; where it goes away, the fade has work again.
static void noteHighlight() {
    bool shown = backButton.clip == backButton.hoverClip;
    if (shown != highlightShown) {
        highlightShown = shown;
        restartPauseFade();
    }
}

void pauseFrame() {
    silenceAmbience();
    freezeTimers();
    fadeTowardsMenu();
    applySurface(centredX(pauseCaption->w), centredY(pauseCaption->h), pauseCaption, nullptr);
    backButton.setUp("BACK TO MAIN MENU", kBackButtonX, kBackButtonY, &buttonClips[kWideHighlight]);
    // As on the menu, the highlight stays on while the pointer rests on the button.
    backButton.trackPointer();
    noteHighlight();
    backButton.show();
}
