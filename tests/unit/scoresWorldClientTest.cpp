// The world table's client over a real loopback connection to a small stand-in server: a game's
// token, a score sent after its name entry, the world table offline and the entry sent later,
// answers that make no sense, and the player's choice to send nothing.
#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <httplib.h>
#include <mutex>
#include <netinet/in.h>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "scores/settingsFile.h"
#include "scores/worldClient.h"
#include "system/restart.h"
#include "system/worldLink.h"
#include "testSupport.h"

using testing_support::ScratchGameDir;

namespace {

// Answers as the world table does; what each score request should get is the test's to set.
class StandInServer {
  public:
    // Handlers run on the server's threads while the test thread reads the same fields, so each
    // handler holds the lock for its whole answer. The constructor returns once the server is
    // running, so a built StandInServer can be asked at once.
    StandInServer() {
        server.Post("/api/start", [this](const httplib::Request&, httplib::Response& res) {
            std::lock_guard<std::mutex> hold(lock);
            // Tokens are numbered in the order they are asked for: the first request gets t1, the
            // second t2.
            res.set_content("{\"token\":\"t" + std::to_string(++tokens) +
                                "\",\"serverTime\":1799999999999}",
                            "application/json");
        });
        server.Post("/api/scores", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard<std::mutex> hold(lock);
            // Kept whatever the answer will be, so sent() counts refused and repeated sends too.
            bodies.push_back(req.body);
            res.status = scoreStatus;
            res.set_content(scoreBody, "application/json");
        });
        server.Get("/api/top", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard<std::mutex> hold(lock);
            askedTop = req.get_param_value("n");
            res.set_content("{\"rows\":[{\"rank\":1,\"name\":\"ACE\",\"score\":532,\"at\":\"x\"}]}",
                            "application/json");
        });
        // Binding comes before the thread starts: the system picks a free port, and it is known
        // before anything can ask for address().
        port = server.bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { server.listen_after_bind(); });
        // Stopped before it runs, the server would run on for ever.
        while (!server.is_running()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    // stop() makes listen_after_bind() return, which lets join() finish. A std::thread destroyed
    // while still joinable would end the whole program.
    ~StandInServer() {
        server.stop();
        thread.join();
    }
    std::string address() const { return "http://127.0.0.1:" + std::to_string(port); }
    std::vector<std::string> sent() {
        std::lock_guard<std::mutex> hold(lock);
        return bodies;
    }
    // Status and body change under one lock, so no request can be answered with the new status and
    // the old body.
    void answerScores(int status, const std::string& body) {
        std::lock_guard<std::mutex> hold(lock);
        scoreStatus = status;
        scoreBody = body;
    }
    std::string top() {
        std::lock_guard<std::mutex> hold(lock);
        return askedTop;
    }

  private:
    httplib::Server server;
    std::thread thread;
    int port = 0;
    std::mutex lock;
    int tokens = 0;
    std::vector<std::string> bodies;
    // The stock answer is fixed, not worked out from the request: a score of 99 is also told it
    // was stored as 1234 at rank 5.
    int scoreStatus = 201;
    std::string scoreBody = "{\"stored\":true,\"score\":1234,\"rank\":5,\"id\":42}";
    std::string askedTop;
};

// A port on loopback that nothing listens on: one the system gave out and took back.
int closedPort() {
    // The port is left zero, so bind() has the system choose one and getsockname() reads back
    // which. The socket never listens, and after close() a connection there is refused.
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    bind(fd, reinterpret_cast<sockaddr*>(&address), length);
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    close(fd);
    return ntohs(address.sin_port);
}

class WorldClientTest : public ::testing::Test {
  protected:
    // worldClient is a global shared by the tests, so it is restarted before each one. A failed
    // ASSERT here keeps the test's body from running.
    void SetUp() override {
        restart(worldClient);
        std::string why;
        ASSERT_TRUE(setWorldAddress(server.address(), &why)) << why;
    }
    void TearDown() override {
        closeWorldTable();
        restart(worldClient);
    }
    // Frames, the game's clock moving by one frame each, until what is awaited holds or the
    // network has had its time (real time: the answers come over a real connection).
    template <typename Until> bool stepUntil(Until until, int players = 0) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        // The condition is tested before a frame is stepped: if it holds already, neither the
        // clock nor the client moves.
        while (!until()) {
            if (std::chrono::steady_clock::now() > deadline) {
                return false;
            }
            // Each turn adds 33 ms of game time for about 2 ms of real sleep, so the game's clock
            // runs well ahead of the real one. Tests that depend on a token's age or a retry's
            // wait must count these frames too.
            now += 33;
            stepWorldTable(now, players);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }
    std::string waitingFile() { return dir.read(kWaitingName); }
    ScratchGameDir dir;
    // Declared after dir, which it refers to. Members go in reverse order: the server stops first,
    // then the folder is left, then dir itself goes.
    ScratchGameDir::Enter entered{dir};
    StandInServer server;
    Uint32 now = 1000;
};

