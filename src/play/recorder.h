// The recorder: every game is recorded as it is played, from its start to the pass in which it
// ends, and the last game that ended is kept, as bytes, for whoever wants to keep or send it.
#pragma once

#include <SDL.h>
#include <cstdint>
#include <vector>

#include "play/recording.h"

// The name of the last finished game's recording in the data folder.
inline constexpr const char* kLastGameFile = "last-game.nblr";

// What the recorder keeps: the game in hand and the last one that ended.
struct RecorderState {
    bool recording = false;
    int players = 0; // in the game in hand
    RecordingWriter writer;
    std::vector<std::uint8_t> lastGame; // the last finished game's bytes; empty before one
    int gamesEnded = 0;                 // how many recorded games have ended in this run
};
extern RecorderState recorder;

// A game starts (the players, the dice's seed it was dealt, the clock of its start pass).
void startRecording(int players, std::uint32_t seed, Uint32 startTicks);
// Once a pass, just before its drawing step: what play will read in this pass.
void recordPass(Uint32 passTicks);
// Once a pass, after its drawing step: the game ended in this pass (the recording is kept, and
// written to kLastGameFile), or was left (the recording is dropped).
void finishRecordedPass();
// The bytes of the last game that ended, empty if none has; lastGameCount() grows by one with
// each, so a watcher sees a new one.
const std::vector<std::uint8_t>& lastRecording();
int lastGameCount();
// The version of this game, as its recordings carry it.
const char* thisGameVersion();
// The inputs play reads now from the first so many players: each one's keys and pads, and the
// pause.
std::uint32_t currentInputs(int players);
