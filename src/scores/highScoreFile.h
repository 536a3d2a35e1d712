// The high-score file: one "name#score" line per entry, best first.
#pragma once

#include <iosfwd>

#include "scores/highScoreTable.h"

extern const char* const kHighScoreFile; // "data/high_score.txt"

// Appends the entries of the text to the table, stopping at the first line that is not an entry.
void readHighScores(std::istream& in, HighScoreTable& table);
// Writes one line per entry.
void writeHighScores(std::ostream& out, const HighScoreTable& table);
// Reads the file into highScores; a missing file leaves the table empty.
void loadHighScores(const char* path = kHighScoreFile);
// Replaces the file with highScores at once, through a new file renamed over it; on failure the
// old file stays as it was and false is returned.
bool saveHighScores(const char* path = kHighScoreFile);
