// The world table's requests and answers, and the waiting entries' text: pure, so every answer a
// server could give is tested without one.
#include "scores/worldTable.h"

#include <algorithm>

#include "scores/jsonReader.h"

// Turns entries into request bodies, server replies into plain records and lines for the player,
// and waiting entries into text and back. A reply passes its status check, then the JSON reader,
// then checks on each member used, and the result stays at its default until they have passed.
// That default for a score is Later, so a reply that cannot be understood keeps the entry. The
// waiting text relies on the same name and token checks as the replies, which keep tabs and
// newlines out of its fields. No state is kept between calls.
static const char kBase64Digits[] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::string base64(const std::string& bytes) {
    std::string out;
    // Four characters go out for every three bytes begun: 4 bytes give (4 + 2) / 3 * 4 = 8.
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        // The cast to unsigned char matters: where char is signed, a byte such as 0xE9 would
        // otherwise be negative and set bits outside its own eight.
        std::uint32_t group = static_cast<unsigned char>(bytes[i]) << 16;
        if (i + 1 < bytes.size()) {
            group |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        }
        if (i + 2 < bytes.size()) {
            group |= static_cast<unsigned char>(bytes[i + 2]);
        }
        out.push_back(kBase64Digits[(group >> 18) & 63]);
        out.push_back(kBase64Digits[(group >> 12) & 63]);
        // Characters with no byte behind them become "=". "Hi" makes the group 0x486900, whose
        // digits 18, 6 and 36 give "SGk" and then one "=".
        out.push_back(i + 1 < bytes.size() ? kBase64Digits[(group >> 6) & 63] : '=');
        out.push_back(i + 2 < bytes.size() ? kBase64Digits[group & 63] : '=');
    }
    return out;
}

// The place in the alphabet is the digit's value; "=" has no place there, so it gives -1 like any
// other stranger.
static int base64Digit(char c) {
    for (int i = 0; i < 64; ++i) {
        if (kBase64Digits[i] == c) {
            return i;
        }
    }
    return -1;
}

// The bytes of a base64 text as base64() writes it; false for any other text.
static bool fromBase64(const std::string& text, std::string* bytes) {
    bytes->clear();
    if (text.size() % 4 != 0) {
        return false;
    }
    for (std::size_t i = 0; i < text.size(); i += 4) {
        bool last = i + 4 == text.size();
        // Padding counts in the last group alone, and a "=" in third place counts only if one
        // follows it. Elsewhere a "=" reaches base64Digit and fails the whole text.
        int padding = last ? (text[i + 3] == '=') + (text[i + 2] == '=' && text[i + 3] == '=') : 0;
        std::uint32_t group = 0;
        for (int k = 0; k < 4; ++k) {
            // Padded places count as zero so that the shifts still line up: "SGk=" gives 18, 6,
            // 36, 0, which is 0x486900 again, and the two bytes of "Hi" are taken from its top.
            int digit = k >= 4 - padding ? 0 : base64Digit(text[i + k]);
            if (digit < 0) {
                return false;
            }
            group = group << 6 | static_cast<std::uint32_t>(digit);
        }
        bytes->push_back(static_cast<char>(group >> 16));
        if (padding < 2) {
            bytes->push_back(static_cast<char>(group >> 8 & 0xFF));
        }
        if (padding < 1) {
            bytes->push_back(static_cast<char>(group & 0xFF));
        }
    }
    return true;
}

// The name and token go through jsonString for quoting; the recording needs only plain quotes,
// since no base64 character has to be escaped in JSON. The entry's durationMs is not part of the
// body.
std::string scoreRequestBody(const WorldEntry& entry) {
    return "{\"name\":" + jsonString(entry.name) + ",\"player\":" + std::to_string(entry.player) +
           ",\"token\":" + jsonString(entry.token) + ",\"score\":" + std::to_string(entry.score) +
           ",\"recording\":\"" + base64(entry.recording) + "\"}";
}

// A token the game may keep and send back: plain visible ASCII of a bounded length.
static bool plainToken(const std::string& token) {
    if (token.empty() || token.size() > kMostTokenBytes) {
        return false;
    }
    for (char c : token) {
        // Refusing everything up to the space also refuses tab and newline, which would break a
        // waiting entry's line. Bytes above 127 fail whether char is signed (they are negative) or
        // unsigned (they lie above "~").
        if (c <= ' ' || c > '~' || c == '"' || c == '\\') {
            return false;
        }
    }
    return true;
}

