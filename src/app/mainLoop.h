// The entry point's work: start-up, one pass of the main loop, and the way out.
#pragma once

#include "play/gameState.h"
#include "screens/textInput.h"
#include "system/clock.h"
#include "system/window.h"

// What the main loop keeps from pass to pass for the whole run: the window's standing, whether the
// player asked to quit, when the pass began, and the one name field of the name entries.
struct MainLoopState {
    DisplayStatus display;
    bool quitRequested;
    Uint32 frameStart;
    TextInput nameField;
    SDL_Event event = {};      // the last polled event; it outlives the pass that polled it
    GameState screenTold = -1; // the screen the page was last told of; none before the first
};

enum class PassResult { Continue, Quit, Failed };

// Brings up SDL, the window and every asset; false after printing one line naming the failure.
bool startUp(MainLoopState& loop);
// Polls and dispatches every queued event, draws the state's frame, flips and sleeps.
PassResult runMainLoopPass(MainLoopState& loop);
// Leaves after a normal quit: saves the table, releases everything.
void shutDown(MainLoopState& loop);
// The whole game, with its command line: returns the process result, 0 after a normal quit (or
// the help or version asked for), 1 after a failure, 2 for a command line it does not understand.
// In a browser it returns once the frames are under way, with 0.
int runGame(int argc, char** argv);
