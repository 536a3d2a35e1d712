// The pause screen: the frozen play scene fading into the menu sky, "PAUSE" and a way back.
#pragma once

#include "screens/button.h"

constexpr Uint8 kPauseFadeAlpha = 5;

extern Button backButton; // BACK TO MAIN MENU

void handlePauseEvent();
void pauseFrame();
