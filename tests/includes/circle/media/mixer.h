// A mixer that asks the level how loud to play.
#pragma once

void playSound();
