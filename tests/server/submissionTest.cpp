// Every way a sent score can be wrong gets its own answer and stores nothing; a good one is stored.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "base64.h"
#include "serverTestSupport.h"
#include "worldTable.h"

namespace {

using nlohmann::json;

// Drives a WorldTable directly, without a socket: a test builds a Request, passes it to handle,
// and checks the status, the error code and the rows in an SQLite store. Time is the fixture's
// now, which stands still until a test moves it, so token ages, expiry and the submit limit come
// out exact. The usual order is startToken, then moving now by at least the game's length, then
// send. The fixture starts with the fake verifier, and one test swaps in the game's own.
constexpr int64_t kStartMs = 1790000000000;
constexpr char kPage[] = "https://nubelora.example";

class Submission : public ::testing::Test {
  protected:
    void SetUp() override {
        folder = scratchFolder("nubelora-submission");
        store = openStore("sqlite:" + folder + "/world.db");
        useVerifier(NUBELORA_FAKE_VERIFIER);
    }
    // The tests' fake, or the game's own nubelora-verify with the game's data folder.
    void useVerifier(const std::string& path) {
        // Builds the table anew on the same store, key and clock, so a test can switch verifiers
        // before it asks for a token.
        WorldTableConfig config;
        config.origins = {kPage};
        config.trustedProxies = {"10.0.0.1"};
        config.verifier.path = path;
        config.verifier.dataDir = NUBELORA_DATA_DIR;
        config.verifier.limits.wallMs = 20000;
        config.verifier.limits.cpuSeconds = 1;
        // Small enough for the flood test to reach with four sendings; tests that send many spread
        // them over several addresses to stay below it.
        config.submitLimit = RateLimit{6, 3};
        VerifierCommand command = config.verifier;
        // The clock lambda reads now through this at each call, so moving now takes effect in a
        // table already built.
        table = std::make_unique<WorldTable>(
            config, *store, key,
            [command](const std::vector<uint8_t>& r) { return runVerifier(command, r); },
            [this] { return now; });
    }
    void TearDown() override {
        // The table was built on *store, and the store's file lies in folder, so they go in this
        // order.
        table.reset();
        store.reset();
        removeFolder(folder);
    }

    std::string startToken() {
        Answer answer = table->handle(Request{"POST", "/api/start", {}, "", "127.0.0.1", "", ""});
        EXPECT_EQ(answer.status, 200) << answer.body;
        EXPECT_EQ(json::parse(answer.body)["serverTime"], now);
        return json::parse(answer.body)["token"].get<std::string>();
    }

    // Gives json and not text, so that a test can spoil one field before dump.
    static json body(const std::string& token, const std::vector<uint8_t>& recording, int64_t score,
                     const std::string& name = "ACE", int player = 1) {
        return json{{"name", name},
                    {"player", player},
                    {"token", token},
                    {"score", score},
                    {"recording", encodeBase64(recording)}};
    }

    Answer send(const std::string& text, const std::string& peer = "127.0.0.1",
                const std::string& origin = "", const std::string& forwardedFor = "") {
        // peer is the address the connection comes from, while forwardedFor is only what a header
        // claims; the defaults stand for a request with neither Origin nor X-Forwarded-For.
        return table->handle(Request{"POST", "/api/scores", {}, text, peer, origin, forwardedFor});
    }

    static std::string code(const Answer& answer) {
        // With false the parser returns a discarded value in place of throwing, so a body that is
        // not JSON gives "" and matches no expected code.
        json parsed = json::parse(answer.body, nullptr, false);
        return parsed.is_object() && parsed.contains("error") ? parsed["error"].get<std::string>()
                                                              : "";
    }

    std::string folder;
    std::unique_ptr<Store> store;
    TokenKey key = randomTokenKey();
    int64_t now = kStartMs;
    std::unique_ptr<WorldTable> table;
};

} // namespace

