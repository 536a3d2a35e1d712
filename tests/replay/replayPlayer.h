// The replay's player: a fixed script of keys and clicks round every screen, steering by what
// it sees, and a tally of what the run went through.
#pragma once

#include <SDL.h>
#include <set>
#include <string>

#include "play/gameState.h"

namespace replay {

// What the run went through, so a change that leaves a screen or an event out of the script
// shows as a failure instead of a replay that proves less than it says.
struct Coverage {
    std::set<GameState> states;
    bool fullscreenSeen = false;
    bool windowedAgain = false;
    bool decorationsFlew = false;    // the menu with decorations in the air
    bool decorationsCleared = false; // the menu with them switched off
    int onePlayerCoins = 0;
    int twoPlayerCoins = 0;
    int heartsLost = 0;
    int pushFrames = 0; // two-player frames on which the characters touched, both unspared
    int pauses = 0;
    bool secondEntryAlone = false; // player 2's name entry straight after the game
    int games = 0;
};

// Before each pass it pushes what the player does into SDL's queue; after it, it notes what
// happened. Rounds follow the menu's visits: a one-player game left through the pause screen's
// back button, a one-player game to its end, two two-player games to their ends (in the second,
// player 1 stays below the table), then EXIT.
class ReplayPlayer {
  public:
    void beforePass();
    void afterPass();
    const Coverage& coverage() const { return coverage_; }

  private:
    void onMenu();
    void onPlay();
    void onPause();
    void onNameEntry();
    void onHighScores();
    void steerPlayers();
    void tallyGameEnd();

    GameState lastState_ = -1;     // as the last pass began
    GameState previousState_ = -1; // as the last pass ended
    int inState_ = 0;              // passes since the state was entered, 1 on the first
    int round_ = -1;               // menu visits so far, less one
    int playFrames_ = 0;           // passes of play in this game, pauses left out
    int entries_ = 0;              // name entries begun in this game
    int heartsBefore_ = 0;
    Coverage coverage_;
};

} // namespace replay
