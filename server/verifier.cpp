// The verifier's child: fixed argv, empty environment, rlimits, the recording on stdin, a deadline.
#include "verifier.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <mutex>
#include <nlohmann/json.hpp>

namespace {

// Runs one child process per recording and turns its exit status and output into a Verdict.
// runVerifier opens the pipes and forks; the child becomes the verifier under its limits, while
// the parent feeds it and reads its answer in exchange, gives it the rest of the time in waitUntil
// and collects it in reap. A single deadline, fixed before the fork, bounds both waits.
// verdictFromStatus then sorts out overruns, timeouts and signals, and leaves a normal exit to
// judgeVerifierOutput.
constexpr int kOkStatus = 0;
constexpr int kRefusedStatus = 2;
// Exit status of a child that could not even start the verifier.
constexpr int kExecFailed = 127;
constexpr std::size_t kReadChunk = 4096;

// Counts from a clock that setting the system time does not move, so a deadline cannot jump.
int64_t monotonicMs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return int64_t(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

struct Pipes {
    int input[2] = {-1, -1};
    int output[2] = {-1, -1};
};

// The -1 makes a second close harmless: without it, closeAll could close a number that another
// thread has been given since.
void closeIfOpen(int& fd) {
    if (fd >= 0) {
        close(fd);
    }
    fd = -1;
}

void closeAll(Pipes& pipes) {
    for (int* end : {&pipes.input[0], &pipes.input[1], &pipes.output[0], &pipes.output[1]}) {
        closeIfOpen(*end);
    }
}

// Soft and hard limit are equal, so an unprivileged verifier cannot raise its own. If a limit
// cannot be set the child exits rather than run without it.
void limit(int resource, rlim_t value) {
    rlimit bound{value, value};
    if (setrlimit(resource, &bound) != 0) {
        _exit(kExecFailed);
    }
}

// In the child, between fork and exec: only async-signal-safe calls.
[[noreturn]] void becomeVerifier(const VerifierCommand& command, char* const argv[], Pipes& pipes,
                                 int nullFd) {
    // The child leads a group numbered by its own pid, which is what reap's kill of -child relies
    // on.
    setpgid(0, 0);
    // Linux sends this when the thread that forked ends, so the verifier does not outlive a server
    // that dies.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // The server's blocked and ignored signals would outlive the exec: the verifier starts clean.
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    signal(SIGPIPE, SIG_DFL);
    if (dup2(pipes.input[0], STDIN_FILENO) < 0 || dup2(pipes.output[1], STDOUT_FILENO) < 0 ||
        dup2(nullFd, STDERR_FILENO) < 0) {
        _exit(kExecFailed);
    }
    // Nothing of the server's (its sockets, its database, its key) reaches the verifier.
    syscall(SYS_close_range, 3u, ~0u, 0u);
    const VerifierLimits& limits = command.limits;
    // At the soft limit the kernel sends SIGXCPU, at the hard one SIGKILL: with cpuSeconds 2, that
    // is after 2 and 3 seconds of processor time.
    rlimit cpu{rlim_t(limits.cpuSeconds), rlim_t(limits.cpuSeconds) + 1};
    if (setrlimit(RLIMIT_CPU, &cpu) != 0) {
        _exit(kExecFailed);
    }
    limit(RLIMIT_AS, rlim_t(limits.memoryBytes));
    // Zero bars writing to regular files; the answer goes through a pipe, which this limit does
    // not touch.
    limit(RLIMIT_FSIZE, 0);
    limit(RLIMIT_NOFILE, rlim_t(limits.openFiles));
    limit(RLIMIT_CORE, 0);
    limit(RLIMIT_NPROC, 0);
    char* const emptyEnvironment[] = {nullptr};
    execve(command.path.c_str(), argv, emptyEnvironment);
    // Reached only when execve fails. Nothing was written by then, so the parent reads an empty
    // output and judges it Failed.
    _exit(kExecFailed);
}

// Feeds the recording and gathers the output until the child closes it or the deadline passes.
// False when the deadline passed or the output overran its bound.
bool exchange(int& toChild, int fromChild, const std::vector<uint8_t>& recording,
              std::string& output, const VerifierLimits& limits, int64_t deadline) {
    std::size_t written = 0;
    // With nothing to send, closing at once gives the child its end of input.
    if (recording.empty()) {
        closeIfOpen(toChild);
    }
    while (true) {
        // Worked out anew on each turn, so interrupted or partial rounds do not stretch the
        // deadline.
        int64_t left = deadline - monotonicMs();
        if (left <= 0) {
            return false;
        }
        pollfd ends[2] = {{fromChild, POLLIN, 0}, {toChild, POLLOUT, 0}};
        int count = toChild >= 0 ? 2 : 1;
        if (poll(ends, nfds_t(count), int(left)) < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        if (count == 2 && (ends[1].revents & (POLLOUT | POLLERR | POLLHUP))) {
            ssize_t sent = write(toChild, recording.data() + written, recording.size() - written);
            if (sent > 0) {
                written += std::size_t(sent);
            }
            // An error such as EPIPE means the child reads no more. The rest counts as sent, and
            // the verdict rests on what it answers.
            if (sent < 0 && errno != EAGAIN && errno != EINTR) {
                written = recording.size();
            }
            // Closing the pipe is how the child learns that the recording is complete.
            if (written == recording.size()) {
                closeIfOpen(toChild);
            }
        }
        if (ends[0].revents & (POLLIN | POLLHUP | POLLERR)) {
            char chunk[kReadChunk];
            ssize_t got = read(fromChild, chunk, sizeof chunk);
            // Zero bytes is end of file: every copy of the write end is closed. This is the normal
            // way out of the loop, even if part of the recording is unsent.
            if (got == 0) {
                break;
            }
            if (got < 0 && errno != EAGAIN && errno != EINTR) {
                break;
            }
            if (got > 0) {
                output.append(chunk, std::size_t(got));
            }
            // The bound itself is allowed: with outputBytes 4096, 4096 bytes pass and 4097 do not.
            // One chunk is the most that can be held beyond it.
            if (output.size() > limits.outputBytes) {
                return false;
            }
        }
    }
    closeIfOpen(toChild);
    return true;
}

// True once the child has ended, false when the deadline came first.
bool waitUntil(pid_t child, int64_t deadline) {
    // A pidfd turns readable when the process ends, so poll can wait for it with a timeout, which
    // waitpid lacks. The child stays unreaped, leaving its status for reap. If no pidfd can be
    // had, the false makes runVerifier kill the child instead of waiting without bound.
    int ended = int(syscall(SYS_pidfd_open, child, 0u));
    if (ended < 0) {
        return false;
    }
    bool done = false;
    while (!done) {
        int64_t left = deadline - monotonicMs();
        if (left <= 0) {
            break;
        }
        pollfd end{ended, POLLIN, 0};
        int result = poll(&end, 1, int(left));
        done = result > 0;
        if (result < 0 && errno != EINTR) {
            break;
        }
    }
    close(ended);
    return done;
}

// Waits for the child, killing its whole group first when it has to go.
int reap(pid_t child, bool kill) {
    // The second kill covers a child that has not reached setpgid yet, when no group of that
    // number exists.
    if (kill) {
        ::kill(-child, SIGKILL);
        ::kill(child, SIGKILL);
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
}

Verdict failed(const std::string& message) {
    Verdict verdict;
    verdict.kind = VerdictKind::Failed;
    verdict.message = message;
    return verdict;
}

bool makePipes(Pipes& pipes) {
    // On failure some ends may be open and others still -1; the caller's closeAll handles both.
    // O_CLOEXEC keeps these ends out of programs that other threads start meanwhile.
    if (pipe2(pipes.input, O_CLOEXEC) != 0 || pipe2(pipes.output, O_CLOEXEC) != 0) {
        return false;
    }
    // The server's ends never block: one poll loop serves both.
    fcntl(pipes.input[1], F_SETFL, O_NONBLOCK);
    fcntl(pipes.output[0], F_SETFL, O_NONBLOCK);
    return true;
}

Verdict verdictFromStatus(int status, bool finished, const std::string& output,
                          const VerifierLimits& limits) {
    // Unfinished cases come first because reap has killed that child: its status would show the
    // server's own SIGKILL. The size test repeats exchange's to tell an overrun from a timeout.
    if (!finished && output.size() > limits.outputBytes) {
        return failed("the verifier said more than " + std::to_string(limits.outputBytes) +
                      " bytes");
    }
    if (!finished) {
        return failed("the verifier took longer than " + std::to_string(limits.wallMs) + " ms");
    }
    if (WIFSIGNALED(status)) {
        return failed("the verifier was stopped by signal " + std::to_string(WTERMSIG(status)));
    }
    return judgeVerifierOutput(WEXITSTATUS(status), output);
}

bool isCount(const nlohmann::json& value) {
    return value.is_number_integer() && value >= 0;
}

Verdict judgeVerified(const nlohmann::json& answer) {
    Verdict verdict;
    const auto& players = answer["players"];
    const auto& scores = answer["scores"];
    // One score per player is what lets checkReplay and keep index scores by player - 1.
    if (!(players == 1 || players == 2) || !scores.is_array() || scores.size() != players ||
        !isCount(answer["durationMs"])) {
        return failed("the verifier's answer lacks the players, scores or duration");
    }
    for (const auto& score : scores) {
        // The upper bound matters to keep, which narrows the score to int32_t.
        if (!score.is_number_integer() || score < 0 || score > INT32_MAX) {
            return failed("the verifier gave a score that is no game's");
        }
        verdict.scores.push_back(score.get<int64_t>());
    }
    verdict.kind = VerdictKind::Verified;
    verdict.players = players.get<int>();
    verdict.durationMs = answer["durationMs"].get<int64_t>();
    verdict.passes = isCount(answer["passes"]) ? answer["passes"].get<int64_t>() : 0;
    verdict.gameVersion = answer["gameVersion"].is_string()
                              ? answer["gameVersion"].get<std::string>()
                              : std::string();
    return verdict;
}

} // namespace

Verdict judgeVerifierOutput(int exitStatus, const std::string& output) {
    std::size_t end = output.find('\n');
    // The first newline must also be the last byte: "{}\n" has it at 2 with size 3 and passes,
    // while "{}" and two lines fail.
    if (end == std::string::npos || end + 1 != output.size()) {
        return failed("the verifier did not answer with one line");
    }
    // With exceptions off, bad JSON comes back as a discarded value. Looking up a missing "ok"
    // adds a null, which is no boolean.
    nlohmann::json answer = nlohmann::json::parse(output, nullptr, false);
    if (answer.is_discarded() || !answer.is_object() || !answer["ok"].is_boolean()) {
        return failed("the verifier's answer is no JSON object with \"ok\"");
    }
    // Status and "ok" must agree: true goes with 0, false with 2. A true with status 2 falls
    // through to Failed.
    if (answer["ok"] == true && exitStatus == kOkStatus) {
        return judgeVerified(answer);
    }
    if (answer["ok"] == false && exitStatus == kRefusedStatus && answer["error"].is_string()) {
        Verdict verdict;
        verdict.kind = VerdictKind::Refused;
        verdict.error = answer["error"].get<std::string>();
        verdict.message = answer["message"].is_string() ? answer["message"].get<std::string>() : "";
        return verdict;
    }
    return failed("the verifier ended with status " + std::to_string(exitStatus));
}

Verdict runVerifier(const VerifierCommand& command, const std::vector<uint8_t>& recording) {
    // A verifier that stops reading early must not take the server down with SIGPIPE.
    static std::once_flag ignoreBrokenPipes;
    std::call_once(ignoreBrokenPipes, [] { signal(SIGPIPE, SIG_IGN); });
    Pipes pipes;
    int nullFd = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (nullFd < 0 || !makePipes(pipes)) {
        closeIfOpen(nullFd);
        closeAll(pipes);
        return failed("no pipes for the verifier");
    }
    // The argv is built before the fork: the child only copies descriptors and calls exec.
    std::string data = command.dataDir;
    // execve takes pointers to mutable characters, hence arrays and vectors instead of literals
    // and c_str().
    char dataFlag[] = "--data";
    std::vector<char> path(command.path.begin(), command.path.end());
    path.push_back('\0');
    std::vector<char> dataDir(data.begin(), data.end());
    dataDir.push_back('\0');
    char* const argv[] = {path.data(), dataFlag, dataDir.data(), nullptr};
    int64_t deadline = monotonicMs() + command.limits.wallMs;
    pid_t child = fork();
    if (child == 0) {
        becomeVerifier(command, argv, pipes, nullFd);
    }
    // The parent must drop the child's ends: while it held output[1] open, exchange would never
    // see end of file.
    closeIfOpen(nullFd);
    closeIfOpen(pipes.input[0]);
    closeIfOpen(pipes.output[1]);
    // This must return before reap: with child at -1, its kill of plain child would signal every
    // process the server may signal.
    if (child < 0) {
        closeAll(pipes);
        return failed("the verifier could not be started");
    }
    std::string output;
    bool finished =
        exchange(pipes.input[1], pipes.output[0], recording, output, command.limits, deadline);
    // After an overrun or timeout the input end is still open here; otherwise exchange has closed
    // it and set it to -1.
    closeAll(pipes);
    // A verifier that closed its output may still run: it has until the deadline to end.
    finished = finished && waitUntil(child, deadline);
    // By now the child has ended or is killed here, so waitpid does not wait on a running
    // verifier.
    int status = reap(child, !finished);
    return verdictFromStatus(status, finished, output, command.limits);
}
