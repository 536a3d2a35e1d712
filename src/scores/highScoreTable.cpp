// The table of the best results: ordered insertion and the rule for entering it.
#include "scores/highScoreTable.h"

const char* const kDefaultName = "PLAYER";

HighScoreTable highScores;

void insertHighScore(HighScoreTable& table, const std::string& name, Sint32 score) {
    HighScoreEntry entry{name.empty() ? kDefaultName : name, score, nullptr, nullptr};
    // Among equal scores the newest ranks highest.
    std::size_t position = table.size();
    while (position > 0 && score >= table[position - 1].score) {
        --position;
    }
    table.insert(table.begin() + static_cast<std::ptrdiff_t>(position), entry);
    while (table.size() > kTableLimit) {
        table.pop_back();
    }
}

bool beatsTable(const HighScoreTable& table, Sint32 score) {
    return table.size() < kTableLimit || score >= table.back().score;
}
