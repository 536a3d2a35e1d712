// The buttons without the mouse: a highlight moved from button to button, pressed as a click
// would press it, and a way back. The keyboard drives it; any other input may call the same steps.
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

// The buttons the screen shown now offers, in their order; returns how many (0 on screens
// without buttons, and once a game has been chosen on the menu).
int focusableButtons(Button* list[kMostButtonsOnAScreen]);
// Moves the highlight step buttons on, round the screen's buttons; a highlight not shown yet is
// first shown where it stands. It blips as the pointer's arrival on a button does.
void moveHighlight(int step);
// Presses the highlighted button (the first one, if none was moved to) as a left click does: the
// click sound, and the button's clicked flag, which its screen acts on.
void pressHighlighted();
// Back where the right click goes back: from the 1P/2P choice to START and EXIT; on the pause
// screen, back to the game, as Esc. Elsewhere nothing.
void goBack();
// A screen's handler asks this first with each event: the navigation keys are taken here (true);
// a mouse motion hands the highlight back to the pointer.
bool takeFocusEvent();
// A screen is left for play (a game starts or resumes): the next screen with buttons starts
// on its first one, and shows no highlight until a key asks for it.
void forgetFocus();
// After a screen has placed its buttons for the frame: while the keys hold it, the highlight
// stands on the focused button alone.
void showFocus();