TEST_F(Submission, AVerifiedGameIsStoredWithTheReplaysScoreAndRank) {
    std::string token = startToken();
    // The game lasts 59 s, so a token 60 s old leaves room for it.
    now += 60000;
    Answer answer = send(body(token, fakeGame(5320, 59000), 5320).dump());
    ASSERT_EQ(answer.status, 201) << answer.body;
    json stored = json::parse(answer.body);
    EXPECT_EQ(stored["stored"], true);
    EXPECT_EQ(stored["score"], 5320);
    EXPECT_EQ(stored["rank"], 1);
    // The second player of a two-player game sends under the same token.
    std::string both = startToken();
    now += 60000;
    ASSERT_EQ(send(body(both, fakeTwoPlayerGame(100, 9000, 1000), 100, "P ONE", 1).dump()).status,
              201);
    // A token's use counts for each player, so player 2 is no reuse, and the claim is held against
    // the second score, 9000.
    Answer second = send(body(both, fakeTwoPlayerGame(100, 9000, 1000), 9000, "P TWO", 2).dump());
    ASSERT_EQ(second.status, 201) << second.body;
    EXPECT_EQ(json::parse(second.body)["rank"], 1);
    EXPECT_EQ(store->count(), 3);
    Answer top = table->handle(Request{"GET", "/api/top", {{"n", "2"}}, "", "127.0.0.1", "", ""});
    json rows = json::parse(top.body)["rows"];
    ASSERT_EQ(rows.size(), 2u);
    // The time is that of storing: now started at 14:13:20 and moved twice by 60 s, which gives
    // 14:15:20.
    EXPECT_EQ(
        rows[0],
        (json{{"rank", 1}, {"name", "P TWO"}, {"score", 9000}, {"at", "2026-09-21T14:15:20Z"}}));
    EXPECT_EQ(rows[1]["name"], "ACE");
}

std::vector<uint8_t> keptGame(const std::string& name) {
    std::ifstream file(std::string(NUBELORA_RECORDINGS) + "/" + name, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), {});
}

TEST_F(Submission, TheGamesOwnVerifierReplaysRealGamesToTheirScores) {
    useVerifier(NUBELORA_VERIFIER);
    std::vector<uint8_t> one = keptGame("one-player.nblr");
    std::vector<uint8_t> two = keptGame("two-player.nblr");
    ASSERT_FALSE(one.empty());
    std::string token = startToken();
    // A game of 30.5 s: sent after 20 s, its clock ran faster than the server's.
    now += 20000;
    EXPECT_EQ(code(send(body(token, one, 4355).dump())), "token-too-young");
    // 20 s and 11 s make 31 s, past the game's 30.5 s, so from here on the token's age no longer
    // refuses it.
    now += 11000;
    EXPECT_EQ(code(send(body(token, one, 4356).dump())), "score-mismatch");
    std::vector<uint8_t> cut(one.begin(), one.begin() + long(one.size() / 2));
    EXPECT_EQ(code(send(body(token, cut, 4355).dump())), "bad-recording");
    std::vector<uint8_t> newer = one;
    newer[4] = 2; // the format's version, after the magic
    EXPECT_EQ(code(send(body(token, newer, 4355).dump(), "127.0.0.2")), "future-version");
    EXPECT_EQ(store->count(), 0);
    // The same token has been refused four times and still stores: a refusal does not use it up.
    Answer stored = send(body(token, one, 4355).dump(), "127.0.0.2");
    EXPECT_EQ(stored.status, 201) << stored.body;
    std::string both = startToken();
    now += 40000;
    // Both players send the same recording under one token, each claiming their own score in it,
    // 1824 and 3087.
    EXPECT_EQ(send(body(both, two, 1824, "P ONE", 1).dump(), "127.0.0.3").status, 201);
    EXPECT_EQ(send(body(both, two, 3087, "P TWO", 2).dump(), "127.0.0.3").status, 201);
    std::vector<TableRow> rows = store->top(10);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].name, "ACE");
    EXPECT_EQ(rows[0].score, 4355);
    EXPECT_EQ(rows[1].score, 3087);
    EXPECT_EQ(rows[2].score, 1824);
}

