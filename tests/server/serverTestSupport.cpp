// Scratch folders, a PostgreSQL started by the tests themselves, and the server as a child.
#include "serverTestSupport.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>

namespace {

// Runs other programs for the tests and cleans up after them. runProgram forks, runs a program and
// waits for its end, which suits initdb, pg_ctl and psql; ServerProcess keeps its child running
// and learns the port from the child's standard output. The first call of scratchPostgresUrl
// builds the one cluster, and its static object stops it at normal exit. The fake recordings are
// single lines of text, made in memory.
constexpr char kPostgresBin[] = "/usr/lib/postgresql/15/bin/";
// Root may not run PostgreSQL: the tests' own cluster belongs to nobody.
constexpr uid_t kNobody = 65534;
constexpr gid_t kNoGroup = 65534;
constexpr char kListening[] = "listening on http://";

// As nobody when the tests run as root, as the tests' own user otherwise.
std::vector<std::string> asPostgresUser(std::vector<std::string> argv) {
    if (geteuid() != 0) {
        return argv;
    }
    std::vector<std::string> wrapped = {"/usr/bin/setpriv", "--reuid=" + std::to_string(kNobody),
                                        "--regid=" + std::to_string(kNoGroup), "--clear-groups"};
    wrapped.insert(wrapped.end(), argv.begin(), argv.end());
    return wrapped;
}

// The pointers borrow argv's characters, so argv must outlive them unchanged; execv needs the
// closing null.
std::vector<char*> pointers(std::vector<std::string>& argv) {
    std::vector<char*> out;
    for (std::string& arg : argv) {
        out.push_back(arg.data());
    }
    out.push_back(nullptr);
    return out;
}

struct ScratchPostgres {
    std::string folder;
    std::string url;

    ScratchPostgres() {
        folder = scratchFolder("nubelora-postgres");
        if (geteuid() == 0 && chown(folder.c_str(), kNobody, kNoGroup) != 0) {
            throw std::runtime_error("cannot give the scratch folder to nobody");
        }
        std::string data = folder + "/data";
        if (runProgram(asPostgresUser({std::string(kPostgresBin) + "initdb", "-D", data, "-U",
                                       "postgres", "-A", "trust", "--no-sync", "-E", "UTF8"})) !=
            0) {
            throw std::runtime_error("initdb failed");
        }
        // With no TCP address, 5432 only names the socket file in this folder, so another server
        // on that port does not clash.
        std::string settings = "-k " + folder + " -c listen_addresses='' -p 5432";
        // -w returns once the server takes connections, so url works as soon as it is set.
        if (runProgram(asPostgresUser({std::string(kPostgresBin) + "pg_ctl", "-D", data, "-o",
                                       settings, "-l", folder + "/log", "-w", "-s", "start"})) !=
            0) {
            throw std::runtime_error("pg_ctl start failed; see " + folder + "/log");
        }
        url = "postgresql:///postgres?host=" + folder + "&port=5432&user=postgres";
    }
    ~ScratchPostgres() {
        // The server must be down before its folder goes; an immediate stop skips the shutdown
        // checkpoint, as the data is thrown away.
        runProgram(asPostgresUser({std::string(kPostgresBin) + "pg_ctl", "-D", folder + "/data",
                                   "-m", "immediate", "-s", "stop"}));
        removeFolder(folder);
    }
};

ScratchPostgres& scratchPostgres() {
    static ScratchPostgres postgres;
    return postgres;
}

// Reads the server's first line, which names its port; no waiting beyond the read itself.
int readPort(int fd) {
    std::string line;
    char c;
    // Ends at the newline, or at end of file when the child dies without a word.
    while (line.find('\n') == std::string::npos && read(fd, &c, 1) == 1) {
        line += c;
    }
    std::size_t at = line.find(kListening);
    if (at == std::string::npos) {
        return 0;
    }
    return std::atoi(line.c_str() + line.rfind(':') + 1);
}

} // namespace

std::string scratchFolder(const std::string& name) {
    std::string pattern = "/tmp/" + name + "-XXXXXX";
    if (!mkdtemp(pattern.data())) {
        throw std::runtime_error("mkdtemp failed");
    }
    chmod(pattern.c_str(), 0755);
    return pattern;
}

void removeFolder(const std::string& path) {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
}

int runProgram(const std::vector<std::string>& argv) {
    std::vector<std::string> copy = argv;
    std::vector<char*> args = pointers(copy);
    pid_t child = fork();
    if (child == 0) {
        int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        execv(args[0], args.data());
        // _exit skips the static destructors, which in this copy of the process could stop the
        // shared cluster.
        _exit(127);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) < 0) {
        return -1;
    }
    // A failed execv arrives as 127; -1 means that fork or the wait failed, or that a signal ended
    // the child.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

const std::string& scratchPostgresUrl() {
    return scratchPostgres().url;
}

void clearPostgresTable() {
    // to_regclass gives NULL while the table does not exist, so clearing a new cluster does
    // nothing.
    runProgram(
        {"/usr/bin/psql", "-q", "-d", scratchPostgresUrl(), "-c",
         "DO $$ BEGIN IF to_regclass('scores') IS NOT NULL THEN TRUNCATE scores; END IF; END $$"});
}

ServerProcess::ServerProcess(const std::vector<std::string>& options) {
    // Port 0 lets the kernel choose a free port, which the server's first line then tells.
    std::vector<std::string> argv = {
        NUBELORA_WORLD_TABLE_BINARY, "--listen", "127.0.0.1:0", "--verifier",
        NUBELORA_FAKE_VERIFIER,      "--data",   "/nonexistent"};
    argv.insert(argv.end(), options.begin(), options.end());
    std::vector<char*> args = pointers(argv);
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0) {
        throw std::runtime_error("pipe failed");
    }
    pid_ = fork();
    if (pid_ == 0) {
        dup2(out[1], STDOUT_FILENO);
        execv(args[0], args.data());
        _exit(127);
    }
    // Otherwise the parent itself would hold the pipe open, and readPort would block for good on a
    // dead child.
    close(out[1]);
    port_ = readPort(out[0]);
    close(out[0]);
    if (port_ == 0) {
        // The destructor does not run after a throw from the constructor, so the child is reaped
        // here.
        stop(SIGKILL);
        throw std::runtime_error("the world table server did not start");
    }
}

ServerProcess::~ServerProcess() {
    if (pid_ > 0) {
        stop(SIGKILL);
    }
}

int ServerProcess::stop(int signal) {
    if (pid_ <= 0) {
        return -1;
    }
    kill(pid_, signal);
    int status = 0;
    waitpid(pid_, &status, 0);
    // Keeps a second stop, or the destructor, from signalling a number the system may have given
    // to another process.
    pid_ = -1;
    return status;
}

std::vector<uint8_t> fakeRecording(const std::string& behaviour) {
    std::string text = behaviour + "\n";
    return std::vector<uint8_t>(text.begin(), text.end());
}

std::vector<uint8_t> fakeGame(int64_t score, int64_t durationMs) {
    return fakeRecording("score=" + std::to_string(score) +
                         " duration=" + std::to_string(durationMs));
}

std::vector<uint8_t> fakeTwoPlayerGame(int64_t first, int64_t second, int64_t durationMs) {
    return fakeRecording("score=" + std::to_string(first) + "," + std::to_string(second) +
                         " duration=" + std::to_string(durationMs));
}