TEST_F(WorldClientTest, AGamesTokenCarriesItsScoreToTheWorldTable) {
    // Stepping with one player is what makes the client ask for a token; player 1's is at index 0.
    ASSERT_TRUE(stepUntil([&] { return !worldClient.gameTokens[0].empty(); }, 1));
    // The length is given because the recording holds a zero byte: built from the bare literal it
    // would end at "NB". All five bytes are in the expected base64, TkIATFI=.
    sendToWorldTable("ACE", 1, 1234, std::string("NB\0LR", 5), now);
    // No frame has been stepped since the send, so the file must have been written by
    // sendToWorldTable itself.
    EXPECT_NE(waitingFile(), "") << "kept before it is sent";
    ASSERT_TRUE(stepUntil([&] { return worldClient.waiting.empty(); }, 1));
    ASSERT_EQ(server.sent().size(), 1u);
    EXPECT_EQ(server.sent()[0], "{\"name\":\"ACE\",\"player\":1,\"token\":\"t1\",\"score\":1234,"
                                "\"recording\":\"TkIATFI=\"}");
    EXPECT_EQ(worldLine(now), "World table: ACE is number 5 with 1234");
    EXPECT_EQ(waitingFile(), "");
    // The time is an argument, so the line's end can be checked by asking about a later moment,
    // without stepping there.
    EXPECT_EQ(worldLine(now + kLineShownMs + 1), "") << "the line goes after its time";

    askWorldRows();
    // Waits for any end of the asking, so a failed request shows up in the next check at once
    // instead of after the 20 seconds.
    ASSERT_TRUE(stepUntil([&] { return worldClient.view.state != WorldRows::kAsking; }));
    ASSERT_EQ(worldClient.view.state, WorldRows::kShown);
    EXPECT_EQ(server.top(), std::to_string(kWorldRowsShown));
    EXPECT_EQ(worldClient.view.rows.at(0).name, "ACE");
}

TEST_F(WorldClientTest, EachPlayerOfATwoPlayerGameSendsWithATokenOfItsOwn) {
    ASSERT_TRUE(stepUntil(
        [&] { return !worldClient.gameTokens[0].empty() && !worldClient.gameTokens[1].empty(); },
        2));
    // Taken from the client, not assumed to be t2: the server numbers tokens by arrival, and the
    // two requests may arrive in either order.
    const std::string second = worldClient.gameTokens[1];
    // Player 2 is entered first on purpose: the bodies must arrive in the order of entry, not of
    // player number.
    sendToWorldTable("TWO", 2, 99, "rec", now);
    sendToWorldTable("ONE", 1, 88, "rec", now);
    ASSERT_TRUE(stepUntil([&] { return worldClient.waiting.empty(); }, 2));
    ASSERT_EQ(server.sent().size(), 2u);
    EXPECT_NE(server.sent()[0].find("\"player\":2,\"token\":\"" + second + "\""), std::string::npos)
        << server.sent()[0];
    EXPECT_NE(server.sent()[1].find("\"player\":1"), std::string::npos) << server.sent()[1];
    EXPECT_EQ(server.sent()[1].find(second), std::string::npos) << "a token is good for one score";
}

TEST_F(WorldClientTest, OfflineTheEntryWaitsAndGoesWhenItsTokenIsOldEnough) {
    std::string why;
    ASSERT_TRUE(setWorldAddress("http://127.0.0.1:" + std::to_string(closedPort()), &why));
    stepWorldTable(now, 1); // the game starts, and its token is asked for in vain
    // The game's length is counted from its first step to the name entry: 1000 to 61000 here,
    // which gives the 60000 expected in durationMs below.
    now += 60000;           // a minute's game
    sendToWorldTable("BOB", 1, 700, "rec", now);
    ASSERT_TRUE(stepUntil([&] { return !worldLine(now).empty(); }, 1));
    EXPECT_EQ(worldLine(now), "World table offline: BOB's score waits to be sent");
    ASSERT_EQ(worldClient.waiting.size(), 1u);
    EXPECT_NE(waitingFile().find("BOB"), std::string::npos);

    // A later run: the file is read again, and the world table is back.
    closeWorldTable();
    // The restart empties the client's memory, so the entry found after it can have come only from
    // the waiting file.
    restart(worldClient);
    ASSERT_TRUE(setWorldAddress(server.address(), &why));
    // Stepped with no players, so the token awaited is one asked for the waiting entry and not for
    // a new game.
    ASSERT_TRUE(stepUntil([&] {
        return !worldClient.waiting.empty() && !worldClient.waiting[0].entry.token.empty();
    }));
    EXPECT_EQ(worldClient.waiting[0].entry.durationMs, 60000u);
    now += 30000; // half the game's length: its fresh token is still too young to send with
    stepWorldTable(now, 0);
    stepWorldTable(now + 33, 0);
    // -1 means no score request is under way, which catches a send that has started but not yet
    // reached the server.
    EXPECT_EQ(worldClient.scoreRequest, -1) << "sent with a token younger than the game";
    EXPECT_TRUE(server.sent().empty());
    // With the 30000 above, the clock has moved by at least 60000 + kTokenMarginMs since the token
    // came: the game's length and the margin.
    now += 30000 + kTokenMarginMs;
    ASSERT_TRUE(stepUntil([&] { return worldClient.waiting.empty(); }));
    ASSERT_EQ(server.sent().size(), 1u);
    EXPECT_NE(server.sent()[0].find("\"name\":\"BOB\""), std::string::npos);
    EXPECT_EQ(waitingFile(), "");
}

