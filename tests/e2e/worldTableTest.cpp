// The desktop game with --world-table against the real world table server on loopback: a game's
// score sent after its name entry and shown in the World view, and a game played while the
// server was down, kept, and sent by the next run once the server is back.
#include <arpa/inet.h>
#include <chrono>
#include <csignal>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "gameSteps.h"
#include "screenShots.h"
#include "testSupport.h"
#include "xSession.h"

using namespace e2e;
using testing_support::ScratchGameDir;
using testing_support::XGame;
using testing_support::XPlayer;

namespace {

#ifdef NUBELORA_WORLD_TABLE_SERVER

// Runs the game and a server as separate processes and compares what the two hold for one score.
// The fixture settles port and address before either starts, so the game can be pointed at a
// server that is not up yet. playAndEnter returns the score from the game's own table file, and
// the tests look for it in the JSON the server answers. The scratch directory is shared by the
// server and by successive runs of the game, which is how a kept score reaches the second run.
// Sending happens in the background of the game, so the tests poll with a deadline.
constexpr int kServerReadyMs = 20000;
constexpr int kSentTimeoutMs = 60000;

int freePort() {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    // The braces leave sin_port at 0, which asks the kernel to pick an unused port; getsockname
    // then tells which one it was.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    bind(fd, reinterpret_cast<sockaddr*>(&address), length);
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    close(fd);
    return ntohs(address.sin_port);
}

// nubelora-world-table on an SQLite file of the scratch directory, replaying with the game's own
// verifier.
class WorldTableServer {
  public:
    // The parent returns right after the fork, with the server perhaps not listening yet, so call
    // ready() before relying on it.
    WorldTableServer(const std::string& dir, int port) : port_(port) {
        server_ = fork();
        if (server_ == 0) {
            std::string db = "sqlite:" + dir + "/world.db";
            std::string listen = "127.0.0.1:" + std::to_string(port);
            // Both streams append to one file, so neither overwrites the other's lines, and the
            // server inherits them through execl.
            freopen((dir + "/server.log").c_str(), "a", stderr);
            freopen((dir + "/server.log").c_str(), "a", stdout);
            execl(NUBELORA_WORLD_TABLE_SERVER, "nubelora-world-table", "--db", db.c_str(),
                  "--listen", listen.c_str(), "--verifier", NUBELORA_VERIFY, "--data",
                  NUBELORA_DATA_DIR, static_cast<char*>(nullptr));
            // Reached only when execl failed. _exit ends the child without running the exit
            // handlers or flushing the buffers it copied from the test process.
            _exit(127);
        }
    }
    // Waiting after the signal means the server has ended before the fixture's directory, where
    // its database lies, is destroyed.
    ~WorldTableServer() {
        kill(server_, SIGTERM);
        waitpid(server_, nullptr, 0);
    }
    bool ready() {
        auto deadline =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(kServerReadyMs);
        while (std::chrono::steady_clock::now() < deadline) {
            // Any HTTP reply counts, whatever its status; only a failed request leads to another
            // try, up to 20 seconds in all.
            if (httplib::Client("127.0.0.1", port_).Get("/api/top?n=1")) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    }
    // The world table's top rows as the server answers them.
    std::string top() {
        auto reply = httplib::Client("127.0.0.1", port_).Get("/api/top?n=10");
        // No reply gives an empty text, in which no row is found, so waitForRow simply tries
        // again.
        return reply ? reply->body : "";
    }
    // Looks for a piece of the raw JSON, so the text given must match the server's quoting and
    // spacing exactly.
    bool waitForRow(const std::string& row, int timeoutMs) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (std::chrono::steady_clock::now() < deadline) {
            if (top().find(row) != std::string::npos) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(250));
        }
        return false;
    }

  private:
    pid_t server_ = -1;
    int port_;
};

class WorldTableOnePlayerGame : public ::testing::Test {
  protected:
    ScratchGameDir dir;
    GameLook look;
    int port = freePort();
    // Members are initialised in the order they are declared, so port has to stay above address.
    std::string address = "http://127.0.0.1:" + std::to_string(port);

