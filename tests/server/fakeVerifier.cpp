// A stand-in for nubelora-verify in the server's tests: the "recording" says how to behave.
// Its first line is one of: score=N[,M] duration=MS | error=KIND | probe | sleep | spin | flood |
// crash | closeout | status=N | twolines | noread.
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <string>

// Plays a verifier whose behaviour the caller picks through standard input. main() drains the
// input, keeps its first line and tries the known words in turn; a line that none of them takes
// goes to verified(), which reports a success built from the numbers in it. Answers are JSON on
// standard output, with exit status 0 for a success and 2 for a refusal, while other branches
// hang, flood, crash or contradict themselves. The probe branch measures the limits, descriptors,
// signals and environment this process was started with.
extern char** environ;

namespace {

// Returns only at end of input or on a read error, so the caller must close its end of the pipe.
// Zero bytes survive, since each chunk is appended by length.
std::string readAll() {
    std::string input;
    char chunk[65536];
    ssize_t got;
    while ((got = read(STDIN_FILENO, chunk, sizeof chunk)) > 0) {
        input.append(chunk, std::size_t(got));
    }
    return input;
}

// The soft limit, the one the kernel enforces; -1 stands for unlimited.
long limitOf(int resource) {
    rlimit value{};
    getrlimit(resource, &value);
    return value.rlim_cur == RLIM_INFINITY ? -1 : long(value.rlim_cur);
}

int openDescriptors() {
    int count = 0;
    DIR* fds = opendir("/proc/self/fd");
    if (!fds) {
        return -1;
    }
    while (dirent* entry = readdir(fds)) {
        // Skips "." and "..". With 0, 1 and 2 open, the listing also shows the descriptor
        // opendir() took, so 4 are counted and 3 returned.
        count += entry->d_name[0] != '.';
    }
    closedir(fds);
    return count - 1; // the directory's own
}

int blockedSignals() {
    sigset_t blocked;
    // With a null set nothing is changed: the call only reads the current mask.
    sigprocmask(SIG_BLOCK, nullptr, &blocked);
    int count = 0;
    for (int signal = 1; signal < NSIG; ++signal) {
        // Comparing with 1 keeps an error result of -1 from lowering the count.
        count += sigismember(&blocked, signal) == 1;
    }
    return count;
}

// What the child was given, as a refusal whose message the test reads.
int probe() {
    // An ignored signal stays ignored across exec, so this shows what the parent passed on. It is
    // printed inverted: pipe=1 means SIGPIPE is not ignored.
    struct sigaction pipeAction {};
    sigaction(SIGPIPE, nullptr, &pipeAction);
    bool pipeIgnored = pipeAction.sa_handler == SIG_IGN;
    int variables = 0;
    for (char** v = environ; *v; ++v) {
        ++variables;
    }
    // A write past the file size limit is refused rather than fatal here, so the probe can say so.
    signal(SIGXFSZ, SIG_IGN);
    // An array, not a pointer to a literal, because mkstemp() writes the final name into it.
    char path[] = "/tmp/nubelora-fake-verifier-XXXXXX";
    int fd = mkstemp(path);
    bool wrote = fd >= 0 && write(fd, "x", 1) == 1;
    if (fd >= 0) {
        // Closed before openDescriptors() runs below, or the probe's own file would be counted.
        close(fd);
        unlink(path);
    }
    std::printf(
        "{\"ok\":false,\"error\":\"probe\",\"message\":\"env=%d fds=%d cpu=%ld as=%ld fsize=%ld "
        "nofile=%ld core=%ld wrote=%d blocked=%d pipe=%d\"}\n",
        variables, openDescriptors(), limitOf(RLIMIT_CPU), limitOf(RLIMIT_AS),
        limitOf(RLIMIT_FSIZE), limitOf(RLIMIT_NOFILE), limitOf(RLIMIT_CORE), wrote ? 1 : 0,
        blockedSignals(), pipeIgnored ? 0 : 1);
    return 2;
}

// A missing score or duration counts as 0, and a second score left at -1 means one player.
// "score=5,7 duration=330" gives two players, scores [5,7] and 330 / 33 = 10 passes.
int verified(const std::string& line) {
    long first = 0, second = -1, duration = 0;
    const char* scores = std::strstr(line.c_str(), "score=");
    const char* lasted = std::strstr(line.c_str(), "duration=");
    if (scores) {
        std::sscanf(scores, "score=%ld,%ld", &first, &second);
    }
    if (lasted) {
        std::sscanf(lasted, "duration=%ld", &duration);
    }
    if (second >= 0) {
        std::printf("{\"ok\":true,\"version\":1,\"gameVersion\":\"1.0.0\",\"players\":2,\"scores\":"
                    "[%ld,%ld],"
                    "\"durationMs\":%ld,\"passes\":%ld}\n",
                    first, second, duration, duration / 33);
    } else {
        std::printf(
            "{\"ok\":true,\"version\":1,\"gameVersion\":\"1.0.0\",\"players\":1,\"scores\":[%ld],"
            "\"durationMs\":%ld,\"passes\":%ld}\n",
            first, duration, duration / 33);
    }
    return 0;
}

} // namespace

int main() {
    std::string first = readAll();
    // Without a newline find() gives npos, and the whole input is the line.
    first = first.substr(0, first.find('\n'));
    if (first.rfind("error=", 0) == 0) {
        std::printf("{\"ok\":false,\"error\":\"%s\",\"message\":\"the fake says so\"}\n",
                    first.c_str() + 6);
        return 2;
    }
    if (first == "probe") {
        return probe();
    }
    if (first == "sleep") {
        pause();
    }
    if (first == "spin") {
        // volatile keeps the empty loop from being optimised away, so it really burns processor
        // time, where "sleep" uses none.
        for (volatile unsigned long i = 0;; ++i) {
        }
    }
    if (first == "flood") {
        for (;;) {
            std::fputs("{\"ok\":true}{\"ok\":true}{\"ok\":true}", stdout);
        }
    }
    if (first == "crash") {
        std::abort();
    }
    if (first == "closeout") {
        // The reader sees end of file while the process is still alive.
        fclose(stdout);
        pause();
    }
    if (first.rfind("status=", 0) == 0) {
        // A well-formed success is printed first, so only the exit status can contradict it.
        verified("score=1 duration=0");
        return std::atoi(first.c_str() + 7);
    }
    if (first == "twolines") {
        verified("score=1 duration=0");
        verified("score=1 duration=0");
        return 0;
    }
    return verified(first);
}
