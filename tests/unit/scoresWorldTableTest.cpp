// The world table's words without a server: the strict JSON reader, every kind of answer, the
// names and lines drawn from them, the body sent, the waiting entries' text and the address check.
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "scores/jsonReader.h"
#include "scores/worldTable.h"
#include "system/worldAddress.h"

namespace {

TEST(JsonReader, ReadsTheWorldTablesShapesAndRefusesEverythingElse) {
    JsonValue json;
    ASSERT_TRUE(
        readJson(" {\"a\":[1,-2,true,null,\"x\\u00e9\\ud83d\\ude00\\n\"],\"b\":{}} ", &json));
    const JsonValue* a = json.member("a");
    ASSERT_NE(a, nullptr);
    ASSERT_EQ(a->items.size(), 5u);
    EXPECT_EQ(a->items[1].number, -2);
    EXPECT_TRUE(a->items[2].flag);
    EXPECT_EQ(a->items[4].text, "x\xc3\xa9\xf0\x9f\x98\x80\n");
    // The value is 1500, yet it does not count as whole: that goes by how the number is written,
    // not by what it comes to.
    EXPECT_TRUE(readJson("1.5e3", &json));
    EXPECT_FALSE(json.whole) << "a fraction is no whole number";
    // These 19 digits would still fit in 64 bits, but other 19-digit numbers would not, so the
    // digits are counted instead.
    EXPECT_TRUE(readJson("1234567890123456789", &json));
    EXPECT_FALSE(json.whole) << "past 18 digits a number is not trusted to fit";
    // Among these are a leading zero, a raw control byte inside a string, each half of a surrogate
    // pair alone, and a key given twice. The nested array is well formed and is refused for its
    // depth.
    const char* const bad[] = {
        "",
        "{",
        "{\"a\":1,}",
        "[1 2]",
        "{\"a\":1}{",
        "01",
        "-",
        "1.",
        "\"\\x\"",
        "\"\x01\"",
        "\"\\ud800\"",
        "\"\\udc00\"",
        "{\"a\":1,\"a\":2}",
        "tru",
        "nul",
        "{1:2}",
        "\"unended",
        "[[[[[[[[[1]]]]]]]]]",
    };
    for (const char* text : bad) {
        EXPECT_FALSE(readJson(text, &json)) << text;
        // The one json is reused, so a value left over from an earlier read would show here.
        EXPECT_EQ(json.kind, JsonValue::kNull) << "a refused text leaves nothing read: " << text;
    }
    // Well formed, but the two quotes bring it to two bytes past kMostJsonBytes.
    EXPECT_FALSE(readJson("\"" + std::string(kMostJsonBytes, 'a') + "\"", &json));
    EXPECT_EQ(jsonString("a\"b\\c\n<"), "\"a\\\"b\\\\c\\u000a\\u003c\"");
}

TEST(WorldAnswers, ATokenIsTakenOnlyWholeAndPlain) {
    TokenAnswer ok = readTokenAnswer(200, "{\"token\":\"abc.DEF-1\",\"serverTime\":1799999999999}");
    EXPECT_TRUE(ok.ok);
    EXPECT_EQ(ok.token, "abc.DEF-1");
    // Too large for 32 bits, so this also checks that the time is kept at full width.
    EXPECT_EQ(ok.serverTime, 1799999999999);
    struct Case {
        int status;
        // A std::string and not a pointer, because the body with the overlong token is built at
        // run time.
        std::string body;
    };
    // Each case spoils one thing: the status, a missing time, a character the token may not hold,
    // an empty or numeric token, a time that is not whole, a token one byte too long, or a body
    // that is not JSON.
    const Case refused[] = {
        {0, ""},
        {500, "{\"token\":\"a\",\"serverTime\":1}"},
        {200, "{\"token\":\"a\"}"},
        {200, "{\"token\":\"a b\",\"serverTime\":1}"},
        {200, "{\"token\":\"a\\\"b\",\"serverTime\":1}"},
        {200, "{\"token\":\"\",\"serverTime\":1}"},
        {200, "{\"token\":7,\"serverTime\":1}"},
        {200, "{\"token\":\"a\",\"serverTime\":1.5}"},
        {200, "{\"token\":\"" + std::string(kMostTokenBytes + 1, 'a') + "\",\"serverTime\":1}"},
        {200, "<html>no</html>"},
    };
    for (const Case& c : refused) {
        EXPECT_FALSE(readTokenAnswer(c.status, c.body).ok) << c.status << " " << c.body;
    }
}

TEST(WorldAnswers, EachAnswerToAScoreDecidesWhatBecomesOfTheEntry) {
    struct Case {
        int status;
        const char* body;
        WorldOutcome outcome;
        // Null where the wording is not checked, only the outcome.
        const char* line;
    };
    // The error word decides, not the status: 400 leads to Later, NewToken or Refused depending on
    // it. Status 0 stands for no answer at all and reads as offline, where 429 reads as busy.
    // Stored needs status 201, stored true, a score and a rank of at least 1.
    const Case cases[] = {
        {201, "{\"stored\":true,\"score\":1234,\"rank\":5,\"id\":42}", WorldOutcome::Stored,
         "World table: ACE is number 5 with 1234"},
        {0, "", WorldOutcome::Later, "World table offline: ACE's score waits to be sent"},
        {429, "{\"error\":\"rate-limited\",\"message\":\"slow\"}", WorldOutcome::Later,
         "World table busy: ACE's score waits to be sent"},
        {503, "{\"error\":\"verifier-failed\"}", WorldOutcome::Later, nullptr},
        {400, "{\"error\":\"token-too-young\"}", WorldOutcome::Later, nullptr},
        {400, "{\"error\":\"bad-token\"}", WorldOutcome::NewToken, nullptr},
        {409, "{\"error\":\"token-reused\"}", WorldOutcome::Refused,
         "World table refused ACE: it had this game already"},
        {400, "{\"error\":\"score-mismatch\",\"message\":\"<b>x</b>\"}", WorldOutcome::Refused,
         "World table refused ACE: its replay ended on another score"},
        {400, "{\"error\":\"bad-recording\"}", WorldOutcome::Refused, nullptr},
        {413, "{\"error\":\"too-large\"}", WorldOutcome::Refused, nullptr},
        {400, "{\"error\":\"bad-name\"}", WorldOutcome::Refused, nullptr},
        {403, "{\"error\":\"origin-refused\"}", WorldOutcome::Refused, nullptr},
        // Words the game does not know, or none: tried again, never taken for a refusal or a
        // score stored.
        {400, "{\"error\":\"Something\\nElse\"}", WorldOutcome::Later, nullptr},
        {400, "not json", WorldOutcome::Later, nullptr},
        {201, "{\"stored\":true}", WorldOutcome::Later, nullptr},
        {201, "{\"stored\":false,\"score\":1,\"rank\":1}", WorldOutcome::Later, nullptr},
        {201, "{\"stored\":true,\"score\":1,\"rank\":0}", WorldOutcome::Later, nullptr},
        {200, "{\"stored\":true,\"score\":1,\"rank\":1}", WorldOutcome::Later, nullptr},
        {302, "", WorldOutcome::Later, nullptr},
    };
    for (const Case& c : cases) {
        ScoreAnswer answer = readScoreAnswer(c.status, c.body);
        EXPECT_EQ(answer.outcome, c.outcome) << c.status << " " << c.body;
        if (c.line != nullptr) {
            EXPECT_EQ(worldAnswerLine(answer, "ACE"), c.line) << c.body;
        }
    }
}

TEST(WorldAnswers, RowsAreReadWholeAndTheirNamesDrawnAsTheGameWouldTypeThem) {
    std::vector<WorldRow> rows;
    ASSERT_TRUE(
        readRowsAnswer(200,
                       "{\"rows\":[{\"rank\":1,\"name\":\"ACE\",\"score\":532,\"at\":\"x\"},"
                       "{\"rank\":2,\"name\":\"%s\\u0000<img>\\u00e9TOOLONGNAME\",\"score\":-3}]}",
                       &rows));
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].name, "ACE");
    EXPECT_EQ(rows[1].name, "?s??img??TO") << "other characters as ?, at most 11";
    EXPECT_EQ(rows[1].score, -3);
    EXPECT_EQ(worldNameShown(""), "?");
    // One unfit row is enough to refuse the whole answer. The score 99999999999 is a proper whole
    // number but does not fit in 32 bits.
    const char* const bad[] = {
        "{\"rows\":{}}",
        "{\"rows\":[{\"rank\":1,\"name\":\"A\"}]}",
        "{\"rows\":[{\"rank\":1,\"name\":5,\"score\":1}]}",
        "{\"rows\":[{\"rank\":1,\"name\":\"A\",\"score\":99999999999}]}",
        "{\"rows\":[1]}",
        "[]",
    };
    for (const char* body : bad) {
        // Starts with a row in place, so finding rows empty afterwards proves that the refusal
        // cleared it.
        rows.assign(1, WorldRow{});
        EXPECT_FALSE(readRowsAnswer(200, body, &rows)) << body;
        EXPECT_TRUE(rows.empty()) << body;
    }
    // The body is a valid empty list, so the status alone must refuse it.
    EXPECT_FALSE(readRowsAnswer(500, "{\"rows\":[]}", &rows));
}