// Reads a member that must be a whole number from low to high, both included. The bounds let
// callers narrow the result to Sint32 or int without loss; on failure *number is left as it was.
static bool wholeMember(const JsonValue& object, const char* key, std::int64_t low,
                        std::int64_t high, std::int64_t* number) {
    const JsonValue* value = object.member(key);
    if (value == nullptr || value->kind != JsonValue::kNumber || !value->whole ||
        value->number < low || value->number > high) {
        return false;
    }
    *number = value->number;
    return true;
}

static constexpr int kStatusOk = 200;
static constexpr int kStatusCreated = 201;
// The largest Sint32. The lowest score is written -kMostScore - 1, which is -2147483648, so the
// full range of Sint32 passes.
static constexpr std::int64_t kMostScore = 0x7FFFFFFF;
static constexpr std::int64_t kMostRank = 1000000000;
static constexpr std::int64_t kMostServerTime = std::int64_t{1} << 53;

// All or nothing: a good token with a missing or out-of-range serverTime still gives ok = false
// and an empty token.
TokenAnswer readTokenAnswer(int status, const std::string& body) {
    TokenAnswer answer;
    JsonValue json;
    if (status != kStatusOk || !readJson(body, &json)) {
        return answer;
    }
    const JsonValue* token = json.member("token");
    std::int64_t time = 0;
    if (token == nullptr || token->kind != JsonValue::kString || !plainToken(token->text) ||
        !wholeMember(json, "serverTime", 0, kMostServerTime, &time)) {
        return answer;
    }
    answer = TokenAnswer{true, token->text, time};
    return answer;
}

// The server's error code as a word the game can show: lower-case letters and dashes, short.
static std::string plainCode(const JsonValue& json) {
    static constexpr std::size_t kMostCodeChars = 24;
    const JsonValue* code = json.member("error");
    if (code == nullptr || code->kind != JsonValue::kString || code->text.empty() ||
        code->text.size() > kMostCodeChars) {
        // An empty code matches no refusal, so readScoreAnswer leaves such an entry at Later.
        return "";
    }
    for (char c : code->text) {
        if (!((c >= 'a' && c <= 'z') || c == '-')) {
            return "";
        }
    }
    return code->text;
}

// The codes that mean the game itself is refused: sent again, it would be refused again.
static bool refusesTheGame(const std::string& code) {
    // Each code here needs its sentence in refusalReason as well, or the player is told that no
    // reason was given. "bad-token" stays out because it asks for a new token instead.
    static const char* const kRefusals[] = {
        "malformed-request", "bad-recording", "too-large",      "future-version",
        "score-mismatch",    "bad-name",      "origin-refused", "token-reused",
    };
    for (const char* refusal : kRefusals) {
        if (code == refusal) {
            return true;
        }
    }
    return false;
}

static ScoreAnswer storedAnswer(const std::string& body) {
    ScoreAnswer answer;
    JsonValue json;
    std::int64_t score = 0, rank = 0;
    const JsonValue* stored = nullptr;
    // A reply that says it stored the score but not in the world table's words is not believed:
    // the entry is sent again, and the token, used once, then says whether it was stored.
    if (readJson(body, &json) && (stored = json.member("stored")) != nullptr &&
        stored->kind == JsonValue::kBool && stored->flag &&
        wholeMember(json, "score", -kMostScore - 1, kMostScore, &score) &&
        wholeMember(json, "rank", 1, kMostRank, &rank)) {
        answer.outcome = WorldOutcome::Stored;
        answer.score = static_cast<Sint32>(score);
        answer.rank = static_cast<int>(rank);
    }
    return answer;
}

