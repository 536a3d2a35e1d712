// The keyboard's way through the buttons: arrows and Tab move, Enter and Space press, Esc goes
// back.
#include "screens/buttonFocus.h"

#include "media/clips.h"
#include "media/sound.h"
#include "screens/mainMenu.h"
#include "screens/pauseScreen.h"

ButtonFocus buttonFocus = {0, false, nullptr};

int focusableButtons(Button* list[kMostButtonsOnAScreen]) {
    if (gameState == STATE_PAUSE) {
        list[0] = &backButton;
        return 1;
    }
    if (gameState != STATE_MENU || onePlayerButton.clicked != 0 || twoPlayerButton.clicked != 0) {
        return 0;
    }
    if (startButton.clicked == 0) {
        list[0] = &startButton;
        list[1] = &exitButton;
    } else {
        list[0] = &onePlayerButton;
        list[1] = &twoPlayerButton;
    }
    return 2;
}

// The buttons of the screen shown now, the highlight's index kept inside them: a screen or a view
// new since the last look starts on its first button. The menu's two views keep the keys'
// highlight shown from one to the other; play in between forgets it (forgetFocus).
static int currentButtons(Button* list[kMostButtonsOnAScreen]) {
    int count = focusableButtons(list);
    if (count == 0) {
        return 0;
    }
    if (buttonFocus.view != list[0] || buttonFocus.index >= count) {
        buttonFocus.view = list[0];
        buttonFocus.index = 0;
    }
    return count;
}

void moveHighlight(int step) {
    Button* list[kMostButtonsOnAScreen];
    int count = currentButtons(list);
    if (count == 0) {
        return;
    }
    if (buttonFocus.shown) {
        buttonFocus.index = ((buttonFocus.index + step) % count + count) % count;
    }
    buttonFocus.shown = true;
    playClickSound();
}

void pressHighlighted() {
    Button* list[kMostButtonsOnAScreen];
    int count = currentButtons(list);
    if (count == 0) {
        return;
    }
    list[buttonFocus.index]->clicked = 1;
    buttonFocus.shown = true; // the keys are in use: the next view shows where they stand
    playClickSound();
}

void goBack() {
    if (gameState == STATE_PAUSE) {
        resumePlay();
    } else if (gameState == STATE_MENU && startButton.clicked != 0 &&
               onePlayerButton.clicked == 0 && twoPlayerButton.clicked == 0) {
        startButton.clicked = 0;
    }
}

// The pointer takes the highlight back. The keys go on from the button it highlights; with no
// button under it (or the pointer gone from the window), from the first, as at the start.
static void followPointerFocus(bool inWindow) {
    buttonFocus.shown = false;
    Button* list[kMostButtonsOnAScreen];
    int count = currentButtons(list);
    buttonFocus.index = 0;
    for (int i = 0; i < count && inWindow; ++i) {
        if (insideBox(list[i]->box, event.motion.x, event.motion.y)) {
            buttonFocus.index = i;
        }
    }
}

static bool pointerLeftWindow() {
    return event.type == SDL_ACTIVEEVENT && (event.active.state & SDL_APPMOUSEFOCUS) != 0 &&
           event.active.gain == 0;
}

static bool shiftHeld() {
    return (event.key.keysym.mod & KMOD_SHIFT) != 0;
}

bool takeFocusEvent() {
    if (event.type == SDL_MOUSEMOTION || pointerLeftWindow()) {
        followPointerFocus(event.type == SDL_MOUSEMOTION);
        return false;
    }
    if (event.type != SDL_KEYDOWN) {
        return false;
    }
    switch (event.key.keysym.sym) {
    case SDLK_UP:
    case SDLK_LEFT:
        moveHighlight(-1);
        return true;
    case SDLK_DOWN:
    case SDLK_RIGHT:
        moveHighlight(1);
        return true;
    case SDLK_TAB:
        moveHighlight(shiftHeld() ? -1 : 1);
        return true;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
    case SDLK_SPACE:
        pressHighlighted();
        return true;
    case SDLK_ESCAPE:
        goBack();
        return true;
    default:
        return false;
    }
}

void forgetFocus() {
    buttonFocus = ButtonFocus{0, false, nullptr};
}

void showFocus() {
    Button* list[kMostButtonsOnAScreen];
    int count = currentButtons(list);
    if (!buttonFocus.shown) {
        return;
    }
    for (int i = 0; i < count; ++i) {
        list[i]->clip = i == buttonFocus.index ? list[i]->hoverClip : &buttonClips[kNoHighlight];
    }
}
