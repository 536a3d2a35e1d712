// nubelora-verify as a world table's server runs it: one recording on standard input, one JSON
// line out, exit status 0 for a game it played to its end and 2 for one it refused, and the door
// shut before it reads a byte.
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <regex>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "play/recording.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

struct Answer {
    std::string line;
    int status = -1;
};

// A sanitized build's leak check reads /proc as the verifier ends, which its shut door forbids:
// the verifier is a one-shot process, and its memory errors are still caught.
void withoutLeakCheck() {
    const char* asan = std::getenv("ASAN_OPTIONS");
    std::string options = std::string(asan != nullptr ? asan : "") + ":detect_leaks=0";
    setenv("ASAN_OPTIONS", options.c_str(), 1);
}

// Starts the verifier on the test's data; its input and output are the pipes given back.
pid_t startVerifier(int* input, int* output) {
    int in[2], out[2];
    if (pipe(in) != 0 || pipe(out) != 0) {
        return -1;
    }
    pid_t child = fork();
    if (child == 0) {
        withoutLeakCheck();
        dup2(in[0], STDIN_FILENO);
        dup2(out[1], STDOUT_FILENO);
        close(in[1]);
        close(out[0]);
        execl(NUBELORA_VERIFY, NUBELORA_VERIFY, "--data", NUBELORA_DATA_DIR,
              static_cast<char*>(nullptr));
        _exit(127);
    }
    close(in[0]);
    close(out[1]);
    *input = in[1];
    *output = out[0];
    return child;
}

std::string readToEnd(int fd) {
    std::string said;
    char buffer[4096];
    for (ssize_t got; (got = read(fd, buffer, sizeof buffer)) != 0;) {
        if (got < 0 && errno != EINTR) {
            break;
        }
        said.append(buffer, static_cast<std::size_t>(std::max<ssize_t>(got, 0)));
    }
    close(fd);
    return said;
}

Answer verify(const Bytes& recording) {
    std::signal(SIGPIPE, SIG_IGN); // a verifier that stops reading early is no failure of ours
    int input = -1, output = -1;
    Answer answer;
    pid_t child = startVerifier(&input, &output);
    if (child < 0) {
        return answer;
    }
    std::thread feed([&] {
        std::size_t sent = 0;
        while (sent < recording.size()) {
            ssize_t put = write(input, recording.data() + sent, recording.size() - sent);
            if (put <= 0 && errno != EINTR) {
                break;
            }
            sent += static_cast<std::size_t>(std::max<ssize_t>(put, 0));
        }
        close(input);
    });
    answer.line = readToEnd(output);
    feed.join();
    int status = 0;
    waitpid(child, &status, 0);
    answer.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return answer;
}

Bytes keptGame(const std::string& name) {
    std::ifstream in(std::string(NUBELORA_SOURCE_DIR) + "/tests/replay/recordings/" + name,
                     std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The kept game, changed as asked and written again.
template <typename Change> Bytes changed(const std::string& name, Change change) {
    Bytes bytes = keptGame(name);
    ReadResult read = readRecording(bytes.data(), bytes.size());
    change(read.recording);
    return writeRecording(read.recording);
}

TEST(Verify, AGameTheRealGameRecordedPlaysToItsScoresInOneLine) {
    Answer one = verify(keptGame("one-player.nblr"));
    EXPECT_EQ(one.status, 0);
    EXPECT_EQ(one.line, "{\"ok\":true,\"version\":1,\"gameVersion\":\"1.0.0\",\"players\":1,"
                        "\"scores\":[4355],\"durationMs\":30506,\"passes\":922}\n");
    Answer two = verify(keptGame("two-player.nblr"));
    EXPECT_EQ(two.status, 0);
    EXPECT_NE(two.line.find("\"players\":2,\"scores\":[1824,3087],"), std::string::npos)
        << two.line;
}

struct Refusal {
    const char* error;
    Bytes recording;
};

TEST(Verify, EachRefusalHasItsNameAMessageAndExitStatusTwo) {
    const Bytes game = keptGame("one-player.nblr");
    ASSERT_FALSE(game.empty());
    Bytes future = game;
    future[4] = kRecordingVersion + 1;
    Bytes afterTheEnd = game;
    afterTheEnd.push_back(0);
    const Refusal refusals[] = {
        {"truncated", {}},
        {"truncated", Bytes(game.begin(), game.begin() + game.size() / 2)},
        {"malformed", afterTheEnd},
        {"too-large", Bytes(kMostRecordingBytes + 1, 'N')},
        {"future-version", future},
        {"not-this-game", Bytes{'G', 'I', 'F', '8', '9', 'a'}},
        {"not-this-game",
         changed("one-player.nblr", [](Recording& r) { r.header.gameVersion = "0.9.0"; })},
        {"ticks-backwards",
         changed("one-player.nblr", [](Recording& r) { r.passes[100].ticks -= 100; })},
        {"no-end",
         changed("one-player.nblr", [](Recording& r) { r.passes.resize(r.passes.size() - 30); })},
        // Every step of 99 ms: three times the score an honest game's obstacles would allow.
        {"clock-too-fast", changed("one-player.nblr",
                                   [](Recording& r) {
                                       std::uint32_t start = r.header.startTicks;
                                       for (std::size_t i = 0; i < r.passes.size(); ++i) {
                                           r.passes[i].ticks = start + 99 * (i + 1);
                                       }
                                   })},
        // Passes after the game is over: the game ended, the recording did not.
        {"malformed", changed("one-player.nblr",
                              [](Recording& r) {
                                  r.passes.push_back(PassInput{r.passes.back().ticks + 33, 0});
                              })},
    };
    for (const Refusal& refusal : refusals) {
        Answer answer = verify(refusal.recording);
        const std::string start =
            std::string("{\"ok\":false,\"error\":\"") + refusal.error + "\",\"message\":\"";
        EXPECT_EQ(answer.line.compare(0, start.size(), start), 0) << answer.line;
        EXPECT_EQ(answer.line.back(), '\n');
        EXPECT_EQ(answer.line.find('\n'), answer.line.size() - 1) << "one line: " << answer.line;
        EXPECT_GT(answer.line.size(), start.size() + 4) << "a message: " << answer.line;
        EXPECT_EQ(answer.status, 2) << answer.line;
    }
}

// The limits of a process as the kernel shows them: the line of open files.
std::string openFilesLimit(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/limits");
    for (std::string line; std::getline(in, line);) {
        if (line.compare(0, 14, "Max open files") == 0) {
            return line;
        }
    }
    return "";
}

TEST(Verify, TheDoorIsShutBeforeTheRecordingIsRead) {
    int input = -1, output = -1;
    pid_t child = startVerifier(&input, &output);
    ASSERT_GT(child, 0);
    // It loads the pictures, shuts the door, then waits for its input: until the input comes,
    // its limits can only show the door open or shut, and they must come to show it shut.
    const std::regex none(R"(^Max open files\s+0\s+0\s)");
    std::string limit;
    bool shut = false;
    for (int look = 0; look < 1200 && !shut; ++look) {
        limit = openFilesLimit(child);
        shut = std::regex_search(limit, none);
        if (!shut) {
            usleep(50 * 1000);
        }
    }
    EXPECT_TRUE(shut) << "still: " << limit;
    close(input);
    EXPECT_NE(readToEnd(output).find("\"error\":\"truncated\""), std::string::npos);
    int status = 0;
    waitpid(child, &status, 0);
}

} // namespace
