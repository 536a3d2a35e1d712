// The bonus coin: a spinning sprite that now and then crosses the screen.
#pragma once

#include "play/sprite.h"

constexpr Sint16 kCoinParkX = -100;
constexpr Sint16 kCoinParkY = 0;

extern Sprite coin; // the one coin

// Re-applies the coin's sheet, size and frame clip, and lets an off-screen coin re-enter.
void prepareCoin();
