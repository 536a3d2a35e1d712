// The world table as the game sees it, without the network: what is sent for a finished game,
// the server's answers read into plain records (every answer checked, names kept to the
// characters the game's own name entry takes), the one line the player is told, and the entries
// kept to send later, written as text.
#pragma once

#include <SDL.h>
#include <cstdint>
#include <string>
#include <vector>

// One score on its way to the world table: who made it, and the game that proves it.
struct WorldEntry {
    std::string name;      // as entered in this machine's table ("PLAYER" for none typed)
    int player = 1;        // 1 or 2: whose score of the recorded game it is
    Sint32 score = 0;      // the score the game showed
    Uint32 durationMs = 0; // how long the game took here, start to name entry
    std::string token;     // the world table's token for this game; empty until one came
    std::string recording; // the recorded game's bytes
};

// The world table takes recordings up to this size (a recording's own limit); a longer one is
// never sent.
constexpr std::size_t kMostSentRecordingBytes = 1024 * 1024;
// A token is the server's own opaque text: anything longer or not plain is no token of its.
constexpr std::size_t kMostTokenBytes = 512;
// Entries kept to send later; a newer one pushes the oldest out.
constexpr std::size_t kMostWaitingEntries = 20;
// The rows of the world table the high-score screen shows, as many as this machine's.
constexpr int kWorldRowsShown = 7;
// The longest name the game shows from the world table: the name entry's own limit.
constexpr std::size_t kMostWorldNameChars = 11;

std::string base64(const std::string& bytes);
// The body of POST /api/scores for the entry.
std::string scoreRequestBody(const WorldEntry& entry);

// What came back from POST /api/start; ok is false for anything but a token and the server's
// time.
struct TokenAnswer {
    bool ok = false;
    std::string token;
    std::int64_t serverTime = 0;
};
// status 0 is no answer at all (no network, a timeout).
TokenAnswer readTokenAnswer(int status, const std::string& body);

// What becomes of an entry after an answer to POST /api/scores.
enum class WorldOutcome {
    Stored,   // in the world table: the entry is done
    Later,    // no answer, or the server could not take it now: kept, sent again later
    NewToken, // its token was refused: kept, sent again with a fresh one
    Refused,  // the server refused the game itself: sending again would change nothing
};

struct ScoreAnswer {
    WorldOutcome outcome = WorldOutcome::Later;
    std::string code;     // the server's error code, as a plain word; empty when stored
    Sint32 score = 0;     // stored: the score the server's replay gave
    int rank = 0;         // stored: where it stands in the world table
    bool offline = false; // Later because nothing answered at all
};
ScoreAnswer readScoreAnswer(int status, const std::string& body);

// The one line the player is told after a sending: for the entry's name.
std::string worldAnswerLine(const ScoreAnswer& answer, const std::string& name);

struct WorldRow {
    int rank = 0;
    std::string name; // only characters the game's name entry takes, at most 11
    Sint32 score = 0;
};
// The rows of GET /api/top or /api/around, in the order given; false for an answer that is not
// such a list (the rows are then left empty).
bool readRowsAnswer(int status, const std::string& body, std::vector<WorldRow>* rows);
// A name from the world table as the game draws it: the characters its name entry takes (other
// characters as "?"), at most 11; "?" for nothing at all.
std::string worldNameShown(const std::string& raw);

// The entries kept to send later, one line each, and back. Reading keeps every whole entry and
// passes over lines that are not one; it never keeps more than kMostWaitingEntries.
std::string waitingText(const std::vector<WorldEntry>& entries);
std::vector<WorldEntry> readWaiting(const std::string& text);
// The most the file of waiting entries may hold.
constexpr std::size_t kMostWaitingFileBytes =
    kMostWaitingEntries * ((kMostSentRecordingBytes + 2) / 3 * 4 + kMostTokenBytes + 64);
