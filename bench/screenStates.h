// The game started for real, brought to each screen's steady state, and the floor of each screen.
#pragma once

#include <SDL.h>

#include "app/mainLoop.h"
#include "testSupport.h"

namespace bench_states {

// Where the frames go: SDL's dummy screen, or a real window on the X display in DISPLAY.
enum class Display { Headless, Window };

// The game started from a scratch directory on the test clock, so warming up never sleeps;
// sound always goes to SDL's dummy driver.
struct Session {
    testing_support::ScratchGameDir dir;
    testing_support::ScratchGameDir::Enter inside{dir};
    MainLoopState loop{};
    bool started = false;

    explicit Session(Display display);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;
};

// The session every helper below works on; set it once the session has started.
extern Session* session;

// One main-loop pass, and a run of them.
void pass();
void warm(int passes);

// The menu with decorations flying by and the pointer resting on START.
void enterMenuWithDecorations();
// A two-player game that has reached a level and holds it, its field full of obstacles; false
// when the field never fills.
bool enterPlay(int level);
// Undoes a hit, so both characters fly on, tested against every obstacle, and the game never ends.
void keepBothFlying();
// Fills the high-score table with names from a printf pattern and falling scores.
void fillTable(const char* namePattern, Sint32 firstScore, Sint32 step);

// Floors: the calls a screen must make, made straight, drawing the state the game left.
void floorMenu();
void floorPlay();
void floorPause();        // while the fade blends
void floorSettledPause(); // once it has settled
void floorGameOver();
void floorHighScores();

} // namespace bench_states