TEST_F(WorldClientTest, AnAnswerThatMakesNoSenseIsNeverTakenForAScoreStoredNorLosesIt) {
    ASSERT_TRUE(stepUntil([&] { return !worldClient.gameTokens[0].empty(); }, 1));
    // The status says stored but the JSON is cut short, so the status alone must not settle it.
    server.answerScores(201, "{\"stored\":tru");
    sendToWorldTable("CAT", 1, 50, "rec", now);
    // Both halves are needed: the server notes the body before its answer gets back, so the count
    // alone could be true while the client still waits.
    ASSERT_TRUE(stepUntil([&] { return server.sent().size() == 1 && !worldLine(now).empty(); }));
    EXPECT_EQ(worldClient.waiting.size(), 1u) << "kept: the world table may not have it";
    EXPECT_EQ(worldLine(now), "World table busy: CAT's score waits to be sent");
    // Sent again after its wait, the token once used tells: it was stored, not twice.
    server.answerScores(409, "{\"error\":\"token-reused\",\"message\":\"used\"}");
    // Jumps over the wait before the second try, which would otherwise have to pass in 33 ms
    // frames.
    now += kFirstRetryMs;
    ASSERT_TRUE(stepUntil([&] { return worldClient.waiting.empty(); }));
    EXPECT_EQ(server.sent().size(), 2u);
    EXPECT_EQ(worldLine(now), "World table refused CAT: it had this game already");
}

TEST_F(WorldClientTest, APlayerWhoSaidNoSendsNothingAndTheChoiceIsKept) {
    // The choice reaches settings.txt through these four functions, so they are handed over before
    // it is made.
    keepMoreSettings(MoreSettings{startReadingWorldChoice, readWorldChoiceLine, keepWorldChoice,
                                  worldChoiceText});
    setWorldSending(false);
    EXPECT_NE(dir.read("settings.txt").find("worldTable=0\n"), std::string::npos);
    restart(worldClient);
    loadSettings();
    EXPECT_TRUE(worldClient.optedOut) << "the next run remembers it";
    // The functions are taken out again so that they do not stay registered for later tests.
    keepMoreSettings(MoreSettings{nullptr, nullptr, nullptr, nullptr});
    stepWorldTable(now, 1);
    sendToWorldTable("DOG", 1, 50, "rec", now);
    // There is no event to await when nothing should happen, so a fixed 20 frames, 660 ms of game
    // time, give a request the chance to show.
    for (int i = 0; i < 20; ++i) {
        stepWorldTable(now += 33, 1);
    }
    EXPECT_TRUE(server.sent().empty());
    EXPECT_TRUE(worldClient.waiting.empty());
    EXPECT_EQ(worldClient.tokenRequests[0], -1) << "no token asked for either";
    // A choice is read in three steps: start, lines, keep. The unreadable "yes" is refused without
    // undoing the "1" before it, so sending is on again after the keep.
    startReadingWorldChoice();
    EXPECT_TRUE(readWorldChoiceLine("worldTable", "1"));
    EXPECT_FALSE(readWorldChoiceLine("worldTable", "yes"));
    keepWorldChoice();
    EXPECT_TRUE(worldTableInUse());
}

TEST_F(WorldClientTest, AGameWithoutARecordingIsNotSent) {
    // No frame is stepped: the empty recording is turned away, and the line set, within this call.
    sendToWorldTable("EEL", 1, 50, "", now);
    EXPECT_TRUE(worldClient.waiting.empty());
    EXPECT_EQ(worldLine(now), "No recording of this game to prove it: its score stays here");
}

} // namespace
