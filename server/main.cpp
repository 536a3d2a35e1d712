// nubelora-world-table: the world table server; stops on SIGTERM or SIGINT.
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <thread>

#include "httpServer.h"
#include "options.h"

namespace {

constexpr int kFailed = 1;
constexpr int kUsageError = 2;

// The test for a regular file is needed because access with X_OK also succeeds on a directory that
// may be searched.
bool executable(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
           access(path.c_str(), X_OK) == 0;
}

// An empty result makes run give up, so a key file that cannot be used does not fall back to a
// random key.
std::optional<TokenKey> loadKey(const ServerOptions& options) {
    if (options.keyFile.empty()) {
        std::cerr
            << "nubelora-world-table: no --key-file, so a random key: tokens work on this server "
               "only, until it stops\n";
        return randomTokenKey();
    }
    std::string why;
    auto key = readTokenKey(options.keyFile, why);
    if (!key) {
        std::cerr << "nubelora-world-table: the key file " << options.keyFile << ": " << why
                  << "\n";
    }
    return key;
}

// The signals are taken by a thread of their own, which stops the server in order.
void stopOnSignals(HttpServer& server, sigset_t signals) {
    // The thread waits in sigwait for one signal, and its stop call makes serve return in run. The
    // set is captured by copy because the parameter is gone once this function returns.
    std::thread([&server, signals] {
        int taken = 0;
        sigwait(&signals, &taken);
        server.stop();
    }).detach();
}

int run(const ServerOptions& options) {
    // Checked first, so a wrong path ends the start at once instead of showing up with the first
    // recording.
    if (!executable(options.table.verifier.path)) {
        std::cerr << "nubelora-world-table: the verifier " << options.table.verifier.path
                  << " is no executable file\n";
        return kFailed;
    }
    auto key = loadKey(options);
    if (!key) {
        return kFailed;
    }
    // Declared before the table, which is given a reference to it, so it is destroyed after the
    // table.
    std::unique_ptr<Store> store;
    try {
        store = openStore(options.db);
    } catch (const StoreError& e) {
        std::cerr << "nubelora-world-table: " << e.what() << "\n";
        return kFailed;
    }
    VerifierCommand command = options.table.verifier;
    WorldTable table(
        options.table, *store, *key,
        [command](const std::vector<uint8_t>& recording) {
            return runVerifier(command, recording);
        },
        wallClockMs);
    HttpServer server(table, options.table.origins, options.threads);
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGINT);
    // Threads inherit the mask, so this must come before the signal thread and the server's
    // workers are started. In a thread that did not block it, SIGTERM would end the process before
    // sigwait could take it.
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    // Writing to a connection the other side has closed then fails with an error instead of ending
    // the process.
    signal(SIGPIPE, SIG_IGN);
    stopOnSignals(server, signals);
    // The port passed in is the one really bound, which differs from options.port when that is 0.
    // std::endl flushes, so a program reading this through a pipe sees the line at once.
    bool served = server.serve(options.host, options.port, [&options](int port) {
        std::cout << "nubelora-world-table: listening on http://" << options.host << ":" << port
                  << std::endl;
    });
    if (!served) {
        std::cerr << "nubelora-world-table: cannot listen on " << options.host << ":"
                  << options.port << "\n";
        return kFailed;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    std::string said;
    bool help = false;
    auto options = parseServerOptions(std::vector<std::string>(argv + 1, argv + argc), said, help);
    if (!options) {
        (help ? std::cout : std::cerr) << said;
        // Help that was asked for counts as success and goes to stdout; a mistake goes to stderr
        // with its own exit code.
        return help ? 0 : kUsageError;
    }
    return run(*options);
}
