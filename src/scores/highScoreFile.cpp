// Reading and writing the high-score file, one "name#score" line per entry.
#include "scores/highScoreFile.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <istream>
#include <ostream>
#include <sstream>
#include <string>
#include <unistd.h>

const char* const kHighScoreFile = "data/high_score.txt";

static constexpr char kSeparator = '#';

// A score is an optional minus and digits that fit 32 bits, perhaps after blanks; anything else
// is not an entry.
static bool parseScore(const std::string& text, Sint32* score) {
    std::size_t start = text.find_first_not_of(" \t");
    if (start == std::string::npos) {
        return false;
    }
    std::size_t digits = start + (text[start] == '-' ? 1 : 0);
    if (digits == text.size()) {
        return false;
    }
    for (std::size_t i = digits; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') {
            return false;
        }
    }
    errno = 0;
    long long value = std::strtoll(text.c_str() + start, nullptr, 10);
    if (errno == ERANGE || value < INT32_MIN || value > INT32_MAX) {
        return false;
    }
    *score = static_cast<Sint32>(value);
    return true;
}

// A file saved on another system may end its lines in CR LF; the CR is no part of the score.
static void dropCarriageReturn(std::string& line) {
    if (!line.empty() && line.back() == '\r') {
        line.pop_back();
    }
}

static bool parseEntry(std::string line, HighScoreEntry* entry) {
    dropCarriageReturn(line);
    std::size_t separator = line.find(kSeparator);
    if (separator == std::string::npos || separator == 0) {
        return false;
    }
    entry->name = line.substr(0, separator);
    entry->nameSurface = nullptr;
    entry->scoreSurface = nullptr;
    return parseScore(line.substr(separator + 1), &entry->score);
}

void readHighScores(std::istream& in, HighScoreTable& table) {
    std::string line;
    HighScoreEntry entry;
    // The first line that is no entry ends the table: what stands after it is not trusted.
    while (std::getline(in, line) && parseEntry(line, &entry)) {
        table.push_back(entry);
    }
}

void writeHighScores(std::ostream& out, const HighScoreTable& table) {
    for (const HighScoreEntry& entry : table) {
        out << entry.name << kSeparator << entry.score << '\n';
    }
}

void loadHighScores(const char* path) {
    FILE* file = std::fopen(path, "r");
    if (file == nullptr) {
        return;
    }
    std::string contents;
    char buffer[4096];
    std::size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
        contents.append(buffer, got);
    }
    std::fclose(file);
    std::istringstream in(contents);
    readHighScores(in, highScores);
}

static bool writeAll(FILE* file, const std::string& text) {
    return std::fwrite(text.data(), 1, text.size(), file) == text.size() &&
           std::fflush(file) == 0 && fsync(fileno(file)) == 0;
}

bool saveHighScores(const char* path) {
    std::ostringstream out;
    writeHighScores(out, highScores);
    // The new table goes to a file beside the old one and replaces it in one rename, so a
    // failed write (full disk, read-only directory) leaves the old table as it was.
    std::string temporary = std::string(path) + ".new";
    FILE* file = std::fopen(temporary.c_str(), "w");
    if (file == nullptr) {
        return false;
    }
    bool written = writeAll(file, out.str());
    bool closed = std::fclose(file) == 0;
    if (!written || !closed || std::rename(temporary.c_str(), path) != 0) {
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}