TEST_F(Submission, EveryBadSendingHasItsOwnAnswerAndStoresNothing) {
    // Well formed and signed, but with a key the table does not have.
    std::string forged = issueToken(randomTokenKey(), now);
    now += 10000;
    std::string expired = startToken();
    // One millisecond past the lifetime; fresh is issued only after this jump, so it is 10 s old
    // when the cases run.
    now += kTokenLifetimeMs + 1;
    std::string fresh = startToken();
    now += 10000;
    std::vector<uint8_t> oversized = fakeGame(1, 0);
    oversized.resize(kRecordingLimit + 1, 'x');
    // Each of these three starts as a sound body and is spoiled in one field, so the refusal can
    // be put down to that field.
    json missing = body(fresh, fakeGame(1, 0), 1);
    missing.erase("token");
    json textScore = body(fresh, fakeGame(1, 0), 1);
    textScore["score"] = "1";
    json notBase64 = body(fresh, fakeGame(1, 0), 1);
    notBase64["recording"] = "NBLR!!";
    struct Case {
        const char* what;
        std::string body;
        int status;
        const char* code;
    };
    // Cases whose fault is not the token share fresh, which works because none of them stores.
    // fakeGame(1, 0) lasts 0 ms, so age is no obstacle. The NUL name is built with its length, 3,
    // since a plain literal would end at A.
    const Case cases[] = {
        {"not JSON", "{\"name\":", 400, "malformed-request"},
        {"a JSON array", "[1,2]", 400, "malformed-request"},
        {"a field missing", missing.dump(), 400, "malformed-request"},
        {"a score as text", textScore.dump(), 400, "malformed-request"},
        {"player 3", body(fresh, fakeGame(1, 0), 1, "ACE", 3).dump(), 400, "malformed-request"},
        {"player 2 of a one-player game", body(fresh, fakeGame(1, 0), 1, "ACE", 2).dump(), 400,
         "malformed-request"},
        {"a recording not in base64", notBase64.dump(), 400, "malformed-request"},
        {"a truncated recording", body(fresh, fakeRecording("error=truncated"), 1).dump(), 422,
         "bad-recording"},
        {"a malformed recording", body(fresh, fakeRecording("error=malformed"), 1).dump(), 422,
         "bad-recording"},
        {"ticks that run backwards", body(fresh, fakeRecording("error=ticks-backwards"), 1).dump(),
         422, "bad-recording"},
        {"a game without its end", body(fresh, fakeRecording("error=no-end"), 1).dump(), 422,
         "bad-recording"},
        {"another game's recording", body(fresh, fakeRecording("error=not-this-game"), 1).dump(),
         422, "bad-recording"},
        {"a recording over 1 MiB", body(fresh, oversized, 1).dump(), 413, "too-large"},
        {"one the verifier finds too large",
         body(fresh, fakeRecording("error=too-large"), 1).dump(), 413, "too-large"},
        {"a newer version's recording",
         body(fresh, fakeRecording("error=future-version"), 1).dump(), 422, "future-version"},
        {"a forged score", body(fresh, fakeGame(500, 1000), 5000).dump(), 422, "score-mismatch"},
        {"a forged token", body(forged, fakeGame(1, 0), 1).dump(), 401, "bad-token"},
        {"a made-up token", body("a.b", fakeGame(1, 0), 1).dump(), 401, "bad-token"},
        {"an expired token", body(expired, fakeGame(1, 0), 1).dump(), 401, "bad-token"},
        // Its clock ran faster than the server's: 20 s of play in the 10 s since its start.
        {"a token too young", body(fresh, fakeGame(1, 20000), 1).dump(), 425, "token-too-young"},
        {"an empty name", body(fresh, fakeGame(1, 0), 1, "").dump(), 422, "bad-name"},
        {"twelve letters", body(fresh, fakeGame(1, 0), 1, "ABCDEFGHIJKL").dump(), 422, "bad-name"},
        {"a hash", body(fresh, fakeGame(1, 0), 1, "A#1").dump(), 422, "bad-name"},
        {"an accented letter", body(fresh, fakeGame(1, 0), 1, "\xc3\xa9T\xc3\xa9").dump(), 422,
         "bad-name"},
        {"a NUL", body(fresh, fakeGame(1, 0), 1, std::string("A\0B", 3)).dump(), 422, "bad-name"},
        {"SQL in the name", body(fresh, fakeGame(1, 0), 1, "x');DROP TABLE scores;--").dump(), 422,
         "bad-name"},
        {"SQL in the token", body("' OR '1'='1", fakeGame(1, 0), 1).dump(), 401, "bad-token"},
        {"a crashing verifier", body(fresh, fakeRecording("crash"), 1).dump(), 503,
         "verifier-failed"},
    };
    for (const Case& c : cases) {
        Answer answer = send(c.body, "192.0.2." + std::to_string(&c - cases));
        EXPECT_EQ(answer.status, c.status) << c.what << ": " << answer.body;
        EXPECT_EQ(code(answer), c.code) << c.what;
        EXPECT_EQ(store->count(), 0) << c.what;
    }
}