// The status is judged before the words. "bad-recording" with 400 is Refused, but the same code
// with 500 stays Later, because only a 4xx status can end an entry or ask for a new token. Only
// 201 can lead to Stored; even 200 means Later.
ScoreAnswer readScoreAnswer(int status, const std::string& body) {
    static constexpr int kFirstClientError = 400, kFirstServerError = 500;
    if (status == 0) {
        ScoreAnswer answer;
        answer.offline = true;
        return answer;
    }
    if (status == kStatusCreated) {
        return storedAnswer(body);
    }
    ScoreAnswer answer;
    JsonValue json;
    if (readJson(body, &json)) {
        answer.code = plainCode(json);
    }
    if (status >= kFirstClientError && status < kFirstServerError) {
        if (answer.code == "bad-token") {
            answer.outcome = WorldOutcome::NewToken;
        } else if (refusesTheGame(answer.code)) {
            answer.outcome = WorldOutcome::Refused;
        }
    }
    // Everything else (rate-limited, token-too-young, a verifier that failed, a server error,
    // an answer not in the world table's words) is tried again later.
    return answer;
}

static std::string refusalReason(const std::string& code) {
    struct Reason {
        const char* code;
        const char* text;
    };
    static const Reason kReasons[] = {
        {"score-mismatch", "its replay ended on another score"},
        {"bad-recording", "the recording is damaged"},
        {"too-large", "the recording is too long"},
        {"future-version", "it is older than this game"},
        {"bad-name", "it takes no such name"},
        {"origin-refused", "it takes no scores from this page"},
        {"token-reused", "it had this game already"},
        {"malformed-request", "it could not read the request"},
    };
    for (const Reason& reason : kReasons) {
        if (code == reason.code) {
            return reason.text;
        }
    }
    return "it gave no reason";
}

// NewToken and Later leave the switch together: in both cases the entry still waits, and only the
// offline flag chooses between the two lines.
std::string worldAnswerLine(const ScoreAnswer& answer, const std::string& name) {
    switch (answer.outcome) {
    case WorldOutcome::Stored:
        return "World table: " + name + " is number " + std::to_string(answer.rank) + " with " +
               std::to_string(answer.score);
    case WorldOutcome::Refused:
        return "World table refused " + name + ": " + refusalReason(answer.code);
    case WorldOutcome::NewToken:
    case WorldOutcome::Later:
        break;
    }
    if (answer.offline) {
        return "World table offline: " + name + "'s score waits to be sent";
    }
    return "World table busy: " + name + "'s score waits to be sent";
}

