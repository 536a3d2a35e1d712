// The world table's client: one request for the first waiting entry at a time, tried again later
// when the world table cannot take it, and the file of waiting entries kept in step.
#include "scores/worldClient.h"

#include <algorithm>
#include <cstdio>

#include "scores/highScoreFile.h"
#include "scores/settingsFile.h"
#include "system/dataFolder.h"
#include "system/platform.h"
#include "system/safeFile.h"
#include "system/worldLink.h"

// Carries scores to the world table and fetches its top rows in small steps, each starting a
// request or collecting a reply. stepWorldTable drives this on a wrapping millisecond clock that
// the other calls share. sendToWorldTable appends to worldClient.waiting; moveWaiting handles the
// front entry alone, first getting a token if it has none, then sending the score. A reply removes
// the entry, changes its token or puts off the next try. Changes to the list or its tokens are
// written to the waiting file. The first step loads that file and must precede sendToWorldTable,
// which rewrites it from memory.
const char* const kWaitingName = "world_waiting.txt";

static const char* const kChoiceKey = "worldTable";
// Each game's token, and the one a waiting entry is given later; the body is the server's to
// need or not.
static const char* const kStartPath = "/api/start";
static const char* const kScoresPath = "/api/scores";

WorldClient worldClient;

static bool timeHasCome(Uint32 now, Uint32 at) {
    // The signed difference keeps the order right when the clock wraps: with at 0xFFFFFFF0 and now
    // 0x10 it is 32, so the time has come. This holds for times less than 2^31 ms, about 24 days,
    // apart.
    return static_cast<Sint32>(now - at) >= 0;
}

static void tell(const std::string& line, Uint32 now) {
    worldClient.line = line;
    worldClient.lineSince = now;
}

static void say(const std::string& path, const std::string& what) {
    std::fprintf(stderr, "nubelora: %s\n", printable(path + ": " + what).c_str());
}

std::vector<WorldEntry> loadWaiting(const std::string& path) {
    std::string why;
    std::string file = followOwnLinks(path, &why);
    if (file.empty()) {
        say(path, why + "; the scores kept to send later are left there");
        return {};
    }
    FileContents contents = readRegularFile(file, kMostWaitingFileBytes);
    if (contents.status == FileContents::kRefused) {
        say(path, "cannot be read (" + contents.why + ")");
    }
    return readWaiting(contents.bytes);
}

bool saveWaiting(const std::string& path, const std::vector<WorldEntry>& entries) {
    std::string why;
    std::string file = followOwnLinks(path, &why);
    if (!file.empty()) {
        why = writeProtection(file);
    }
    if (why.empty()) {
        why = replaceFile(file, waitingText(entries), !canReplaceKeepingOwnership(file));
    }
    if (!why.empty()) {
        say(path, "the scores to send later could not be kept (" + why + ")");
        return false;
    }
    keepWrittenFiles();
    return true;
}

static void keepWaitingFile() {
    std::vector<WorldEntry> entries;
    // Only the entry itself is kept; renewals, toldWaiting and the token's arrival time last for
    // this run alone. saveWaiting reports its own failure, so its result is not used here.
    for (const WaitingEntry& waiting : worldClient.waiting) {
        entries.push_back(waiting.entry);
    }
    saveWaiting(dataFile(kWaitingName), entries);
}

bool worldTableInUse() {
    return worldLinkOpen() && !worldClient.optedOut;
}

static void askGameTokens(int players) {
    for (int i = 0; i < players && i < 2; ++i) {
        worldClient.gameTokens[i].clear();
        // A negative handle means nothing is being asked. A request still under way from the game
        // before is kept, and its token serves this game.
        if (worldClient.tokenRequests[i] < 0) {
            worldClient.tokenRequests[i] = startWorldRequest("POST", kStartPath, "{}");
        }
    }
}

static void noteGame(Uint32 now, int playersInGame) {
    // gameRunning turns a count passed at every step into a single start: only the first step with
    // players sets the time and asks for tokens, and only a count of 0 arms it again.
    if (playersInGame > 0 && !worldClient.gameRunning) {
        worldClient.gameRunning = true;
        worldClient.gameStartedAt = now;
        if (!worldClient.optedOut) {
            askGameTokens(playersInGame);
        }
    } else if (playersInGame == 0) {
        worldClient.gameRunning = false;
    }
}

// The tokens of the game under way, as they come (also after it: the next game asks anew).
static void takeGameTokens(Uint32 now) {
    for (int i = 0; i < 2; ++i) {
        WorldReply reply;
        if (worldClient.tokenRequests[i] < 0 ||
            !takeWorldReply(worldClient.tokenRequests[i], &reply)) {
            continue;
        }
        worldClient.tokenRequests[i] = -1;
        TokenAnswer token = readTokenAnswer(reply.status, reply.body);
        // A token that comes once the game has ended is dropped, though its slot is free again for
        // the next game. A score sent without a token gets one later through moveWaiting.
        if (token.ok && worldClient.gameRunning) {
            worldClient.gameTokens[i] = token.token;
            worldClient.tokenCameAt[i] = now;
        }
    }
}

