// The watch screen: a recorded game of the table played back through the game's own play, at
// the speed it was played, with pause, four times as fast, and Esc back to the table; it ends on
// the recorded score.
#pragma once

#include <SDL.h>
#include <cstddef>
#include <cstdint>

#include "play/playback.h"

struct WatchState {
    Playback playback;            // the recorded game, pass by pass
    bool paused = false;          // the watcher stopped it
    bool fast = false;            // four times as fast
    bool over = false;            // its last pass has been played
    bool refused = false;         // it stopped on a pass that could not be played
    Uint32 lastFrameMs = 0;       // the clock at the frame before
    std::uint64_t watchedMs = 0;  // of the recorded game's time, how much has been shown
    std::size_t unrunSkipped = 0; // the pass up to which time the game did not run is skipped
};
extern WatchState watchState;

// Reads the row's recording and makes it ready to watch; false when it cannot be played.
bool startWatching(std::size_t row);
void handleWatchEvent(const SDL_Event& event);
void watchFrame();
