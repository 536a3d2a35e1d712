// The table of the best results: ordered insertion and the rule for entering it.
#include "scores/highScoreTable.h"

const char* const kDefaultName = "PLAYER";

HighScoreTable highScores;
HighScoreTable unsavedScores;

std::size_t insertionPosition(const HighScoreTable& table, Sint32 score) {
    // Among equal scores the newest ranks highest.
    std::size_t position = table.size();
    while (position > 0 && score >= table[position - 1].score) {
        --position;
    }
    return position;
}

void insertHighScore(HighScoreTable& table, const std::string& name, Sint32 score) {
    HighScoreEntry entry{name.empty() ? kDefaultName : name, score, nullptr, nullptr};
    std::size_t position = insertionPosition(table, score);
    table.insert(table.begin() + static_cast<std::ptrdiff_t>(position), entry);
    while (table.size() > kTableLimit) {
        table.pop_back();
    }
}

void insertHighScore(const std::string& name, Sint32 score) {
    insertHighScore(highScores, name, score);
    // Kept apart so that a save can add them to whatever another game has written meanwhile.
    unsavedScores.push_back({name, score, nullptr, nullptr});
}

bool beatsTable(const HighScoreTable& table, Sint32 score) {
    // A table read from a file may hold more than seven: the last entry is then no measure.
    return insertionPosition(table, score) < kTableLimit;
}
