// The table's recordings: one file a row, named for the row, written and read only as the
// player's own files, and gone once the row has left the table.
#include "scores/tableReplays.h"

#include <cstdio>

#include "scores/highScoreFile.h"
#include "system/safeFile.h"

// Files each recording under a name computed from its table row, so the link between the two is
// stored nowhere else. keepReplay runs after the row is in the table: it shifts the recordings of
// equal rows down, then writes the new one at place 1. hasReplay and readReplay compute the same
// name to find it. pruneReplays computes the names of all present rows and deletes the game's
// files that match none and are due. tableReplaysState.madeHere, filled by keepReplay, tells it
// which of them need no waiting time.
const char* const kReplayFolderName = "replays";

TableReplaysState tableReplaysState;

static const char* const kReplaySuffix = ".nblr";
static const char* const kUnfinishedInfix = ".new-"; // a write that never finished
static constexpr std::size_t kHashDigits = 16;

// FNV-1a over the row's name and score: the same row names the same file on every machine.
static std::string rowHash(const std::string& name, Sint32 score) {
    static const char* const kHex = "0123456789abcdef";
    std::uint64_t hash = 14695981039346656037ull;
    // The "#" keeps name and score apart: without it "A1" with 20 and "A" with 120 would both hash
    // "A120".
    for (char c : name + "#" + std::to_string(score)) {
        hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    }
    std::string digits(kHashDigits, '0');
    for (std::size_t i = 0; i < kHashDigits; ++i) {
        // The lowest four bits go to the last digit and leading zeros stay, so the result is
        // always 16 digits long, as isReplayName expects.
        digits[kHashDigits - 1 - i] = kHex[(hash >> (4 * i)) & 0xF];
    }
    return digits;
}

static std::string fileNameOf(const std::string& name, Sint32 score, std::size_t place) {
    return rowHash(name, score) + "-" + std::to_string(place) + kReplaySuffix;
}

// Which of the rows with its name and score the row is, from 1 at the top.
static std::size_t placeAmongEquals(const HighScoreTable& table, std::size_t row) {
    std::size_t place = 1;
    // Only the rows above are counted: with AB 500, CD 400, AB 500 from the top, row 2 gets place
    // 2. The row must lie inside the table.
    for (std::size_t i = 0; i < row; ++i) {
        place += table[i].name == table[row].name && table[i].score == table[row].score ? 1 : 0;
    }
    return place;
}

std::string replayFileName(const HighScoreTable& table, std::size_t row) {
    return fileNameOf(table[row].name, table[row].score, placeAmongEquals(table, row));
}

static void complain(const std::string& line) {
    if (line == tableReplaysState.lastComplaint) {
        return;
    }
    tableReplaysState.lastComplaint = line;
    std::fprintf(stderr, "nubelora: %s\n", printable(line).c_str());
}

static std::string inFolder(const std::string& folder, const std::string& name) {
    return folder + "/" + name;
}

static std::size_t rowsWith(const HighScoreTable& table, const std::string& name, Sint32 score) {
    std::size_t count = 0;
    for (const HighScoreEntry& entry : table) {
        count += entry.name == name && entry.score == score ? 1 : 0;
    }
    return count;
}

// The older rows of the same name and score each move down a place, and their files with them.
static void moveEqualsDown(const std::string& folder, const std::string& name, Sint32 score,
                           std::size_t rows) {
    // From the bottom up, so that a file's new name has been vacated before it moves: with three
    // rows 2 goes to 3, then 1 to 2, and place 1 is free for the new recording. With one row the
    // loop does nothing.
    for (std::size_t place = rows; place > 1; --place) {
        std::string from = fileNameOf(name, score, place - 1);
        std::string to = fileNameOf(name, score, place);
        if (isOwnFile(inFolder(folder, from), kMaxReplayBytes) &&
            renameRegularFile(inFolder(folder, from), inFolder(folder, to)).empty() &&
            tableReplaysState.madeHere.count(from) != 0) {
            tableReplaysState.madeHere.insert(to);
        }
    }
}

