// The real server on each store: 200 games sent at once, nothing lost or doubled; a server killed
// mid-load loses nothing it answered as stored; HTTP's own refusals in the API's words.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <set>
#include <thread>

#include "base64.h"
#include "serverTestSupport.h"
#include "store.h"

namespace {

using nlohmann::json;

// Runs the real server as a separate process, talks to it over HTTP on the loopback address, then
// opens the store directly to check what was kept. The load tests run once for each store: they
// collect one token a game, send the games from many threads through sendGame(), and read the
// shared Tally once the threads are joined. The tests after them use a throwaway SQLite file to
// check a real recording and the refusals made at the HTTP level.
constexpr int kGames = 200;
// Both the origin the servers are told to allow and the Origin header a permitted page sends.
constexpr char kPage[] = "https://nubelora.example";
// Loads far beyond the limits a public server keeps, from the one address the tests send from.
const std::vector<std::string> kUnlimited = {"--start-rate", "1000000", "--submit-rate", "1000000",
                                             "--read-rate",  "1000000", "--origin",      kPage};

// Gives each load test a folder, a store and a key. Every server started with options() shares all
// three, so a second server can honour tokens the first one issued.
class RealServer : public ::testing::TestWithParam<std::string> {
  protected:
    void SetUp() override {
        folder = scratchFolder("nubelora-server");
        if (GetParam() == "sqlite") {
            url = "sqlite:" + folder + "/world.db";
        } else {
            // The tests compare exact row counts, so rows left by an earlier test would make them
            // fail.
            clearPostgresTable();
            url = scratchPostgresUrl();
        }
        // One key for every server the test starts, as servers behind one balancer share one.
        int key = open((folder + "/key").c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
        // O_EXCL makes open() fail if a key file is already there; the write then fails too, and
        // the test stops here.
        ASSERT_EQ(write(key, std::string(32, 'k').data(), 32), 32);
        close(key);
    }
    void TearDown() override { removeFolder(folder); }
    std::vector<std::string> options() const {
        std::vector<std::string> all = {"--db", url, "--key-file", folder + "/key"};
        all.insert(all.end(), kUnlimited.begin(), kUnlimited.end());
        return all;
    }

    // Holds the key file and, for SQLite, the database; removed after each test.
    std::string folder;
    // Given to the server as --db and to openStore() by the test, so both look at the same rows.
    std::string url;
};

// Returns an empty string when there is no answer or the status is not 200; the failure is not
// reported here.
std::string tokenFrom(httplib::Client& client) {
    auto answer = client.Post("/api/start", "", "application/json");
    if (!answer || answer->status != 200) {
        return "";
    }
    return json::parse(answer->body)["token"].get<std::string>();
}

// Name and score both follow from the game's number: game 199 is "G199" with 1199 points. The
// recording is made with the same score as the one claimed.
std::string gameBody(const std::string& token, int game) {
    return json{{"name", "G" + std::to_string(game)},
                {"player", 1},
                {"token", token},
                {"score", 1000 + game},
                {"recording", encodeBase64(fakeGame(1000 + game, 0))}}
        .dump();
}

std::set<std::string> storedNames(const std::string& url) {
    std::set<std::string> names;
    // The limit is far above the 200 games sent, so no row is cut off. A set hides duplicates,
    // which is why the tests also compare count().
    for (const TableRow& row : openStore(url)->top(100000)) {
        names.insert(row.name);
    }
    return names;
}

// Each sender's answers: how many stored, refused as reused, or anything else.
struct Tally {
    // Guards the fields below while senders run; the tests read them without it only after joining
    // every thread.
    std::mutex lock;
    // A game stored twice under two ids would show here, though its name appears once in stored.
    std::set<int64_t> ids;
    std::set<std::string> stored;
    int reused = 0;
    // Any other status, or no answer at all.
    int other = 0;
};

// Every answer is expected unless the server is killed while the game is on its way.
void sendGame(int port, const std::string& token, int game, Tally& tally,
              bool mayBeCutOff = false) {
    // A client for each call, so threads share no connection.
    httplib::Client client("127.0.0.1", port);
    client.set_read_timeout(60, 0);
    auto answer = client.Post("/api/scores", gameBody(token, game), "application/json");
    // Taken only after the answer is in, so the requests overlap and just the counting is
    // serialised.
    std::lock_guard<std::mutex> hold(tally.lock);
    if (answer && answer->status == 201) {
        tally.ids.insert(json::parse(answer->body)["id"].get<int64_t>());
        tally.stored.insert("G" + std::to_string(game));
    } else if (answer && answer->status == 409) {
        ++tally.reused;
    } else {
        ++tally.other;
        // A cut-off game still counts in other; it just does not fail the test.
        if (!mayBeCutOff) {
            ADD_FAILURE() << "game " << game << ": "
                          << (answer ? std::to_string(answer->status) + " " + answer->body
                                     : "no answer: " + httplib::to_string(answer.error()));
        }
    }
}

} // namespace

TEST_P(RealServer, TwoHundredGamesAtOnceAreEachStoredOnce) {
    ServerProcess server(options());
    httplib::Client client("127.0.0.1", server.port());
    std::vector<std::string> tokens;
    for (int i = 0; i < kGames; ++i) {
        // Tokens are fetched one by one beforehand, so the threads send nothing but scores.
        tokens.push_back(tokenFrom(client));
    }
    Tally tally;
    std::vector<std::thread> senders;
    // Every game sent at once, and every tenth a second time beside it.
    for (int i = 0; i < kGames; ++i) {
        // std::thread copies its arguments, so the tally needs std::ref, and the default for
        // mayBeCutOff does not apply through a function pointer, so false is spelled out.
        senders.emplace_back(sendGame, server.port(), tokens[i], i, std::ref(tally), false);
        // Games 0, 10, ... 190 go out twice: 220 requests, of which 20 must be refused as reused,
        // whichever of each pair arrives first.
        if (i % 10 == 0) {
            senders.emplace_back(sendGame, server.port(), tokens[i], i, std::ref(tally), false);
        }
    }
    for (std::thread& sender : senders) {
        sender.join();
    }
    EXPECT_EQ(tally.stored.size(), std::size_t(kGames));
    EXPECT_EQ(tally.ids.size(), std::size_t(kGames));
    EXPECT_EQ(tally.reused, kGames / 10);
    EXPECT_EQ(tally.other, 0);
    EXPECT_EQ(openStore(url)->count(), kGames);
    auto top = client.Get("/api/top?n=3");
    ASSERT_TRUE(top);
    // Scores rise with the game's number, so the last game leads the table.
    EXPECT_EQ(json::parse(top->body)["rows"][0]["name"], "G199");
}

TEST_P(RealServer, AServerKilledMidLoadLosesNothingItAnsweredAsStored) {
    auto server = std::make_unique<ServerProcess>(options());
    int port = server->port();
    std::vector<std::string> tokens;
    {
        httplib::Client client("127.0.0.1", port);
        for (int i = 0; i < kGames; ++i) {
            tokens.push_back(tokenFrom(client));
        }
    }
    Tally tally;
    std::atomic<int> answered{0};
    std::vector<std::thread> senders;
    for (int i = 0; i < kGames; ++i) {
        // i is captured by value because the loop goes on changing it; the rest is captured by
        // reference and outlives the threads, which are joined below.
        senders.emplace_back([&, i] {
            sendGame(port, tokens[i], i, tally, true);
            // Counts finished calls whatever their outcome, so the wait below ends even if games
            // are refused.
            ++answered;
        });
    }
    // Killed once some answers are in and others are still on their way.
    while (answered < kGames / 4) {
        std::this_thread::yield();
    }
    // SIGKILL cannot be caught, so the server gets no chance to save anything late: a game
    // answered with 201 must already be in the store.
    server->stop(SIGKILL);
    for (std::thread& sender : senders) {
        sender.join();
    }
    std::set<std::string> kept = storedNames(url);
    // Without a single stored game the loop below would pass having checked nothing.
    EXPECT_GT(tally.stored.size(), 0u);
    for (const std::string& name : tally.stored) {
        EXPECT_EQ(kept.count(name), 1u) << name << " was lost";
    }
    // A second server on the same store takes the rest, and refuses what was stored already.
    ServerProcess again(options());
    Tally retry;
    for (int i = 0; i < kGames; ++i) {
        // Sent one after another with cut-offs not allowed, so any answer but 201 or 409 fails the
        // test.
        sendGame(again.port(), tokens[i], i, retry);
    }
    EXPECT_EQ(retry.other, 0);
    EXPECT_EQ(openStore(url)->count(), kGames);
    // A game stored before the kill whose answer was lost comes back as reused. If 60 were kept,
    // 140 are stored now and 60 refused, which makes 200.
    EXPECT_EQ(int(retry.stored.size()) + retry.reused, kGames);
}

// SetUp() compares the value with "sqlite"; anything else selects PostgreSQL.
INSTANTIATE_TEST_SUITE_P(BothStores, RealServer, ::testing::Values("sqlite", "postgresql"));

TEST(RealServerHttp, ARealGameSentTheMomentItsTokenCameIsRefusedAsTooYoung) {
    std::string folder = scratchFolder("nubelora-http");
    {
        // Unlike the load tests, this one names the verifier and its data folder, so an actual
        // recording is replayed.
        ServerProcess server({"--db", "sqlite:" + folder + "/world.db", "--verifier",
                              NUBELORA_VERIFIER, "--data", NUBELORA_DATA_DIR});
        httplib::Client client("127.0.0.1", server.port());
        std::ifstream file(std::string(NUBELORA_RECORDINGS) + "/one-player.nblr", std::ios::binary);
        std::vector<uint8_t> game{std::istreambuf_iterator<char>(file), {}};
        // The token is requested while the body is being built, so it is only moments old when the
        // game is sent.
        json body = {{"name", "ACE"},
                     {"player", 1},
                     {"token", tokenFrom(client)},
                     {"score", 4355},
                     {"recording", encodeBase64(game)}};
        auto answer = client.Post("/api/scores", body.dump(), "application/json");
        ASSERT_TRUE(answer);
        // Thirty seconds of play cannot have passed: the replay ran, its duration decided.
        EXPECT_EQ(answer->status, 425) << answer->body;
        EXPECT_EQ(json::parse(answer->body)["error"], "token-too-young");
    }
    // Opened once the server object is gone; the refused game must have left no row.
    EXPECT_EQ(openStore("sqlite:" + folder + "/world.db")->count(), 0);
    removeFolder(folder);
}

TEST(RealServerHttp, AnswersHttpsOwnRefusalsInJsonAndTellsBrowsersThePageIsAllowed) {
    std::string folder = scratchFolder("nubelora-http");
    {
        ServerProcess server({"--db", "sqlite:" + folder + "/world.db", "--origin", kPage});
        httplib::Client client("127.0.0.1", server.port());
        // 3 << 20 is 3,145,728 bytes. The body is not JSON either, so a 413 shows that its size is
        // judged before its content.
        auto huge = client.Post("/api/scores", std::string(3 << 20, 'x'), "application/json");
        ASSERT_TRUE(huge);
        EXPECT_EQ(huge->status, 413);
        EXPECT_EQ(json::parse(huge->body)["error"], "too-large");
        EXPECT_EQ(huge->get_header_value("Content-Type"), "application/json");
        auto unknown = client.Get("/nothing");
        ASSERT_TRUE(unknown);
        EXPECT_EQ(unknown->status, 404);
        EXPECT_EQ(json::parse(unknown->body)["error"], "not-found");
        httplib::Headers fromPage = {{"Origin", kPage}};
        auto top = client.Get("/api/top", fromPage);
        ASSERT_TRUE(top);
        EXPECT_EQ(top->status, 200);
        EXPECT_EQ(top->get_header_value("Access-Control-Allow-Origin"), kPage);
        auto foreign = client.Get("/api/top", httplib::Headers{{"Origin", "https://evil.example"}});
        ASSERT_TRUE(foreign);
        EXPECT_EQ(foreign->status, 403);
        // get_header_value() gives an empty string for an absent header, so this expects no
        // permission to be sent to another origin.
        EXPECT_EQ(foreign->get_header_value("Access-Control-Allow-Origin"), "");
        // stop() hands back a wait status, from which WEXITSTATUS takes the exit code.
        EXPECT_EQ(WEXITSTATUS(server.stop(SIGTERM)), 0) << "SIGTERM stops it in order";
    }
    removeFolder(folder);
}
