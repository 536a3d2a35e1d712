// The table of the best seven results, best first, with its ranking rule.
#pragma once

#include <SDL.h>
#include <string>
#include <vector>

constexpr std::size_t kTableLimit = 7;
extern const char* const kDefaultName; // stands in for a name left empty

struct HighScoreEntry {
    std::string name;
    Sint32 score;
    SDL_Surface* nameSurface;  // only while the high-score screen draws the row
    SDL_Surface* scoreSurface; // the same
};

using HighScoreTable = std::vector<HighScoreEntry>;

extern HighScoreTable highScores;    // the table of this run, read at start-up
extern HighScoreTable unsavedScores; // entries this run added since the file last took them

// Where a new score would go: below every greater score and above every equal one.
std::size_t insertionPosition(const HighScoreTable& table, Sint32 score);
// Inserts at insertionPosition, then trims to seven.
void insertHighScore(HighScoreTable& table, const std::string& name, Sint32 score);
// Inserts into highScores and remembers the entry until the next save takes it to the file.
void insertHighScore(const std::string& name, Sint32 score);
// Whether the score would still be in the table once the insertion has trimmed it to seven.
bool beatsTable(const HighScoreTable& table, Sint32 score);
inline bool beatsTable(Sint32 score) {
    return beatsTable(highScores, score);
}