static void tryLater(Uint32 now, const ScoreAnswer& answer) {
    WaitingEntry& first = worldClient.waiting.front();
    if (!first.toldWaiting) {
        tell(worldAnswerLine(answer, first.entry.name), now);
        first.toldWaiting = true;
    }
    // The wait is used before it is doubled: after a reset the tries are put off by 1, 2, 4 times
    // kFirstRetryMs and so on, up to kLongestRetryMs.
    worldClient.nextTryAt = now + worldClient.retryMs;
    worldClient.retryMs = std::min(worldClient.retryMs * 2, kLongestRetryMs);
}

// Callers must not use a reference to the front entry after this, as the erase moves the next one
// there or leaves none. That next entry may go at the following step, with the shortest wait
// restored.
static void doneWithFirst(Uint32 now, const std::string& line) {
    tell(line, now);
    worldClient.waiting.erase(worldClient.waiting.begin());
    keepWaitingFile();
    worldClient.nextTryAt = now;
    worldClient.retryMs = kFirstRetryMs;
}

static void takeScoreAnswer(Uint32 now, const WorldReply& reply) {
    ScoreAnswer answer = readScoreAnswer(reply.status, reply.body);
    WaitingEntry& first = worldClient.waiting.front();
    switch (answer.outcome) {
    case WorldOutcome::Stored:
    case WorldOutcome::Refused:
        doneWithFirst(now, worldAnswerLine(answer, first.entry.name));
        return;
    case WorldOutcome::NewToken:
        // Each demand for a new token counts, so with a limit of 2 the third one drops the entry
        // instead of asking for ever.
        if (++first.renewals > kMostTokenRenewals) {
            doneWithFirst(now, "World table refused " + first.entry.name +
                                   ": it took none of its tokens");
            return;
        }
        first.entry.token.clear();
        first.tokenTimed = false;
        keepWaitingFile();
        worldClient.nextTryAt = now;
        return;
    case WorldOutcome::Later:
        tryLater(now, answer);
        return;
    }
}

static void takeEntryToken(Uint32 now, const WorldReply& reply) {
    TokenAnswer token = readTokenAnswer(reply.status, reply.body);
    if (!token.ok) {
        ScoreAnswer answer;
        answer.offline = reply.status == 0;
        tryLater(now, answer);
        return;
    }
    WaitingEntry& first = worldClient.waiting.front();
    first.entry.token = token.token;
    first.tokenTimed = true;
    first.tokenCameAt = now;
    keepWaitingFile();
}

// The world table takes a game only once its token is as old as the game was long.
static bool tokenOldEnough(const WaitingEntry& waiting, Uint32 now) {
    // A token read from the file has no arrival time and is sent at once. Otherwise a game of
    // 60000 ms whose token came at 5000 goes at 65000 plus kTokenMarginMs; a token fetched as the
    // game began has done most of that waiting by its end.
    return !waiting.tokenTimed ||
           now - waiting.tokenCameAt >= waiting.entry.durationMs + kTokenMarginMs;
}

static void moveWaiting(Uint32 now) {
    WorldReply reply;
    // While either handle is open nothing new starts, so a reply always belongs to the front
    // entry.
    if (worldClient.tokenRequest >= 0) {
        if (takeWorldReply(worldClient.tokenRequest, &reply)) {
            worldClient.tokenRequest = -1;
            takeEntryToken(now, reply);
        }
        return;
    }
    if (worldClient.scoreRequest >= 0) {
        if (takeWorldReply(worldClient.scoreRequest, &reply)) {
            worldClient.scoreRequest = -1;
            takeScoreAnswer(now, reply);
        }
        return;
    }
    if (worldClient.waiting.empty() || !timeHasCome(now, worldClient.nextTryAt)) {
        return;
    }
    const WaitingEntry& first = worldClient.waiting.front();
    if (first.entry.token.empty()) {
        worldClient.tokenRequest = startWorldRequest("POST", kStartPath, "{}");
    } else if (tokenOldEnough(first, now)) {
        worldClient.scoreRequest =
            startWorldRequest("POST", kScoresPath, scoreRequestBody(first.entry));
    }
}

// Rows that came are the sign the world table is back: what waits is tried at once.
static void takeRows(Uint32 now) {
    WorldRows& view = worldClient.view;
    WorldReply reply;
    if (view.request < 0 || !takeWorldReply(view.request, &reply)) {
        return;
    }
    view.request = -1;
    if (reply.status == 0) {
        view.state = WorldRows::kUnreachable;
        return;
    }
    view.state = readRowsAnswer(reply.status, reply.body, &view.rows) ? WorldRows::kShown
                                                                      : WorldRows::kUnreadable;
    // A wait above the first one means tryLater has put the entry off; otherwise nextTryAt is left
    // alone.
    if (!worldClient.waiting.empty() && worldClient.retryMs > kFirstRetryMs) {
        worldClient.nextTryAt = now;
        worldClient.retryMs = kFirstRetryMs;
    }
}

