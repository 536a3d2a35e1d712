// A player's run timer: flying time in milliseconds, the coin bonus and the score drawn from them.
#pragma once

#include <SDL.h>

enum ScorePlacement {
    SCORE_CENTER = 0,     // one-player play and game over
    SCORE_LEFT_NEAR = 1,  // two-player play, player 1
    SCORE_RIGHT_NEAR = 2, // two-player play, player 2
    SCORE_LEFT_FAR = 3,   // two-player game over, player 1
    SCORE_RIGHT_FAR = 4   // two-player game over, player 2
};

constexpr Sint32 kCoinBonus = 1000;

struct RunTimer {
    Sint32 startTicks;  // the tick a running timer counts from; moved on by unpause
    Sint32 pausedTicks; // the elapsed time frozen by pause
    bool paused;
    bool started;
    Sint32 score;              // the score the last showScore computed
    Sint32 bonus;              // coin points
    SDL_Surface* scoreSurface; // lives only inside showScore

    void start();
    void stop();
    void pause();
    void unpause();
    // Elapsed run time: 0 when stopped, frozen while paused.
    Sint32 getTicks() const;
    // Lets ms of time pass uncounted, as a pause over them would have: a running timer's start
    // moves on by ms; a stopped or paused one has nothing to count anyway.
    void skip(Uint32 ms);
    // Computes and stores the score, as showScore does, without drawing it.
    void countScore();
    // Computes and stores the score, then draws it at row y with the placement's left edge.
    void showScore(Sint16 y, int placement);
};

// Both players' run timers, one record.
struct RunTimers {
    RunTimer timer1 = {}; // player 1, or the single player
    RunTimer timer2 = {}; // player 2
};
extern RunTimers runTimers;

extern RunTimer& timer1;
extern RunTimer& timer2;

// The score of a run: elapsed milliseconds / 10 plus the bonus.
Sint32 scoreOf(Sint32 ticks, Sint32 bonus);
// Left edge of a score text w pixels wide at a placement; placements outside 0..4 give false.
bool scoreLeftEdge(int placement, int w, Sint16* x);
