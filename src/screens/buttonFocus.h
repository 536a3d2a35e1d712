// The buttons without the mouse: a highlight moved from button to button of the set a screen
// hands it, pressed as a click would press it, and the screen's way back. The keyboard drives it.
#pragma once

#include "screens/button.h"

constexpr int kMostButtonsOnAScreen = 2;

// Which button of the screen shown the highlight stands on, and whether it is shown: the mouse,
// once moved, takes the highlight back until a key moves it again.
struct ButtonFocus {
    int index;
    bool shown;
    const Button* view; // the first button of the set the index counts in; a new set starts at 0
};

extern ButtonFocus buttonFocus; // the highlight the keys move

// What a screen hands the highlight, made afresh at each call: its buttons in their order, and
// what going back does there.
struct FocusSet {
    Button* buttons[kMostButtonsOnAScreen];
    int count;      // 0 where no button takes the keys now
    void (*back)(); // Esc's way back; none where there is nowhere to go back to
};

// A screen's handler asks this first with each event: the navigation keys are taken here (true);
// a mouse motion hands the highlight back to the pointer.
bool takeFocusEvent(const SDL_Event& event, const FocusSet& set);
// A screen is left for play (a game starts or resumes): the next screen with buttons starts
// on its first one, and shows no highlight until a key asks for it.
void forgetFocus();
// After a screen has placed its buttons for the frame: while the keys hold it, the highlight
// stands on the focused button alone.
void showFocus(const FocusSet& set);
