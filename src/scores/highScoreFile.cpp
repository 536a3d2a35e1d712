// Reading and writing the high-score file, one "name#score" line per entry, so that nothing a
// player or another game wrote into it is ever lost.
#include "scores/highScoreFile.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <istream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "system/safeFile.h"

const char* const kHighScoreName = "high_score.txt";

HighScoreFileState highScoreFileState;

static constexpr char kSeparator = '#';
static const char* const kBlanks = " \t";
static const char* const kTrailingBlanks = " \t\r"; // a CR LF line end leaves a CR behind
static constexpr Uint32 kRetryEveryMs = 250;        // while another game holds the lock
static constexpr long kExitPollMs = 20;             // the wait at the exit, in real time
static constexpr long kNanosecondsPerMs = 1000 * 1000;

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

// Made without a string stream: the game then links no stream or locale code, which is a fifth of
// what a browser downloads before the menu.
static std::string textOf(const HighScoreTable& table) {
    std::string text;
    for (const HighScoreEntry& entry : table) {
        text += entry.name + kSeparator + std::to_string(entry.score) + '\n';
    }
    return text;
}

void writeHighScores(std::ostream& out, const HighScoreTable& table) {
    out << textOf(table);
}

// Control characters (and stray bytes that are not UTF-8) shown as \xNN: a path or a name that
// holds escape sequences could otherwise retitle, clear or recolour the player's terminal.
std::string printable(const std::string& text) {
    static const char* const kHex = "0123456789abcdef";
    std::string shown;
    for (std::size_t i = 0; i < text.size(); ++i) {
        unsigned char byte = static_cast<unsigned char>(text[i]);
        std::size_t length = byte < 0x80                    ? 1
                             : byte >= 0xC2 && byte <= 0xDF ? 2
                             : byte >= 0xE0 && byte <= 0xEF ? 3
                             : byte >= 0xF0 && byte <= 0xF4 ? 4
                                                            : 0;
        bool whole = length > 0 && i + length <= text.size();
        for (std::size_t k = 1; whole && k < length; ++k) {
            whole = (static_cast<unsigned char>(text[i + k]) & 0xC0) == 0x80;
        }
        // C1 controls are U+0080 to U+009F, two bytes from C2 80 to C2 9F.
        bool c1 = length == 2 && byte == 0xC2 && static_cast<unsigned char>(text[i + 1]) < 0xA0;
        if (whole && length > 1 && !c1) {
            shown.append(text, i, length);
            i += length - 1;
        } else if (byte >= 0x20 && byte != 0x7F && byte != '\\' && byte < 0x80) {
            shown += static_cast<char>(byte);
        } else if (byte == '\\') {
            shown += "\\\\";
        } else {
            shown += std::string("\\x") + kHex[byte >> 4] + kHex[byte & 0xF];
        }
    }
    return shown;
}

// One line on standard error, never the same line twice in a row: a table that cannot be
// written is said once however often the game tries.
static void complain(const std::string& line) {
    if (line == highScoreFileState.lastComplaint) {
        return;
    }
    highScoreFileState.lastComplaint = line;
    std::fprintf(stderr, "nubelora: %s\n", printable(line).c_str());
}

// A journal another user could have planted is named once and never read: it neither stands for
// the table nor stops a save, which goes on beside it.
static void sayDistrusted(const char* path, const std::vector<std::string>& journals) {
    for (const std::string& journal : journals) {
        if (highScoreFileState.distrustedSaid.insert(journal).second) {
            complain(std::string(path) + ": " + journal +
                     " is not the game's own unfinished save; it is left alone and not read");
        }
    }
}

void loadHighScores(const char* path) {
    highScoreFileState = HighScoreFileState{};
    unsavedScores.clear();
    std::string why;
    std::string table = followOwnLinks(path, &why);
    FileContents file{FileContents::kRefused, "", false, why};
    if (!table.empty()) {
        // A rewrite that stopped half-way left the whole new table in its journal.
        std::vector<std::string> distrusted;
        file = readSavedFile(table, kMaxTableFileBytes, &distrusted);
        sayDistrusted(path, distrusted);
    }
    if (file.status == FileContents::kRefused) {
        highScoreFileState.refused = true;
        complain(std::string(path) + ": cannot be read (" + file.why +
                 "); playing with an empty table, and the file is left as it is");
        return;
    }
    readHighScores(file.bytes, highScores, file.complete);
}

// The file as it stands is kept aside before the save drops what could not be read of it, or
// what stood below the seventh entry. The backup is said once the save has succeeded.
static std::string keepUnreadFile(const std::string& table, bool mayLink, std::string* backup) {
    std::string why = keepAside(table, mayLink, backup);
    return why.empty() ? "" : "cannot keep the old file aside: " + why;
}

