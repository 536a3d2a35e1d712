// The recordings of the table's rows, kept in data/replays/ beside the table, which never needs
// them: a row's recording is found by its name and score alone, so the table file stays as the
// game has always written it.
#pragma once

#include <SDL.h>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "scores/highScoreTable.h"
#include "system/dataFolder.h"

extern const char* const kReplayFolderName; // "replays", in the data folder
// A recording is a few kB a minute; anything larger is no recording of the game's own.
constexpr std::size_t kMaxReplayBytes = 1024 * 1024;
// A recording without its row that another game made is left this long: that game may be about
// to save the row beside it.
constexpr long long kOthersReplayAgeSeconds = 10 * 60;

struct TableReplaysState {
    std::set<std::string> madeHere; // the files this run wrote: gone once their row has left
    std::string lastComplaint;      // the last line said on standard error, not said again
};
extern TableReplaysState tableReplaysState;

// The file of a row: a hash of its name and score, and which of the rows with that name and
// score it is, counted from the top ("0123456789abcdef-1.nblr").
std::string replayFileName(const HighScoreTable& table, std::size_t row);
// Keeps the recording of a row just inserted into the table with this name and score (the new
// row is the first of its name and score: an older one with both moves down a place, with its
// recording). Nothing is kept for a row the table did not keep. False, said once, on failure.
bool keepReplay(const HighScoreTable& table, const std::string& name, Sint32 score,
                const std::vector<std::uint8_t>& bytes,
                const std::string& folder = dataFile(kReplayFolderName));
// Whether the row has a recording to watch: a file of the player's own, not too large.
bool hasReplay(const HighScoreTable& table, std::size_t row,
               const std::string& folder = dataFile(kReplayFolderName));
// The row's recording; empty when it has none that can be read.
std::vector<std::uint8_t> readReplay(const HighScoreTable& table, std::size_t row,
                                     const std::string& folder = dataFile(kReplayFolderName));
// Saves the table as saveHighScores does; once it is saved, the recordings of rows it no longer
// holds go (pruneReplays).
bool saveTableAndReplays();
// After a save: removes every recording that has no row in the table (another game's only once
// it is old), and new files of a write that never finished.
void pruneReplays(const HighScoreTable& table,
                  const std::string& folder = dataFile(kReplayFolderName));