// Shared by worldNameShown, which replaces what fails, and goodName, which rejects the whole name.
// Plain ranges keep the test to ASCII, whatever the locale.
static bool nameCharacter(char c) {
    return c == ' ' || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Whether a byte starts a character (a UTF-8 continuation byte does not): each character of a
// name that is none the game takes shows as one "?".
static bool startsCharacter(char c) {
    // Continuation bytes look like 10xxxxxx. The two bytes of an accented e, 0xC3 0xA9, thus give
    // one "?": the first masks to 0xC0, the second to 0x80.
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
}

std::string worldNameShown(const std::string& raw) {
    std::string shown;
    for (char c : raw) {
        // Each character shown is one byte, so size() counts characters here; the limit applies to
        // the shown name, not to the raw bytes.
        if (shown.size() == kMostWorldNameChars) {
            break;
        }
        if (nameCharacter(c)) {
            shown.push_back(c);
        } else if (startsCharacter(c)) {
            shown.push_back('?');
        }
    }
    return shown.empty() ? "?" : shown;
}

static bool readRow(const JsonValue& row, WorldRow* read) {
    std::int64_t rank = 0, score = 0;
    const JsonValue* name = row.member("name");
    if (name == nullptr || name->kind != JsonValue::kString ||
        !wholeMember(row, "rank", 1, kMostRank, &rank) ||
        !wholeMember(row, "score", -kMostScore - 1, kMostScore, &score)) {
        return false;
    }
    *read =
        WorldRow{static_cast<int>(rank), worldNameShown(name->text), static_cast<Sint32>(score)};
    return true;
}

// One bad row fails the whole list, and so does a list of more than 100. An empty list is a good
// answer with no rows.
bool readRowsAnswer(int status, const std::string& body, std::vector<WorldRow>* rows) {
    static constexpr std::size_t kMostRows = 100;
    rows->clear();
    JsonValue json;
    const JsonValue* list = nullptr;
    if (status != kStatusOk || !readJson(body, &json) || (list = json.member("rows")) == nullptr ||
        list->kind != JsonValue::kArray || list->items.size() > kMostRows) {
        return false;
    }
    // Rows are read aside and moved out only once all are good, so a failure halfway leaves the
    // caller's list empty.
    std::vector<WorldRow> read(list->items.size());
    for (std::size_t i = 0; i < read.size(); ++i) {
        if (!readRow(list->items[i], &read[i])) {
            return false;
        }
    }
    *rows = std::move(read);
    return true;
}

// A waiting entry's line: a version, then its fields between tabs, the recording in base64.
static const char* const kWaitingVersion = "1";

// Nothing is escaped, so names and tokens must hold no tab or newline. An empty token simply
// leaves two tabs side by side and keeps its place among the seven fields.
std::string waitingText(const std::vector<WorldEntry>& entries) {
    std::string text;
    for (const WorldEntry& entry : entries) {
        text += std::string(kWaitingVersion) + "\t" + entry.name + "\t" +
                std::to_string(entry.player) + "\t" + std::to_string(entry.score) + "\t" +
                std::to_string(entry.durationMs) + "\t" + entry.token + "\t" +
                base64(entry.recording) + "\n";
    }
    return text;
}

static bool readWhole(const std::string& text, long long low, long long high, long long* number) {
    // Eleven digits are enough for the longest bound used, 4294967295, and few enough that stoll
    // cannot overflow and throw.
    static constexpr std::size_t kMostDigits = 11;
    // A lone "-" is refused by the length test below, since nothing follows the sign.
    std::size_t start = !text.empty() && text[0] == '-' ? 1 : 0;
    if (text.size() <= start || text.size() - start > kMostDigits ||
        text.find_first_not_of("0123456789", start) != std::string::npos) {
        return false;
    }
    *number = std::stoll(text);
    return *number >= low && *number <= high;
}

static bool goodName(const std::string& name) {
    if (name.empty() || name.size() > kMostWorldNameChars) {
        return false;
    }
    for (char c : name) {
        if (!nameCharacter(c)) {
            return false;
        }
    }
    return true;
}

// On false the entry may already hold a decoded recording, so the caller must throw it away.
static bool readWaitingLine(const std::string& line, WorldEntry* entry) {
    static constexpr std::size_t kFields = 7;
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (std::size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1) {
        fields.push_back(line.substr(start, tab - start));
    }
    // What follows the last tab is a field too, even when empty: six tabs make seven fields.
    fields.push_back(line.substr(start));
    long long player = 0, score = 0, duration = 0;
    // The count is tested first because the tests after it index into fields.
    if (fields.size() != kFields || fields[0] != kWaitingVersion || !goodName(fields[1]) ||
        !readWhole(fields[2], 1, 2, &player) ||
        !readWhole(fields[3], -kMostScore - 1, kMostScore, &score) ||
        !readWhole(fields[4], 0, 0xFFFFFFFFLL, &duration) ||
        !(fields[5].empty() || plainToken(fields[5])) ||
        !fromBase64(fields[6], &entry->recording) || entry->recording.empty() ||
        entry->recording.size() > kMostSentRecordingBytes) {
        return false;
    }
    entry->name = fields[1];
    entry->player = static_cast<int>(player);
    entry->score = static_cast<Sint32>(score);
    entry->durationMs = static_cast<Uint32>(duration);
    entry->token = fields[5];
    return true;
}

std::vector<WorldEntry> readWaiting(const std::string& text) {
    // Split by hand, as the table's file is: string streams would bring the C++ library's streams
    // and locales into the browser's WebAssembly, most of its size.
    std::vector<WorldEntry> entries;
    // Only good entries count towards the limit; once it is reached, the rest of the text is left
    // unread, so the earliest lines are the ones kept.
    for (std::size_t start = 0; start < text.size() && entries.size() < kMostWaitingEntries;) {
        // Without a closing newline find gives npos, and min brings that back to the end of the
        // text, so a last line with no newline is read as well.
        std::size_t end = std::min(text.find('\n', start), text.size());
        WorldEntry entry;
        if (readWaitingLine(text.substr(start, end - start), &entry)) {
            entries.push_back(std::move(entry));
        }
        start = end + 1;
    }
    return entries;
}
