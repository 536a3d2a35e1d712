// Reading and writing the high-score file, one "name#score" line per entry, so that nothing a
// player or another game wrote into it is ever lost.
#include "scores/highScoreFile.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <istream>
#include <iterator>
#include <ostream>
#include <sstream>
#include <string>

#include "system/safeFile.h"

const char* const kHighScoreFile = "data/high_score.txt";

HighScoreFileState highScoreFileState;

static constexpr char kSeparator = '#';
static const char* const kBlanks = " \t";
static const char* const kTrailingBlanks = " \t\r"; // a CR LF line end leaves a CR behind
static const char* const kBackupSuffix = ".bak";
static const char* const kLockSuffix = ".lock";

// A score is an optional sign and digits that fit 32 bits, perhaps between blanks, as a person
// or another program may write it.
static bool parseScore(const std::string& text, Sint32* score) {
    std::size_t start = text.find_first_not_of(kBlanks);
    std::size_t end = text.find_last_not_of(kTrailingBlanks);
    if (start == std::string::npos) {
        return false;
    }
    std::size_t digits = start + (text[start] == '-' || text[start] == '+' ? 1 : 0);
    if (digits > end) {
        return false;
    }
    for (std::size_t i = digits; i <= end; ++i) {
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

// What is wrong with a line, or nothing when it is an entry.
static std::string parseEntry(const std::string& line, HighScoreEntry* entry) {
    if (line.size() > kMaxTableLineBytes) {
        return "it is longer than " + std::to_string(kMaxTableLineBytes) + " bytes";
    }
    if (line.find_first_not_of(kTrailingBlanks) == std::string::npos) {
        return "it is empty";
    }
    std::size_t separator = line.find(kSeparator);
    if (separator == std::string::npos || separator == 0) {
        return separator == 0 ? "its name is empty" : "it has no #";
    }
    *entry = HighScoreEntry{line.substr(0, separator), 0, nullptr, nullptr};
    if (!parseScore(line.substr(separator + 1), &entry->score)) {
        return "its score is not a whole number of 32 bits";
    }
    return "";
}

// Blank lines at the very end hold nothing a save could lose.
static bool onlyBlanksFrom(const std::string& text, std::size_t start) {
    return text.find_first_not_of(" \t\r\n", start) == std::string::npos;
}

HighScoreReading readHighScores(const std::string& text, HighScoreTable& table, bool complete) {
    std::size_t start = 0;
    for (std::size_t line = 1;; ++line) {
        if (start == text.size() && complete) {
            return {true, 0, ""};
        }
        std::size_t end = text.find('\n', start);
        bool ended = end != std::string::npos;
        if (!ended && !complete) {
            return {false, line, "the file goes on past what was read"};
        }
        HighScoreEntry entry;
        std::string why = parseEntry(text.substr(start, ended ? end - start : end), &entry);
        if (!why.empty()) {
            // The first line that is no entry ends the table: what stands after it is not trusted.
            return {complete && onlyBlanksFrom(text, start), line, why};
        }
        table.push_back(entry);
        if (!ended) {
            return {true, 0, ""};
        }
        start = end + 1;
    }
}

HighScoreReading readHighScores(std::istream& in, HighScoreTable& table) {
    std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    return readHighScores(text, table);
}

void writeHighScores(std::ostream& out, const HighScoreTable& table) {
    for (const HighScoreEntry& entry : table) {
        out << entry.name << kSeparator << entry.score << '\n';
    }
}

static std::string textOf(const HighScoreTable& table) {
    std::ostringstream out;
    writeHighScores(out, table);
    return out.str();
}

// One line on standard error, never the same line twice in a row: a table that cannot be
// written is said once however often the game tries.
static void complain(const std::string& line) {
    if (line == highScoreFileState.lastComplaint) {
        return;
    }
    highScoreFileState.lastComplaint = line;
    std::fprintf(stderr, "nubelora: %s\n", line.c_str());
}

void loadHighScores(const char* path) {
    highScoreFileState = HighScoreFileState{false, ""};
    unsavedScores.clear();
    FileContents file = readRegularFile(path, kMaxTableFileBytes);
    if (file.status == FileContents::kRefused) {
        highScoreFileState.refused = true;
        complain(std::string(path) + ": cannot be read (" + file.why +
                 "); playing with an empty table, and the file is left as it is");
        return;
    }
    readHighScores(file.bytes, highScores, file.complete);
}

// The file as it stands is copied aside before the save drops what could not be read of it.
static std::string keepUnreadFile(const std::string& path, const std::string& table,
                                  const HighScoreReading& reading) {
    std::string backup = path + kBackupSuffix;
    std::string why = replaceWithCopy(backup, table);
    if (!why.empty()) {
        return "cannot keep the old file as " + backup + ": " + why;
    }
    complain(path + ": reading stopped at line " + std::to_string(reading.stopLine) + " (" +
             reading.why + "); the old file is kept as " + backup);
    return "";
}

// Another game may have saved since this one read the file: its entries stay, and this run's
// new ones join them as if inserted after.
static std::string saveLocked(const std::string& path, const std::string& table) {
    std::string why = writeProtection(table);
    if (!why.empty()) {
        return why;
    }
    FileContents file = readRegularFile(table, kMaxTableFileBytes);
    if (file.status == FileContents::kRefused) {
        return "it cannot be read: " + file.why;
    }
    HighScoreTable merged;
    HighScoreReading reading = readHighScores(file.bytes, merged, file.complete);
    if (!file.complete && !file.why.empty()) {
        reading.why = file.why;
    }
    if (file.status == FileContents::kRead && !reading.whole) {
        why = keepUnreadFile(path, table, reading);
        if (!why.empty()) {
            return why;
        }
    }
    for (const HighScoreEntry& entry : unsavedScores) {
        insertHighScore(merged, entry.name, entry.score);
    }
    why = replaceFile(table, textOf(merged), table);
    if (why.empty()) {
        highScores = merged;
        unsavedScores.clear();
    }
    return why;
}

bool saveHighScores(const char* path) {
    if (highScoreFileState.refused) {
        return false;
    }
    // A link is followed: the table it points to is the one replaced, and stays shared.
    std::string table = followLinks(path);
    FileLock lock;
    std::string why = lockFile(table + kLockSuffix, &lock);
    if (why.empty()) {
        why = saveLocked(path, table);
        unlockFile(&lock);
    }
    if (!why.empty()) {
        complain(std::string(path) + ": the table could not be saved (" + why +
                 "); the old file is kept as it was");
    }
    return why.empty();
}
