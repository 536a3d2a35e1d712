// The bonus coin: its sheet and spin, and its rare return from the left.
#include "play/coin.h"

#include "media/assets.h"
#include "media/clips.h"
#include "play/randomNumbers.h"
#include "system/window.h"

static constexpr Uint16 kCoinSize = 32;
static constexpr int kReturnOdds = 200;  // one chance in this many per frame off-screen
static constexpr int kReturnRoll = 1;    // the roll that brings it back
static constexpr Sint32 kCoinSpeed = -5; // pixels per frame, leftwards
// Rows a coin may enter on: its whole height stays inside the window.
static constexpr int kEntryRows = kScreenHeight - kCoinSize;

Sprite coin = {};

static void applyCoinLook() {
    coin.picture = coinSheet;
    coin.box.w = kCoinSize;
    coin.box.h = kCoinSize;
    coin.clip = &coinClips[coin.frame];
    coin.animated = true;
    coin.frameCount = kCoinFrames;
}

// Only a coin wholly past the left edge may come back.
static void maybeReenter() {
    if (coin.box.x >= -static_cast<int>(kCoinSize)) {
        return;
    }
    if (nextRandom() % kReturnOdds != kReturnRoll) {
        return;
    }
    coin.box.x = kScreenWidth;
    coin.xVel = kCoinSpeed;
    coin.yVel = 0;
    coin.box.y = static_cast<Sint16>(nextRandom() % kEntryRows);
}

void parkCoin() {
    coin.box.x = kCoinParkX;
    coin.box.y = kCoinParkY;
}

void prepareCoin() {
    applyCoinLook();
    maybeReenter();
}