TEST(WorldEntries, TheBodySentAndTheWaitingTextKeepEveryByte) {
    // The lengths cover each kind of padding: one byte over a group of three gives ==, two give =,
    // and a full group none.
    EXPECT_EQ(base64(""), "");
    EXPECT_EQ(base64("f"), "Zg==");
    EXPECT_EQ(base64("fo"), "Zm8=");
    EXPECT_EQ(base64("foo"), "Zm9v");
    // Eight bytes with a zero in the middle and two above 0x7f: the length must be given, and
    // nothing may treat the recording as text.
    std::string recording("NBLR\0\x01\xff\x80", 8);
    WorldEntry entry{"MY NAME", 2, 1234, 45210, "tok.en", recording};
    // The duration, 45210, is not in the body; it is kept in the waiting text alone, where the
    // read below finds it again.
    EXPECT_EQ(scoreRequestBody(entry),
              "{\"name\":\"MY NAME\",\"player\":2,\"token\":\"tok.en\",\"score\":1234,"
              "\"recording\":\"TkJMUgAB/4A=\"}");
    // An entry may wait without a token, as one made offline does. An empty field must therefore
    // survive the round trip and not shift the fields after it.
    WorldEntry noToken{"B", 1, -5, 0, "", "x"};
    std::vector<WorldEntry> read = readWaiting(waitingText({entry, noToken}));
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[0].name, entry.name);
    EXPECT_EQ(read[0].player, 2);
    EXPECT_EQ(read[0].score, 1234);
    EXPECT_EQ(read[0].durationMs, 45210u);
    EXPECT_EQ(read[0].token, "tok.en");
    EXPECT_EQ(read[0].recording, recording);
    EXPECT_EQ(read[1].token, "");
    EXPECT_EQ(read[1].score, -5);
}

