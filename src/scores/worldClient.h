// The game as a client of the world table: a token asked for as each game starts, the scores
// entered after it sent (or kept in a file to send later, when the world table cannot be reached
// or cannot take them now), the rows the high-score screen shows, the one line the player is told,
// and the player's choice not to send, kept in the settings. Nothing happens without an address
// (system/worldLink.h).
#pragma once

#include <SDL.h>
#include <string>
#include <vector>

#include "scores/worldTable.h"

extern const char* const kWaitingName; // "world_waiting.txt", in the data folder

// After an answer that says "not now", the next try waits this long, doubled each time up to the
// longest.
constexpr Uint32 kFirstRetryMs = 15000;
constexpr Uint32 kLongestRetryMs = 5 * 60 * 1000;
// A token is sent only once it is older than the game by this much: the world table's clock
// and ours start the game a little apart.
constexpr Uint32 kTokenMarginMs = 2000;
// Fresh tokens asked for one entry before it is given up.
constexpr int kMostTokenRenewals = 3;
// How long the line the player is told stays up.
constexpr Uint32 kLineShownMs = 8000;

// One entry waiting, with what this run knows of it besides the file.
struct WaitingEntry {
    WorldEntry entry;
    bool tokenTimed = false; // tokenCameAt holds when this run got its token
    Uint32 tokenCameAt = 0;
    int renewals = 0;
    bool toldWaiting = false; // the player has been told once it waits
};

// What the world view of the high-score screen has to show.
struct WorldRows {
    enum State { kNone, kAsking, kShown, kUnreachable, kUnreadable } state = kNone;
    std::vector<WorldRow> rows;
    int request = -1;
};

struct WorldClient {
    bool loaded = false;   // the waiting entries have been read from their file
    bool optedOut = false; // the player chose to send nothing to the world table
    bool optedOutDraft = false;
    bool gameRunning = false;
    Uint32 gameStartedAt = 0;
    int tokenRequests[2] = {-1, -1};
    std::string gameTokens[2];
    Uint32 tokenCameAt[2] = {0, 0};
    std::vector<WaitingEntry> waiting;
    int tokenRequest = -1; // for the first waiting entry
    int scoreRequest = -1; // the first waiting entry on its way
    Uint32 nextTryAt = 0;
    Uint32 retryMs = kFirstRetryMs;
    std::string line; // the one line the player was last told; empty for none
    Uint32 lineSince = 0;
    WorldRows view;
};
extern WorldClient worldClient;

// Whether the game talks to a world table at all: an address was given and the player has not
// said no.
bool worldTableInUse();
// Once a frame: notes a game that starts (playersInGame from 0 to 1 or 2) and asks its tokens,
// takes the answers that came, and sends the first waiting entry when its time has come.
void stepWorldTable(Uint32 now, int playersInGame);
// After a name entry: the score for the world table as well, with the recording of the game
// that made it. A game without a recording (or one too long) is not sent.
void sendToWorldTable(const std::string& name, int player, Sint32 score,
                      const std::string& recording, Uint32 now);
// The world view opens: its rows are asked for afresh.
void askWorldRows();
// The player's line while it lasts; empty when there is none to show.
std::string worldLine(Uint32 now);
// The player says no more (or yes again); kept in the settings at once.
void setWorldSending(bool send);

// The opt-out's line in the settings file ("worldTable=0"), through its hooks.
void startReadingWorldChoice();
bool readWorldChoiceLine(const std::string& key, const std::string& value);
bool keepWorldChoice();
std::string worldChoiceText();

// The waiting entries' file, read and replaced as the settings are.
std::vector<WorldEntry> loadWaiting(const std::string& path);
bool saveWaiting(const std::string& path, const std::vector<WorldEntry>& entries);

// At the way out: requests under way are dropped (their entries still wait in the file).
void closeWorldTable();
