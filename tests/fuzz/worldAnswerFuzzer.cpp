// Feeds arbitrary bytes to what reads the world table's answers and the file of scores waiting to
// be sent: it must never crash or hang; a name read is one the game could have typed, and the
// waiting entries read are written back as they were.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "scores/jsonReader.h"
#include "scores/worldTable.h"

static void require(bool holds) {
    if (!holds) {
        std::abort();
    }
}

static bool typedName(const std::string& name) {
    if (name.empty() || name.size() > kMostWorldNameChars) {
        return false;
    }
    for (char c : name) {
        bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
        if (!(letter || (c >= '0' && c <= '9') || c == ' ' || c == '?')) {
            return false;
        }
    }
    return true;
}

static void checkWaiting(const std::string& text) {
    std::vector<WorldEntry> entries = readWaiting(text);
    require(entries.size() <= kMostWaitingEntries);
    std::vector<WorldEntry> again = readWaiting(waitingText(entries));
    require(again.size() == entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        require(again[i].name == entries[i].name && again[i].score == entries[i].score &&
                again[i].token == entries[i].token && again[i].recording == entries[i].recording &&
                again[i].player == entries[i].player &&
                again[i].durationMs == entries[i].durationMs);
    }
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The first byte picks the status the answer came with.
    static const int kStatuses[] = {0, 200, 201, 400, 401, 409, 413, 422, 425, 429, 503};
    int status = size > 0 ? kStatuses[data[0] % (sizeof kStatuses / sizeof kStatuses[0])] : 0;
    std::string body(reinterpret_cast<const char*>(data) + (size > 0 ? 1 : 0),
                     size > 0 ? size - 1 : 0);
    JsonValue json;
    readJson(body, &json);
    TokenAnswer token = readTokenAnswer(status, body);
    require(!token.ok || (!token.token.empty() && token.token.size() <= kMostTokenBytes));
    ScoreAnswer answer = readScoreAnswer(status, body);
    require(answer.outcome != WorldOutcome::Stored || (status == 201 && answer.rank >= 1));
    worldAnswerLine(answer, "ACE");
    std::vector<WorldRow> rows;
    if (readRowsAnswer(status, body, &rows)) {
        for (const WorldRow& row : rows) {
            require(typedName(row.name) && row.rank >= 1);
        }
    } else {
        require(rows.empty());
    }
    checkWaiting(body);
    return 0;
}
