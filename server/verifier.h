// Each sent game replayed by the game's own verifier, in a child held on a short leash.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A recording is at most this large; the verifier refuses more and the server never sends it.
constexpr std::size_t kRecordingLimit = 1 << 20;

struct VerifierLimits {
    int cpuSeconds = 2;                  // CPU time, then SIGKILL from the kernel
    uint64_t memoryBytes = 512ull << 20; // address space
    int wallMs = 5000;                   // real time, then SIGKILL from the server
    std::size_t outputBytes = 4096;      // its one JSON line; more is a fault
    int openFiles = 64;                  // the data folder's files and its three standard ones
};

struct VerifierCommand {
    std::string path;    // nubelora-verify, run as it is: no shell, no PATH
    std::string dataDir; // --data
    VerifierLimits limits;
};

enum class VerdictKind {
    Verified, // the replay ran to the game's end
    Refused,  // the verifier named what is wrong with the recording
    Failed,   // it crashed, hung, overran a limit or said something else
};

struct Verdict {
    VerdictKind kind = VerdictKind::Failed;
    int players = 0;
    std::vector<int64_t> scores; // player 1 first
    int64_t durationMs = 0;
    int64_t passes = 0;
    std::string gameVersion;
    std::string error;   // the verifier's error kind, when refused
    std::string message; // one line: the verifier's, or what went wrong with it
};

// Runs the verifier on the recording and judges its answer.
Verdict runVerifier(const VerifierCommand& command, const std::vector<uint8_t>& recording);

// Reads the verifier's output as its contract says (exit status and one JSON line).
Verdict judgeVerifierOutput(int exitStatus, const std::string& output);
