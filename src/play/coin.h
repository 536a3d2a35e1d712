// The bonus coin: a spinning sprite that now and then crosses the screen.
#pragma once

#include "play/sprite.h"

constexpr Sint16 kCoinParkX = -100;
constexpr Sint16 kCoinParkY = 0;

extern Sprite coin; // the one coin

// Sends the coin off the screen, to its place left of the window where it waits to come back.
void parkCoin();
// Re-applies the coin's sheet, size and frame clip, and lets an off-screen coin re-enter.
void prepareCoin();
