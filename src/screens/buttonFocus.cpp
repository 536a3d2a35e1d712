// The keyboard's way through a screen's buttons: arrows and Tab move, Enter and Space press, Esc
// goes back. It knows no screen: each hands it its buttons and its way back.
#include "screens/buttonFocus.h"

#include "media/clips.h"
#include "media/sound.h"

ButtonFocus buttonFocus = {0, false, nullptr};

// The screen's buttons, the highlight's index kept inside them: a screen or a view new since the
// last look starts on its first button. The menu's two views keep the keys' highlight shown from
// one to the other; play in between forgets it (forgetFocus).
static int currentButtons(const FocusSet& set) {
    if (set.count == 0) {
        return 0;
    }
    if (buttonFocus.view != set.buttons[0] || buttonFocus.index >= set.count) {
        buttonFocus.view = set.buttons[0];
        buttonFocus.index = 0;
    }
    return set.count;
}

// Moves the highlight step buttons on, round the screen's buttons; a highlight not shown yet is
// first shown where it stands. It blips as the pointer's arrival on a button does.
static void moveHighlight(const FocusSet& set, int step) {
    int count = currentButtons(set);
    if (count == 0) {
        return;
    }
    if (buttonFocus.shown) {
        buttonFocus.index = ((buttonFocus.index + step) % count + count) % count;
    }
    buttonFocus.shown = true;
    playClickSound();
}

// Presses the highlighted button (the first one, if none was moved to) as a left click does: the
// click sound, and the button's clicked flag, which its screen acts on.
static void pressHighlighted(const FocusSet& set) {
    int count = currentButtons(set);
    if (count == 0) {
        return;
    }
    set.buttons[buttonFocus.index]->clicked = 1;
    buttonFocus.shown = true; // the keys are in use: the next view shows where they stand
    playClickSound();
}

// The pointer takes the highlight back. The keys go on from the button it highlights; with no
// button under it (or the pointer gone from the window), from the first, as at the start.
static void followPointerFocus(const SDL_Event& event, const FocusSet& set, bool inWindow) {
    buttonFocus.shown = false;
    int count = currentButtons(set);
    buttonFocus.index = 0;
    for (int i = 0; i < count && inWindow; ++i) {
        if (insideBox(set.buttons[i]->box, event.motion.x, event.motion.y)) {
            buttonFocus.index = i;
        }
    }
}

static bool pointerLeftWindow(const SDL_Event& event) {
    return event.type == SDL_ACTIVEEVENT && (event.active.state & SDL_APPMOUSEFOCUS) != 0 &&
           event.active.gain == 0;
}

static bool shiftHeld(const SDL_Event& event) {
    return (event.key.keysym.mod & KMOD_SHIFT) != 0;
}

bool takeFocusEvent(const SDL_Event& event, const FocusSet& set) {
    if (event.type == SDL_MOUSEMOTION || pointerLeftWindow(event)) {
        followPointerFocus(event, set, event.type == SDL_MOUSEMOTION);
        return false;
    }
    if (event.type != SDL_KEYDOWN) {
        return false;
    }
    switch (event.key.keysym.sym) {
    case SDLK_UP:
    case SDLK_LEFT:
        moveHighlight(set, -1);
        return true;
    case SDLK_DOWN:
    case SDLK_RIGHT:
        moveHighlight(set, 1);
        return true;
    case SDLK_TAB:
        moveHighlight(set, shiftHeld(event) ? -1 : 1);
        return true;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
    case SDLK_SPACE:
        pressHighlighted(set);
        return true;
    case SDLK_ESCAPE:
        if (set.back != nullptr) {
            set.back();
        }
        return true;
    default:
        return false;
    }
}

void forgetFocus() {
    buttonFocus = ButtonFocus{0, false, nullptr};
}

void showFocus(const FocusSet& set) {
    int count = currentButtons(set);
    if (!buttonFocus.shown) {
        return;
    }
    for (int i = 0; i < count; ++i) {
        Button& button = *set.buttons[i];
        button.clip = i == buttonFocus.index ? button.hoverClip : &buttonClips[kNoHighlight];
    }
}