void stepWorldTable(Uint32 now, int playersInGame) {
    if (!worldLinkOpen()) {
        return;
    }
    pollWorldLink();
    if (!worldClient.loaded) {
        worldClient.loaded = true;
        for (WorldEntry& entry : loadWaiting(dataFile(kWaitingName))) {
            worldClient.waiting.push_back(WaitingEntry{std::move(entry), false, 0, 0, false});
        }
        worldClient.nextTryAt = now;
    }
    // This comes before takeGameTokens, which keeps a token only if gameRunning is already up to
    // date.
    noteGame(now, playersInGame);
    takeGameTokens(now);
    // Opting out halts the sending only: entries go on waiting, a reply to one of them stays
    // uncollected, and rows can still be fetched and shown.
    if (!worldClient.optedOut) {
        moveWaiting(now);
    }
    takeRows(now);
}

// The oldest entry goes when too many wait, unless it is the one on its way.
static void makeRoom() {
    if (worldClient.waiting.size() < kMostWaitingEntries) {
        return;
    }
    // Replies are applied to the front entry, so while one is awaited the second oldest goes
    // instead.
    bool firstBusy = worldClient.tokenRequest >= 0 || worldClient.scoreRequest >= 0;
    worldClient.waiting.erase(worldClient.waiting.begin() + (firstBusy ? 1 : 0));
}

void sendToWorldTable(const std::string& name, int player, Sint32 score,
                      const std::string& recording, Uint32 now) {
    if (!worldTableInUse() || player < 1 || player > 2) {
        return;
    }
    if (recording.empty() || recording.size() > kMostSentRecordingBytes) {
        tell("No recording of this game to prove it: its score stays here", now);
        return;
    }
    // This has to happen before the next game starts, which moves gameStartedAt and clears the
    // tokens. The length is now less that start: 95000 - 5000 gives 90000 ms.
    WaitingEntry waiting;
    waiting.entry = WorldEntry{name,
                               player,
                               score,
                               now - worldClient.gameStartedAt,
                               worldClient.gameTokens[player - 1],
                               recording};
    waiting.tokenTimed = !waiting.entry.token.empty();
    waiting.tokenCameAt = worldClient.tokenCameAt[player - 1];
    worldClient.gameTokens[player - 1].clear(); // a token is good for one score
    makeRoom();
    worldClient.waiting.push_back(std::move(waiting));
    keepWaitingFile();
    // A new score also ends any wait the older entries were in; they are still sent before it.
    worldClient.nextTryAt = now;
    worldClient.retryMs = kFirstRetryMs;
}

void askWorldRows() {
    WorldRows& view = worldClient.view;
    if (!worldLinkOpen()) {
        view.state = WorldRows::kNone;
        return;
    }
    // Repeated calls share the request under way, whose handle a second one would overwrite.
    if (view.request >= 0) {
        return;
    }
    view.request = startWorldRequest("GET", "/api/top?n=" + std::to_string(kWorldRowsShown), "");
    view.state = view.request >= 0 ? WorldRows::kAsking : WorldRows::kUnreachable;
}

std::string worldLine(Uint32 now) {
    if (worldClient.line.empty() || now - worldClient.lineSince > kLineShownMs) {
        return "";
    }
    return worldClient.line;
}

void setWorldSending(bool send) {
    worldClient.optedOut = !send;
    saveSettings();
}

void startReadingWorldChoice() {
    // Without a line of its own the choice is to send, which is why worldChoiceText writes one
    // only for a player who opted out. optedOut itself stays as it is until keepWorldChoice.
    worldClient.optedOutDraft = false;
}

bool readWorldChoiceLine(const std::string& key, const std::string& value) {
    if (key != kChoiceKey || (value != "0" && value != "1")) {
        return false;
    }
    worldClient.optedOutDraft = value == "0";
    return true;
}

bool keepWorldChoice() {
    worldClient.optedOut = worldClient.optedOutDraft;
    return true;
}

std::string worldChoiceText() {
    return worldClient.optedOut ? std::string(kChoiceKey) + "=0\n" : "";
}

void closeWorldTable() {
    closeWorldLink();
    // The handles go back to -1 so that later calls neither wait for nor collect replies of the
    // closed link. The waiting entries stay, in memory and in their file.
    worldClient.tokenRequests[0] = worldClient.tokenRequests[1] = -1;
    worldClient.tokenRequest = worldClient.scoreRequest = worldClient.view.request = -1;
}