bool keepReplay(const HighScoreTable& table, const std::string& name, Sint32 score,
                const std::vector<std::uint8_t>& bytes, const std::string& folder) {
    std::size_t rows = rowsWith(table, name, score);
    // Having nothing to keep counts as success; false is left for a folder or a write that failed.
    if (rows == 0 || bytes.empty() || bytes.size() > kMaxReplayBytes) {
        return true;
    }
    std::string why;
    std::string shelf = ownFolder(folder, true, &why);
    if (shelf.empty()) {
        complain(folder + ": the game's recording cannot be kept (" + why + ")");
        return false;
    }
    moveEqualsDown(shelf, name, score, rows);
    std::string file = fileNameOf(name, score, 1);
    why = writeOwnFile(inFolder(shelf, file),
                       std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    if (!why.empty()) {
        complain(inFolder(folder, file) + ": the game's recording cannot be kept (" + why + ")");
        return false;
    }
    tableReplaysState.madeHere.insert(file);
    return true;
}

static std::string readableShelf(const std::string& folder) {
    std::string why;
    return ownFolder(folder, false, &why);
}

bool hasReplay(const HighScoreTable& table, std::size_t row, const std::string& folder) {
    std::string shelf = readableShelf(folder);
    // The row is checked before replayFileName indexes the table with it. The recording's contents
    // are not read here, so readReplay may still come back empty.
    return !shelf.empty() && row < table.size() &&
           isOwnFile(inFolder(shelf, replayFileName(table, row)), kMaxReplayBytes);
}

std::vector<std::uint8_t> readReplay(const HighScoreTable& table, std::size_t row,
                                     const std::string& folder) {
    std::string shelf = readableShelf(folder);
    if (shelf.empty() || row >= table.size()) {
        return {};
    }
    FileContents file = readOwnFile(inFolder(shelf, replayFileName(table, row)), kMaxReplayBytes);
    if (file.status != FileContents::kRead) {
        return {};
    }
    return std::vector<std::uint8_t>(file.bytes.begin(), file.bytes.end());
}

static bool isHexDigits(const std::string& text) {
    return text.find_first_not_of("0123456789abcdef") == std::string::npos;
}

// "0123456789abcdef-12.nblr": the game's own name for a row's recording.
static bool isReplayName(const std::string& name) {
    // For a name shorter than the suffix this wraps round, but the length test below comes first
    // and returns before the value is used. The shortest match has 16 + 1 + 1 + 5 = 23 characters;
    // there suffix is 18 and place is the one character at 17.
    std::size_t suffix = name.size() - std::string(kReplaySuffix).size();
    if (name.size() < kHashDigits + 2 + std::string(kReplaySuffix).size() ||
        name.compare(suffix, std::string::npos, kReplaySuffix) != 0 || name[kHashDigits] != '-') {
        return false;
    }
    std::string place = name.substr(kHashDigits + 1, suffix - kHashDigits - 1);
    return isHexDigits(name.substr(0, kHashDigits)) && !place.empty() &&
           place.find_first_not_of("0123456789") == std::string::npos;
}

// A recording's new file, left by a game killed while writing it.
static bool isUnfinishedName(const std::string& name) {
    // What follows the infix is not looked at; only the part before it must be a recording's name.
    std::size_t infix = name.rfind(kUnfinishedInfix);
    return infix != std::string::npos && isReplayName(name.substr(0, infix));
}

// Whether a file without a row goes now: this run's at once, another game's once it is old.
static bool goesNow(const std::string& name, const std::string& path) {
    long long age = secondsSinceChanged(path);
    // An unfinished file waits out its age whoever made it, since a young one may still be in the
    // middle of its write.
    if (isUnfinishedName(name)) {
        return age > kLeftoverAgeSeconds;
    }
    return tableReplaysState.madeHere.count(name) != 0 || age > kOthersReplayAgeSeconds;
}

void pruneReplays(const HighScoreTable& table, const std::string& folder) {
    std::string shelf = readableShelf(folder);
    if (shelf.empty()) {
        return;
    }
    std::set<std::string> wanted;
    // Places are worked out afresh: when one of two equal rows has left, only place 1 is wanted
    // and the file of place 2 may go.
    for (std::size_t row = 0; row < table.size(); ++row) {
        wanted.insert(replayFileName(table, row));
    }
    for (const std::string& name : folderNames(shelf)) {
        bool ours = isReplayName(name) || isUnfinishedName(name);
        std::string path = inFolder(shelf, name);
        if (!ours || wanted.count(name) != 0 || !goesNow(name, path)) {
            continue;
        }
        std::string why = removeRegularFile(path);
        // A failed removal keeps the name in madeHere, so the next prune tries again without
        // waiting for the file to age.
        if (why.empty()) {
            tableReplaysState.madeHere.erase(name);
        }
    }
}

bool saveTableAndReplays() {
    bool saved = saveHighScores();
    // If the save failed, the table on disk may still list rows that highScores has dropped, and
    // their recordings must stay.
    if (saved) {
        pruneReplays(highScores);
    }
    return saved;
}