TEST_F(Submission, ATokenIsUsedOnceAndSqlInANameIsStoredAsText) {
    std::string token = startToken();
    now += 1000;
    // Letters and spaces only, as the game types them: kept verbatim, the table intact.
    Answer first = send(body(token, fakeGame(42, 0), 42, "DROP TABLE").dump());
    ASSERT_EQ(first.status, 201) << first.body;
    Answer again = send(body(token, fakeGame(42, 0), 42, "DROP TABLE").dump());
    EXPECT_EQ(again.status, 409);
    EXPECT_EQ(code(again), "token-reused");
    EXPECT_EQ(store->count(), 1);
    EXPECT_EQ(store->top(10).at(0).name, "DROP TABLE");
}

TEST_F(Submission, OtherOriginsAreRefusedAndThePagesOwnIsAnswered) {
    std::string token = startToken();
    now += 1000;
    // Only the origin is wrong here; the same token is stored further down, so this refusal must
    // not use it up.
    Answer foreign =
        send(body(token, fakeGame(1, 0), 1).dump(), "127.0.0.1", "https://evil.example");
    EXPECT_EQ(foreign.status, 403);
    EXPECT_EQ(code(foreign), "origin-refused");
    EXPECT_EQ(store->count(), 0);
    Answer preflight =
        table->handle(Request{"OPTIONS", "/api/scores", {}, "", "127.0.0.1", kPage, ""});
    EXPECT_EQ(preflight.status, 204);
    Answer own = send(body(token, fakeGame(1, 0), 1).dump(), "127.0.0.1", kPage);
    EXPECT_EQ(own.status, 201) << own.body;
    // A browser hides the answer from the page unless this header allows its origin, so name and
    // value are both looked for.
    auto header =
        std::find(own.headers.begin(), own.headers.end(),
                  std::make_pair(std::string("Access-Control-Allow-Origin"), std::string(kPage)));
    EXPECT_NE(header, own.headers.end());
}

TEST_F(Submission, AFloodFromOneAddressIsHeldBackWhateverItsHeaderSays) {
    // The token is bad on purpose: "bad-token" shows that a sending got past the limit to the
    // token check, "rate-limited" that it did not.
    std::string bad = body("a.b", fakeGame(1, 0), 1).dump();
    // Three at once, then one every ten seconds; a made-up X-Forwarded-For changes nothing.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(code(send(bad, "198.51.100.1", "", "203.0.113." + std::to_string(i))),
                  "bad-token");
    }
    // The fourth in the same instant finds the three used up; this peer is not in trustedProxies,
    // so its new header value does not help.
    Answer held = send(bad, "198.51.100.1", "", "203.0.113.99");
    EXPECT_EQ(held.status, 429);
    EXPECT_EQ(code(held), "rate-limited");
    EXPECT_EQ(code(send(bad, "198.51.100.2")), "bad-token") << "another address is not held back";
    // Behind the trusted proxy, each client the proxy names has a bucket of its own.
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(code(send(bad, "10.0.0.1", "", "203.0.113." + std::to_string(i))), "bad-token");
    }
    now += 10000;
    EXPECT_EQ(code(send(bad, "198.51.100.1")), "bad-token");
    EXPECT_EQ(store->count(), 0);
}

TEST_F(Submission, ReadsCheckTheirNumbers) {
    struct Case {
        const char* path;
        std::map<std::string, std::string> query;
        int status;
    };
    // n runs from 1 to 100 and may be left out; 0 and 101 are the first values outside. Around
    // needs a score, which may be negative, but 99999999999 is beyond the 32 bits of a stored one.
    const Case cases[] = {
        {"/api/top", {}, 200},
        {"/api/top", {{"n", "100"}}, 200},
        {"/api/top", {{"n", "0"}}, 400},
        {"/api/top", {{"n", "101"}}, 400},
        {"/api/top", {{"n", "1 OR 1=1"}}, 400},
        {"/api/around", {{"score", "500"}, {"n", "3"}}, 200},
        {"/api/around", {{"score", "-5"}}, 200},
        {"/api/around", {{"score", "99999999999"}}, 400},
        {"/api/around", {{"score", "5; DELETE FROM scores"}}, 400},
        {"/api/around", {}, 400},
        {"/api/nothing", {}, 404},
    };
    for (const Case& c : cases) {
        Answer answer = table->handle(Request{"GET", c.path, c.query, "", "127.0.0.1", "", ""});
        EXPECT_EQ(answer.status, c.status) << c.path << " " << answer.body;
    }
    // A known path with the wrong method is 405, while the unknown path above is 404.
    EXPECT_EQ(table->handle(Request{"GET", "/api/scores", {}, "", "127.0.0.1", "", ""}).status,
              405);
}