static std::string whatIsDropped(const HighScoreReading& reading, std::size_t entries) {
    if (!reading.whole) {
        return "reading stopped at line " + std::to_string(reading.stopLine) + " (" + reading.why +
               ")";
    }
    return "it holds " + std::to_string(entries) + " entries and the table keeps " +
           std::to_string(kTableLimit);
}

// Another game may have saved since this one read the file: its entries stay, and this run's
// new ones join them as if inserted after. The file then holds the seven the game shows.
static std::string saveLocked(const std::string& path, const std::string& table) {
    sweepLeftovers(table);
    std::vector<std::string> distrusted;
    std::string why = finishInterruptedRewrite(table, kMaxTableFileBytes, &distrusted);
    sayDistrusted(path.c_str(), distrusted);
    if (!why.empty()) {
        return why;
    }
    why = writeProtection(table);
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
    // Where a new file could not carry the file's owner, group, other names or attributes, the
    // file itself is rewritten.
    bool inPlace = !canReplaceKeepingOwnership(table);
    std::string backup;
    std::string dropped;
    if (file.status == FileContents::kRead && (!reading.whole || merged.size() > kTableLimit)) {
        dropped = whatIsDropped(reading, merged.size());
        why = keepUnreadFile(table, !inPlace, &backup);
        if (!why.empty()) {
            return why;
        }
    }
    for (const HighScoreEntry& entry : unsavedScores) {
        insertHighScore(merged, entry.name, entry.score);
    }
    if (merged.size() > kTableLimit) {
        merged.resize(kTableLimit);
    }
    why = replaceFile(table, textOf(merged), inPlace);
    if (!why.empty()) {
        // The file is as it was, so the backup made for this save holds nothing it does not.
        if (!backup.empty()) {
            removeBackup(backup);
        }
        return why;
    }
    if (!backup.empty()) {
        complain(path + ": " + dropped + "; the old file is kept as " + backup);
    }
    highScores = merged;
    unsavedScores.clear();
    return "";
}

static void sayNotSaved(const char* path, const std::string& why) {
    complain(std::string(path) + ": the table could not be saved (" + why +
             "); the old file is kept as it was");
}

bool saveHighScores(const char* path) {
    if (highScoreFileState.refused) {
        return false;
    }
    // A link is followed (where it may be): the table it points to is the one replaced, and
    // stays shared.
    std::string why;
    std::string table = followOwnLinks(path, &why);
    if (table.empty()) {
        sayNotSaved(path, why);
        return false;
    }
    // The lock needs the file open for writing, which a table the player made read-only refuses
    // to anyone but root: that is said as what it is, not as a failed open.
    why = writeProtection(table);
    if (!why.empty()) {
        sayNotSaved(path, why);
        return false;
    }
    FileLock lock;
    LockState state = lockFileItself(table, &lock, &why);
    // Only new entries are worth waiting for: the file already holds everything else.
    highScoreFileState.waitingForLock = state == LockState::kBusy && !unsavedScores.empty();
    if (state == LockState::kBusy) {
        if (highScoreFileState.waitingForLock) {
            complain(std::string(path) + ": " + why +
                     "; the new entries are kept and saved as soon as it is free");
        }
        return !highScoreFileState.waitingForLock;
    }
    if (state == LockState::kFailed) {
        sayNotSaved(path, why);
        return false;
    }
    if (state == LockState::kUnsupported && !highScoreFileState.toldNoLocks) {
        highScoreFileState.toldNoLocks = true;
        complain(std::string(path) + ": its file system keeps no locks (" + why +
                 "); saving without one");
    }
    why = saveLocked(path, table);
    unlockFile(&lock);
    if (!why.empty()) {
        sayNotSaved(path, why);
    }
    return why.empty();
}

void retryWaitingSave(Uint32 now, const char* path) {
    if (highScoreFileState.waitingForLock && now - highScoreFileState.lastTryMs >= kRetryEveryMs) {
        highScoreFileState.lastTryMs = now;
        saveHighScores(path);
    }
}

// The exit's wait is in real time: the frames and their clock have stopped.
static void waitBeforeRetrying(long ms) {
    struct timespec pause {
        0, ms* kNanosecondsPerMs
    };
    nanosleep(&pause, nullptr);
}

bool finishSaving(const char* path, long mostMs) {
    if (!highScoreFileState.waitingForLock) {
        return true;
    }
    complain(std::string(path) + ": waiting at most " + std::to_string(mostMs / 1000) +
             " s for another game to free the table's lock");
    for (long waited = 0; waited < mostMs; waited += kExitPollMs) {
        waitBeforeRetrying(kExitPollMs);
        if (saveHighScores(path) || !highScoreFileState.waitingForLock) {
            return !highScoreFileState.waitingForLock && unsavedScores.empty();
        }
    }
    sayNotSaved(path, "another game kept it locked; " + std::to_string(unsavedScores.size()) +
                          " new entries are lost");
    return false;
}
