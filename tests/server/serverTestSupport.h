// What the world table's tests share: scratch folders, a real PostgreSQL, the real server.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

// A fresh folder under /tmp, removed by the caller (or left for a look when a test fails).
std::string scratchFolder(const std::string& name);
void removeFolder(const std::string& path);

// Runs a program (no shell) and gives its exit status; -1 when it could not run.
int runProgram(const std::vector<std::string>& argv);

// A PostgreSQL of the tests' own: initdb and pg_ctl in a scratch folder, as a user who is not
// root, listening on a Unix socket only. Started on first use, stopped when the tests end.
const std::string& scratchPostgresUrl();
// Empties the world table's table there, for a test that counts rows from nothing.
void clearPostgresTable();

// The real nubelora-world-table, started with the fake verifier and the given options.
class ServerProcess {
  public:
    explicit ServerProcess(const std::vector<std::string>& options);
    ~ServerProcess();
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;
    int port() const { return port_; }
    // Sends the signal and waits for the server to end; its wait status.
    int stop(int signal);

  private:
    pid_t pid_ = -1;
    int port_ = 0;
};

// The fake verifier's "recording" of a finished game.
std::vector<uint8_t> fakeGame(int64_t score, int64_t durationMs);
std::vector<uint8_t> fakeTwoPlayerGame(int64_t first, int64_t second, int64_t durationMs);
std::vector<uint8_t> fakeRecording(const std::string& behaviour);