TEST(WorldEntries, ADamagedWaitingFileKeepsOnlyItsWholeEntriesAndNeverTooMany) {
    // The fields are the version, name, player, score, duration, token and base64 recording, with
    // tabs between. "rec" encodes as cmVj, so most lines below are this one with a single field
    // spoilt.
    std::string good = waitingText({WorldEntry{"ACE", 1, 10, 100, "t", "rec"}});
    const char* const bad[] = {
        "2\tACE\t1\t10\t100\tt\tcmVj\n", // another version
        "1\tA<B\t1\t10\t100\tt\tcmVj\n", // a name the game does not take
        "1\tACE\t3\t10\t100\tt\tcmVj\n", // a third player
        "1\tACE\t1\t1x\t100\tt\tcmVj\n", // a score that is no number
        "1\tACE\t1\t10\t100\tt\tcmV\n",  // base64 cut short
        "1\tACE\t1\t10\t100\tt\t\n",     // no recording
        "1\tACE\t1\t10\t100\tt\tcmVj\textra\n",
        "1\tACE\t1\t10\t100\ta b\tcmVj\n", // a token with a space
        "garbage\n",
    };
    std::string text = good;
    for (const char* line : bad) {
        text += line;
    }
    // A good entry stands at each end: a reader that stopped at the first bad line would return 1,
    // and one that gave up on the whole text 0.
    text += good;
    EXPECT_EQ(readWaiting(text).size(), 2u);
    std::string many;
    // The same entry over and over: equal entries are not merged, so the limit alone brings the
    // count down to kMostWaitingEntries.
    for (std::size_t i = 0; i < kMostWaitingEntries + 5; ++i) {
        many += good;
    }
    EXPECT_EQ(readWaiting(many).size(), kMostWaitingEntries);
}

TEST(WorldAddress, OnlyPlainHttpAndHttpsAddressesAreTaken) {
    const char* const good[] = {
        "https://scores.example.org", "http://127.0.0.1:8787", "https://example.org/nubelora/",
        "http://[::1]:8787",          "http://localhost",
    };
    for (const char* address : good) {
        // The function returns the problem as text, so an empty answer means the address is
        // accepted.
        EXPECT_EQ(worldAddressProblem(address), "") << address;
    }
    // The scheme must be in lower case. A user and password, a query, a fragment, a port above
    // 65535 or left blank, and spaces, quotes or line ends are each refused.
    const char* const bad[] = {
        "",
        "ftp://example.org",
        "file:///etc/passwd",
        "HTTP://example.org",
        "https://",
        "https://user:pw@example.org",
        "https://example.org?x=1",
        "https://example.org/#frag",
        "https://exa mple.org",
        "https://example.org:99999",
        "https://example.org:",
        "https://example.org/a\"b",
        "https://example.org/\n",
        "gopher://example.org",
    };
    for (const char* address : bad) {
        EXPECT_NE(worldAddressProblem(address), "") << address;
    }
    // Plain letters throughout, so it is the length that is refused.
    EXPECT_NE(worldAddressProblem("https://" + std::string(300, 'a')), "");
    // Every slash at the end goes, not just the last one, so a path such as /api/top can be added
    // without doubling it.
    EXPECT_EQ(withoutTrailingSlash("http://a//"), "http://a");
}

} // namespace
