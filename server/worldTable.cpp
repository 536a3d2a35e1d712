// The API's rules: origins, rate limits, tokens, names, the verifier's verdict, then the store.
#include "worldTable.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <nlohmann/json.hpp>

#include "base64.h"
#include "clientAddress.h"
#include "scores/playerName.h"

namespace {

using nlohmann::json;

// Answers each API request from a plain record, with no knowledge of sockets. handle settles the
// origin and preflights, then route picks a handler by path, and each handler spends from a rate
// limiter before doing any work. Sending a score takes the longest path: submit runs checkRequest,
// verifyLimited, checkReplay and keep in that order, so cheap refusals come before the costly
// replay and only a replayed score reaches the store. The checks return an Answer to refuse and
// nothing to go on. A token from start links the two ends of a game through its nonce and its time
// of issue.
constexpr int kOk = 200;
constexpr int kCreated = 201;
constexpr int kNoContent = 204;
constexpr int kBadRequest = 400;
constexpr int kUnauthorised = 401;
constexpr int kForbidden = 403;
constexpr int kNotFound = 404;
constexpr int kWrongMethod = 405;
constexpr int kConflict = 409;
constexpr int kTooLarge = 413;
constexpr int kUnprocessable = 422;
constexpr int kTooEarly = 425;
constexpr int kTooMany = 429;
constexpr int kUnavailable = 503;
// How long a preflight's answer may be reused by the browser.
constexpr char kPreflightSeconds[] = "600";

// Refusals share this shape: a fixed code for programs and a message for people.
Answer error(int status, const std::string& code, const std::string& message) {
    return Answer{status, json{{"error", code}, {"message", message}}.dump(), {}};
}

Answer ok(int status, const json& body) {
    return Answer{status, body.dump(), {}};
}

// The list is made an array explicitly, since a default json is null: an empty table gives
// {"rows":[]}.
json rowsJson(const std::vector<TableRow>& rows) {
    json list = json::array();
    for (const TableRow& row : rows) {
        list.push_back({{"rank", row.rank},
                        {"name", row.name},
                        {"score", row.score},
                        {"at", utcTime(row.atMs)}});
    }
    return json{{"rows", list}};
}

// The match is exact, character for character, so scheme, host and port must all be as configured.
bool originAllowed(const std::string& origin, const std::vector<std::string>& origins) {
    return std::find(origins.begin(), origins.end(), origin) != origins.end();
}

// A whole decimal number in [low, high], or nothing.
std::optional<int64_t> numberIn(const std::string& text, int64_t low, int64_t high) {
    // Twelve characters at most keep stoll far from overflow, while the longest int32_t,
    // -2147483648, needs only eleven.
    if (text.empty() || text.size() > 12) {
        return std::nullopt;
    }
    // A lone "-" has no digits, and all_of is true of an empty range, so the length is tested too.
    // "+5" and " 5" are refused, "007" is 7.
    std::size_t start = text[0] == '-' ? 1 : 0;
    if (start == text.size() || !std::all_of(text.begin() + long(start), text.end(),
                                             [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    int64_t value = std::stoll(text);
    if (value < low || value > high) {
        return std::nullopt;
    }
    return value;
}

// A missing n means the default of 10, but a bad one is an error: "0", "101" and "ten" all give
// nothing.
std::optional<int> rowCount(const Request& request) {
    auto found = request.query.find("n");
    if (found == request.query.end()) {
        return kDefaultRows;
    }
    auto n = numberIn(found->second, 1, kMostRows);
    if (!n) {
        return std::nullopt;
    }
    return int(*n);
}

// What the verifier's refusal means to a player.
Answer refusal(const Verdict& verdict) {
    // Joins kind and detail, as in "too-large: some detail", or gives the kind alone when there is
    // no message.
    std::string why = verdict.error + (verdict.message.empty() ? "" : ": " + verdict.message);
    if (verdict.error == "too-large") {
        return error(kTooLarge, "too-large", "This game's recording is too large (" + why + ")");
    }
    if (verdict.error == "future-version") {
        return error(kUnprocessable, "future-version",
                     "This game was recorded by a newer version than the server's (" + why + ")");
    }
    // Any other kind the verifier names ends up here.
    return error(kUnprocessable, "bad-recording",
                 "This game's recording is not a whole game (" + why + ")");
}

using Submission = Checked::Sent;

// The body's fields with their types, or what is wrong with them.
std::optional<Submission> readSubmission(const std::string& body, std::string& why) {
    json parsed = json::parse(body, nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object()) {
        why = "The request is not a JSON object";
        return std::nullopt;
    }
    // Looking up a missing field adds it as null, which the type tests below refuse. The
    // references stay good because adding a key to a json object does not move its other values.
    const json& name = parsed["name"];
    const json& player = parsed["player"];
    const json& token = parsed["token"];
    const json& score = parsed["score"];
    const json& recording = parsed["recording"];
    // Numbers must be written as integers: a score of 12.0 is refused.
    if (!name.is_string() || !player.is_number_integer() || !token.is_string() ||
        !score.is_number_integer() || !recording.is_string()) {
        why = "The request needs name, player, token, score and recording";
        return std::nullopt;
    }
    // Later code uses player - 1 as an index, so 0 and negative numbers must stop here.
    if (player != 1 && player != 2) {
        why = "player must be 1 or 2";
        return std::nullopt;
    }
    return Submission{name.get<std::string>(), player.get<int>(), token.get<std::string>(),
                      score.get<int64_t>(), recording.get<std::string>()};
}

// Base64 of the recording limit, with room for its padding.
constexpr std::size_t kEncodedRecordingLimit = (kRecordingLimit + 2) / 3 * 4;

} // namespace

int64_t wallClockMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// Milliseconds are dropped: 1500 gives "1970-01-01T00:00:01Z". gmtime_r fills the caller's own tm,
// so threads do not share a buffer.
std::string utcTime(int64_t ms) {
    std::time_t seconds = std::time_t(ms / 1000);
    std::tm parts{};
    gmtime_r(&seconds, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &parts);
    return text;
}

// Members are set in the order the class declares them. config_ comes before the limiters, which
// read their limits from it because the parameter has been moved from. The store is held by
// reference and must outlive the table.
WorldTable::WorldTable(WorldTableConfig config, Store& store, TokenKey key, VerifyFunction verify,
                       ClockFunction clock)
    : config_(std::move(config)), store_(store), key_(std::move(key)), verify_(std::move(verify)),
      clock_(std::move(clock)), starts_(config_.startLimit), submits_(config_.submitLimit),
      reads_(config_.readLimit) {}

Answer WorldTable::handle(const Request& request) {
    // A browser on another site gets nothing; a request without Origin comes from no page.
    bool fromPage = !request.origin.empty();
    // This refusal carries no Access-Control-Allow-Origin, so the browser keeps it from the page's
    // script.
    if (fromPage && !originAllowed(request.origin, config_.origins)) {
        return error(kForbidden, "origin-refused", "This page may not use the world table");
    }
    Answer answer;
    // Preflights are answered here for any path and spend nothing from the rate limits.
    if (request.method == "OPTIONS") {
        answer = Answer{kNoContent, "", {}};
        answer.headers = {{"Access-Control-Allow-Methods", "GET, POST"},
                          {"Access-Control-Allow-Headers", "Content-Type"},
                          {"Access-Control-Max-Age", kPreflightSeconds}};
    } else {
        try {
            answer = route(
                request, clientAddress(request.peer, request.forwardedFor, config_.trustedProxies));
        } catch (const StoreError&) {
            // A StoreError from any handler ends here as a 503; other exceptions pass on to the
            // caller.
            answer =
                error(kUnavailable, "store-failed", "The world table cannot be reached; try later");
        }
    }
    // Error answers get these headers too, or the page could not read why it was refused. Vary
    // stops a cache from giving one origin's answer to another.
    if (fromPage) {
        answer.headers.emplace_back("Access-Control-Allow-Origin", request.origin);
        answer.headers.emplace_back("Vary", "Origin");
    }
    return answer;
}

// The path is matched before the method, so a known path with the wrong method is a 405 and an
// unknown path a 404.
Answer WorldTable::route(const Request& request, const std::string& client) {
    const bool post = request.method == "POST";
    const bool get = request.method == "GET";
    if (request.path == "/api/start") {
        return post ? start(client) : error(kWrongMethod, "wrong-method", "Use POST");
    }
    if (request.path == "/api/scores") {
        return post ? submit(request, client) : error(kWrongMethod, "wrong-method", "Use POST");
    }
    if (request.path == "/api/top") {
        return get ? top(request, client) : error(kWrongMethod, "wrong-method", "Use GET");
    }
    if (request.path == "/api/around") {
        return get ? around(request, client) : error(kWrongMethod, "wrong-method", "Use GET");
    }
    return error(kNotFound, "not-found", "No such page");
}

Answer WorldTable::limited(RateLimiter& limiter, const std::string& client, int64_t now,
                           const std::string& message) {
    Answer answer = error(kTooMany, "rate-limited", message);
    // Whole seconds, rounded up past the wait and at least 1: 0 ms gives 1, 2500 ms gives 3 and
    // 3000 ms gives 4.
    answer.headers.emplace_back("Retry-After",
                                std::to_string(limiter.waitMs(client, now) / 1000 + 1));
    return answer;
}

Answer WorldTable::start(const std::string& client) {
    int64_t now = clock_();
    if (!starts_.allow(rateLimitKey(client), now)) {
        return limited(starts_, client, now, "Too many games started; wait a moment");
    }
    // The token is issued for this moment. submit later measures its age, both against the token's
    // lifetime and against the length of the game.
    return ok(kOk, json{{"token", issueToken(key_, now)}, {"serverTime", now}});
}

Answer WorldTable::top(const Request& request, const std::string& client) {
    // top and around spend from the same limiter, so a client's reads of both count together.
    if (!reads_.allow(rateLimitKey(client), clock_())) {
        return error(kTooMany, "rate-limited", "Too many requests; wait a moment");
    }
    auto n = rowCount(request);
    if (!n) {
        return error(kBadRequest, "malformed-request", "n must be a number from 1 to 100");
    }
    return ok(kOk, rowsJson(store_.top(*n)));
}

Answer WorldTable::around(const Request& request, const std::string& client) {
    if (!reads_.allow(rateLimitKey(client), clock_())) {
        return error(kTooMany, "rate-limited", "Too many requests; wait a moment");
    }
    auto n = rowCount(request);
    auto found = request.query.find("score");
    // Unlike n, score has no default: a missing one and a bad one both give nothing and end in the
    // 400 below.
    auto score =
        found == request.query.end() ? std::nullopt : numberIn(found->second, INT32_MIN, INT32_MAX);
    if (!n || !score) {
        return error(kBadRequest, "malformed-request",
                     "score must be a number and n from 1 to 100");
    }
    // The cast loses nothing, as numberIn has held the score to the int32_t range.
    return ok(kOk, rowsJson(store_.around(int32_t(*score), *n)));
}

Verdict WorldTable::verifyLimited(const std::vector<uint8_t>& recording) {
    // Replays take a processor each: a flood of them waits here instead of forking without end.
    {
        // The lock covers only the counting and is released before the replay, or replays would
        // run one at a time. With verifiersAtOnce at 4, a fifth caller sleeps until one of the
        // four returns.
        std::unique_lock<std::mutex> hold(verifierLock_);
        verifierFree_.wait(hold, [this] { return verifiersRunning_ < config_.verifiersAtOnce; });
        ++verifiersRunning_;
    }
    Verdict verdict = verify_(recording);
    std::lock_guard<std::mutex> hold(verifierLock_);
    --verifiersRunning_;
    // One place came free, so waking one waiter is enough.
    verifierFree_.notify_one();
    return verdict;
}

// The request's own faults, found before any replay: its fields, the name, the token, the
// recording's size and encoding.
std::optional<Answer> WorldTable::checkRequest(const Request& request, int64_t now,
                                               Checked& checked) {
    std::string why;
    // From here the checks run from the text of the request to the token, then the store, and
    // decode the recording last.
    auto sent = readSubmission(request.body, why);
    if (!sent) {
        return error(kBadRequest, "malformed-request", why);
    }
    if (!isPlayerName(sent->name)) {
        return error(kUnprocessable, "bad-name", "A name is 1 to 11 letters, digits or spaces");
    }
    auto token = readToken(key_, sent->token);
    if (!token) {
        return error(kUnauthorised, "bad-token", "This game's token is not the server's");
    }
    // A token exactly 86400000 ms old still passes; one millisecond more and it has expired.
    if (now - token->issuedMs > kTokenLifetimeMs) {
        return error(kUnauthorised, "bad-token", "This game's token has expired");
    }
    // Use is counted per nonce and player, so both players of one game can send their scores with
    // the same token. This early look spares a replay; store_.add decides for good.
    if (store_.tokenUsed(token->nonce, sent->player)) {
        return error(kConflict, "token-reused", "This game's score was sent already");
    }
    // Tested on the text, before decodeBase64 spends time and memory on it.
    if (sent->recording.size() > kEncodedRecordingLimit) {
        return error(kTooLarge, "too-large", "This game's recording is over 1 MiB");
    }
    auto recording = decodeBase64(sent->recording);
    if (!recording) {
        return error(kBadRequest, "malformed-request", "The recording is not base64");
    }
    // The encoded bound is rounded up to whole groups: 1398104 characters can hold 1048578 bytes,
    // two more than the 1048576 allowed. The decoded size therefore needs its own test.
    if (recording->size() > kRecordingLimit) {
        return error(kTooLarge, "too-large", "This game's recording is over 1 MiB");
    }
    // checked is filled only when every test has passed; on a refusal it stays as the caller made
    // it.
    checked = Checked{std::move(*sent), std::move(*token), std::move(*recording)};
    return std::nullopt;
}

// The replay's verdict against what was claimed: the player, the score, the time it took.
std::optional<Answer> WorldTable::checkReplay(const Checked& checked, const Verdict& verdict,
                                              int64_t now) {
    // A failed replay says nothing about the game, so the answer is a 503 that invites another
    // try, not a refusal of the recording.
    if (verdict.kind == VerdictKind::Failed) {
        return error(kUnavailable, "verifier-failed",
                     "The server could not replay this game; try later");
    }
    if (verdict.kind == VerdictKind::Refused) {
        return refusal(verdict);
    }
    // Player 2 cannot claim a score in a one-player game. This also keeps the index below inside
    // scores, which judgeVerified fills with one entry per player.
    if (checked.sent.player > verdict.players) {
        return error(kBadRequest, "malformed-request", "This game had one player");
    }
    int64_t replayed = verdict.scores[std::size_t(checked.sent.player - 1)];
    // The claimed score is only compared; keep stores the replayed one.
    if (replayed != checked.sent.score) {
        return error(kUnprocessable, "score-mismatch",
                     "The replay scored " + std::to_string(replayed) + ", not " +
                         std::to_string(checked.sent.score));
    }
    // A game cannot end sooner after its start than it lasted: its clock ran faster than ours.
    if (now - checked.token.issuedMs < verdict.durationMs) {
        // A game of 120000 ms sent with a token 90000 ms old is refused; at exactly 120000 ms it
        // passes.
        return error(kTooEarly, "token-too-young", "This game's token is younger than the game");
    }
    return std::nullopt;
}

Answer WorldTable::keep(Checked& checked, const Verdict& verdict, int64_t now) {
    // Fits, because judgeVerified refuses scores above INT32_MAX.
    int32_t score = int32_t(verdict.scores[std::size_t(checked.sent.player - 1)]);
    // The recording is moved, not copied, so checked.recording must not be used after this.
    ScoreEntry entry{checked.sent.name,
                     score,
                     now,
                     verdict.players,
                     checked.sent.player,
                     verdict.durationMs,
                     verdict.gameVersion,
                     checked.token.nonce,
                     std::move(checked.recording)};
    AddResult added = store_.add(entry);
    // Two sends of the same token can both pass checkRequest while their replays run; the later
    // one to be added is caught here.
    if (added.outcome == AddOutcome::TokenUsed) {
        return error(kConflict, "token-reused", "This game's score was sent already");
    }
    return ok(kCreated,
              json{{"stored", true}, {"score", score}, {"rank", added.rank}, {"id", added.id}});
}

Answer WorldTable::submit(const Request& request, const std::string& client) {
    int64_t now = clock_();
    // Spent before the body is parsed, so malformed sends count against the client too.
    if (!submits_.allow(rateLimitKey(client), now)) {
        return limited(submits_, client, now, "Too many scores sent; wait a moment");
    }
    Checked checked;
    if (auto refused = checkRequest(request, now, checked)) {
        return *refused;
    }
    // The request waits here for a free place and then for its replay, up to the verifier's
    // deadline.
    Verdict verdict = verifyLimited(checked.recording);
    // The replay takes time: the game's age is judged when it is over.
    now = clock_();
    if (auto refused = checkReplay(checked, verdict, now)) {
        return *refused;
    }
    return keep(checked, verdict, now);
}
