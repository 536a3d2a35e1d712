// The pause screen: the frozen play scene fading into the menu sky, "PAUSE" and a way back.
#pragma once

#include "screens/button.h"

constexpr Uint8 kPauseFadeAlpha = 5;
// After this many blends of the pause picture at kPauseFadeAlpha, SDL's blender changes no pixel
// any more, whatever the screen held: its rounding stops every channel short or at the picture.
constexpr int kPauseFadeSettleFrames = 116;

extern Button backButton; // BACK TO MAIN MENU

void handlePauseEvent();
void pauseFrame();
// The fade runs again from what the screen holds now: for a new window, which starts black.
void restartPauseFade();