    XPlayer player() {
        XPlayer me;
        me.errorFile = dir.root + "/game.log";
        return me;
    }
    std::vector<std::string> withWorldTable() { return {"--world-table", address}; }
    // A game played to its end and a name entered: the score the table saved.
    int playAndEnter(XGame& game, const std::string& name) {
        // The fatal ASSERT macros work only in functions returning void, so failures are recorded
        // here and -1 is returned; callers must check for it. A score of 0 is a valid result.
        EXPECT_TRUE(reachMenu(game, look, ""));
        EXPECT_TRUE(chooseMode(game, look, kOnePlayerArea, ""));
        Pilot pilot(game, "Up", "Down", "Right");
        Picture over =
            game.waitForScreen([&](SDL_Surface* s) { return isOnePlayerGameOver(look, s); },
                               kOnePlayerGameTimeoutMs, [&] { pilot.steer(); });
        pilot.letGo();
        // When the game did not end, enterName is not tried at all.
        if (over == nullptr || enterName(game, look, name, isOnePlayerGameOver, "") == nullptr) {
            ADD_FAILURE() << "no name entry";
            return -1;
        }
        game.key("Return");
        EXPECT_NE(game.waitForScreen([&](SDL_Surface* s) { return isHighScores(look, s); },
                                     kScreenTimeoutMs),
                  nullptr);
        for (const auto& row : readTable(dir)) {
            if (row.first == name) {
                return row.second;
            }
        }
        return -1;
    }
};

TEST_F(WorldTableOnePlayerGame, TheScoreEnteredLandsInTheWorldTableAndTheWorldViewShowsIt) {
    ASSERT_TRUE(look.loaded());
    WorldTableServer server(dir.root, port);
    ASSERT_TRUE(server.ready()) << dir.read("../server.log");
    // Declared after the server, so the game is destroyed first and has its server for as long as
    // it runs.
    XGame game(dir.root, {}, {}, player(), withWorldTable());
    ASSERT_TRUE(game.started());
    int score = playAndEnter(game, "Globe");
    ASSERT_GE(score, 0);
    const std::string row = "\"name\":\"Globe\",\"rank\":1,\"score\":" + std::to_string(score);
    EXPECT_TRUE(server.waitForRow("\"name\":\"Globe\"", kSentTimeoutMs)) << server.top();
    EXPECT_NE(server.top().find("\"score\":" + std::to_string(score)), std::string::npos)
        << "the world table's replay gave another score than the game: " << server.top();
    game.key("Right");
    Picture world = game.waitForScreen(
        [&](SDL_Surface* s) {
            return showsCentredText(look, s, "WORLD", 25) && showsText(look, s, "Globe", 70, 120);
        },
        kScreenTimeoutMs);
    game.keepLastShot("world-table.png");
    ASSERT_NE(world, nullptr) << "the World view did not show the world table's row";
    game.key("Left");
    EXPECT_NE(
        game.waitForScreen([&](SDL_Surface* s) { return isHighScores(look, s); }, kScreenTimeoutMs),
        nullptr)
        << "Left did not come back to this machine's table";
    game.key("Return");
    ASSERT_TRUE(reachMenu(game, look, ""));
    game.clickAt(kExitX, kExitY);
    EXPECT_EQ(game.waitExit(kExitTimeoutMs), 0);
}

TEST_F(WorldTableOnePlayerGame, AGamePlayedOfflineIsSentByALaterRunOnceTheServerIsBack) {
    ASSERT_TRUE(look.loaded());
    int score = -1;
    {
        // Nothing has been started on the port yet, so this run has no server to send to. The
        // block ends the run before the second one opens the same directory.
        XGame game(dir.root, {}, {}, player(), withWorldTable());
        ASSERT_TRUE(game.started());
        score = playAndEnter(game, "Later");
        ASSERT_GE(score, 0);
        game.keepLastShot("world-table-offline.png");
        game.key("Return");
        ASSERT_TRUE(reachMenu(game, look, ""));
        game.clickAt(kExitX, kExitY);
        EXPECT_EQ(game.waitExit(kExitTimeoutMs), 0);
    }
    EXPECT_NE(dir.read("world_waiting.txt").find("Later"), std::string::npos)
        << "the score was not kept to send later";
    // Takes the fixture's port again, the one already written into the address both runs are
    // given.
    WorldTableServer server(dir.root, port);
    ASSERT_TRUE(server.ready());
    XGame game(dir.root, {}, {}, player(), withWorldTable());
    ASSERT_TRUE(game.started());
    // The later run asks for a token, waits until it is as old as the game was long, and sends.
    EXPECT_TRUE(server.waitForRow("\"name\":\"Later\"", kOnePlayerGameTimeoutMs)) << server.top();
    EXPECT_NE(server.top().find("\"score\":" + std::to_string(score)), std::string::npos);
    // The row can show on the server before the game has handled the reply and rewritten its file,
    // so the file gets up to 10 seconds more.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (dir.read("world_waiting.txt") != "" && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    EXPECT_EQ(dir.read("world_waiting.txt"), "") << "sent, it no longer waits";
    game.clickAt(kExitX, kExitY);
    EXPECT_EQ(game.waitExit(kExitTimeoutMs), 0);
    // Read after the exit, when the game can write no more to its log.
    EXPECT_EQ(dir.read("game.log").find("nubelora:"), std::string::npos) << dir.read("game.log");
}

#endif

} // namespace
