// The high-score file: one "name#score" line per entry, best first.
#pragma once

#include <cstddef>
#include <iosfwd>
#include <set>
#include <string>

#include "scores/highScoreTable.h"
#include "system/dataFolder.h"

extern const char* const kHighScoreName; // "high_score.txt", in the data folder
// Each call without a path takes the data folder's table; the path's string lasts until it returns.

// Far more than seven entries need; more is read as a file that does not end where it should.
constexpr std::size_t kMaxTableFileBytes = 64 * 1024;
constexpr std::size_t kMaxTableLineBytes = 1024;

// How far a reading got.
struct HighScoreReading {
    bool whole;           // every line that holds anything was read as an entry
    std::size_t stopLine; // the first line not read (counted from 1), when not whole
    std::string why;      // what is wrong with that line
};

// Appends the entries of the text to the table, stopping at the first line that is not an
// entry. A text that is not complete (the file went on) ends at its last line end.
HighScoreReading readHighScores(const std::string& text, HighScoreTable& table,
                                bool complete = true);
HighScoreReading readHighScores(std::istream& in, HighScoreTable& table);
// Writes one line per entry.
void writeHighScores(std::ostream& out, const HighScoreTable& table);

struct HighScoreFileState {
    bool refused = false;        // the file could not be read at start-up: it is never written
    std::string lastComplaint;   // the last line said on standard error, so it is not repeated
    bool waitingForLock = false; // the last save found another game holding the lock
    Uint32 lastTryMs = 0;        // when a save waiting for the lock was last tried
    bool toldNoLocks = false;    // the file system's lack of locks has been said
    std::set<std::string> distrustedSaid; // journals not trusted, each said once
};
extern HighScoreFileState highScoreFileState; // what this run knows of its file

// Reads the file into highScores (or, while a rewrite in place is unfinished, its journal, which
// holds the whole new table); a missing file leaves the table empty, and so does one that cannot
// be read or is reached through a link another user planted, which is then said once and left
// alone for the whole run. A journal that is not the game's own is said once and not read.
void loadHighScores(const char* path = dataFile(kHighScoreName).c_str());
// Under a lock shared by every game, adds this run's new entries to the table the file holds
// now and replaces the file with the seven best, which become highScores. A file not read whole
// (or holding more than seven) is first kept aside as path.bak or the next free backup name. On
// failure the old file stays as it was, one line on standard error says why, and false is
// returned. It never waits: while another game holds the lock the new entries stay in memory and
// false is returned, with highScoreFileState.waitingForLock set (with no new entries there is
// nothing to save and true is returned).
bool saveHighScores(const char* path = dataFile(kHighScoreName).c_str());
// Once a frame: tries again, now and then, a save that found the lock held.
void retryWaitingSave(Uint32 now, const char* path = dataFile(kHighScoreName).c_str());
// At the exit, after a save that found the lock held: says so once and tries again for at most
// mostMs of real time. True when nothing of this run is left unsaved for want of the lock.
constexpr long kExitLockWaitMs = 5000;
bool finishSaving(const char* path = dataFile(kHighScoreName).c_str(),
                  long mostMs = kExitLockWaitMs);
// The text with control characters and bytes that are not UTF-8 shown as \xNN (and a backslash
// doubled), safe to print on a terminal.
std::string printable(const std::string& text);
