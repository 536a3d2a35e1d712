// The run timers: flying time that stands still while paused, the score and its text.
#include "play/runTimer.h"

#include <string>

#include "media/assets.h"
#include "system/clock.h"
#include "system/window.h"

static constexpr Sint32 kTicksPerPoint = 10;
static constexpr int kNearMargin = 40; // the two-player scores in play sit this far in
static constexpr int kFarMargin = 20;  // and this far out on the game-over screen

RunTimers runTimers;
RunTimer& timer1 = runTimers.timer1;
RunTimer& timer2 = runTimers.timer2;

// Milliseconds since a tick, in unsigned arithmetic so a wrapped tick count stays defined.
static Sint32 ticksSince(Sint32 tick) {
    return static_cast<Sint32>(gameTicks() - static_cast<Uint32>(tick));
}

void RunTimer::start() {
    started = true;
    paused = false;
    startTicks = static_cast<Sint32>(gameTicks());
}

void RunTimer::stop() {
    started = false;
    paused = false;
}

void RunTimer::pause() {
    if (started && !paused) {
        paused = true;
        pausedTicks = ticksSince(startTicks);
    }
}

void RunTimer::unpause() {
    if (paused) {
        paused = false;
        startTicks = static_cast<Sint32>(gameTicks() - static_cast<Uint32>(pausedTicks));
        pausedTicks = 0;
    }
}

Sint32 RunTimer::getTicks() const {
    if (!started) {
        return 0;
    }
    if (paused) {
        return pausedTicks;
    }
    return ticksSince(startTicks);
}

void RunTimer::skip(Uint32 ms) {
    if (started && !paused) {
        startTicks = static_cast<Sint32>(static_cast<Uint32>(startTicks) + ms);
    }
}

Sint32 scoreOf(Sint32 ticks, Sint32 bonus) {
    return ticks / kTicksPerPoint + bonus;
}

bool scoreLeftEdge(int placement, int w, Sint16* x) {
    int free = kScreenWidth - w;
    int left = 0;
    switch (placement) {
    case SCORE_CENTER:
        left = free / 2;
        break;
    case SCORE_LEFT_NEAR:
        left = free / 4 + kNearMargin;
        break;
    case SCORE_RIGHT_NEAR:
        left = (3 * free) / 4 - kNearMargin;
        break;
    case SCORE_LEFT_FAR:
        left = free / 4 - kFarMargin;
        break;
    case SCORE_RIGHT_FAR:
        left = (3 * free) / 4 + kFarMargin;
        break;
    default:
        return false;
    }
    *x = static_cast<Sint16>(left);
    return true;
}

void RunTimer::countScore() {
    score = scoreOf(getTicks(), bonus);
}

void RunTimer::showScore(Sint16 y, int placement) {
    countScore();
    // Without a font or a rendering there is nothing to draw; the score still counts.
    if (font == nullptr) {
        return;
    }
    std::string text = std::to_string(score);
    scoreSurface = TTF_RenderText_Solid(font, text.c_str(), textColor);
    if (scoreSurface == nullptr) {
        return;
    }
    Sint16 x = 0;
    if (scoreLeftEdge(placement, scoreSurface->w, &x)) {
        applySurface(x, y, scoreSurface, nullptr);
    }
    SDL_FreeSurface(scoreSurface);
    scoreSurface = nullptr;
}
