// The verifier's child: what it is given, what it is allowed, and every way it can go wrong.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include "serverTestSupport.h"
#include "verifier.h"

namespace {

// Each test starts from this copy and overrides what it needs. The data folder does not exist, so
// the fake cannot lean on real game data. Limits not set here keep the defaults of
// VerifierCommand.
VerifierCommand fakeCommand() {
    VerifierCommand command;
    command.path = NUBELORA_FAKE_VERIFIER;
    command.dataDir = "/nonexistent";
    // Generous: a crowded machine must not fail a verifier that does end.
    command.limits.wallMs = 20000;
    return command;
}

} // namespace

TEST(Verifier, GivesTheReplaysScoresAndDuration) {
    Verdict one = runVerifier(fakeCommand(), fakeGame(1234, 45210));
    // The kind is asserted before the fields, so a run that failed stops here with its own message
    // instead of a row of mismatched values.
    ASSERT_EQ(one.kind, VerdictKind::Verified) << one.message;
    EXPECT_EQ(one.players, 1);
    EXPECT_EQ(one.scores, std::vector<int64_t>{1234});
    EXPECT_EQ(one.durationMs, 45210);
    EXPECT_EQ(one.gameVersion, "1.0.0");
    Verdict two = runVerifier(fakeCommand(), fakeTwoPlayerGame(5, 7, 100));
    EXPECT_EQ(two.scores, (std::vector<int64_t>{5, 7}));
    // A refusal is a proper answer about the recording, with its error word passed on; Failed is
    // kept for a verifier that gave no usable answer.
    Verdict refused = runVerifier(fakeCommand(), fakeRecording("error=truncated"));
    EXPECT_EQ(refused.kind, VerdictKind::Refused);
    EXPECT_EQ(refused.error, "truncated");
}

TEST(Verifier, RunsWithNoEnvironmentNoInheritedFilesAndEveryLimit) {
    // Set in the parent so that env=0 below means the environment was emptied for the child, not
    // that it had been empty all along.
    setenv("NUBELORA_SECRET", "the server's", 1);
    // The server blocks the signals its own thread waits for, and ignores SIGPIPE.
    sigset_t serverBlocks, before;
    sigemptyset(&serverBlocks);
    sigaddset(&serverBlocks, SIGTERM);
    // A signal mask survives fork and exec, so without a reset on the child's side the probe would
    // see SIGTERM blocked and blocked=0 would not hold.
    pthread_sigmask(SIG_BLOCK, &serverBlocks, &before);
    VerifierCommand command = fakeCommand();
    Verdict probe = runVerifier(command, fakeRecording("probe"));
    // Put back before the first assertion, which may leave the test early and would otherwise keep
    // SIGTERM blocked for the tests after it.
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    // The probe's findings come back as the message of a refusal, so Refused is the outcome wanted
    // here.
    ASSERT_EQ(probe.kind, VerdictKind::Refused) << probe.message;
    std::string expected = "env=0 fds=3 cpu=" + std::to_string(command.limits.cpuSeconds) +
                           " as=" + std::to_string(command.limits.memoryBytes) +
                           " fsize=0 nofile=" + std::to_string(command.limits.openFiles) +
                           " core=0 wrote=0 blocked=0 pipe=1";
    EXPECT_EQ(probe.message, expected);
    unsetenv("NUBELORA_SECRET");
}

TEST(Verifier, AVerifierThatMisbehavesFailsAndLeavesNoProcess) {
    struct Case {
        const char* behaviour;
        int wallMs;
        const char* said; // what the server's verdict names
    };
    // The short deadlines are for the ones that never end on their own.
    const Case cases[] = {{"sleep", 300, "took longer than 300 ms"},
                          {"closeout", 300, "took longer than 300 ms"},
                          {"spin", 20000, "stopped by signal"},
                          {"flood", 20000, "said more than 4096 bytes"},
                          {"crash", 20000, "stopped by signal 6"},
                          {"status=3", 20000, "ended with status 3"},
                          {"twolines", 20000, "one line"}};
    for (const Case& c : cases) {
        VerifierCommand command = fakeCommand();
        command.limits.wallMs = c.wallMs;
        // One second of processor time ends "spin" long before its 20000 ms of wall time, which is
        // why its expected message names a signal and not a deadline.
        command.limits.cpuSeconds = 1;
        Verdict verdict = runVerifier(command, fakeRecording(c.behaviour));
        EXPECT_EQ(verdict.kind, VerdictKind::Failed) << c.behaviour;
        EXPECT_NE(verdict.message.find(c.said), std::string::npos)
            << c.behaviour << ": " << verdict.message;
    }
    // Every child was reaped: none is left to wait for.
    EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
}

TEST(Verifier, AMissingVerifierFails) {
    VerifierCommand command = fakeCommand();
    command.path = "/nonexistent/nubelora-verify";
    EXPECT_EQ(runVerifier(command, fakeGame(1, 0)).kind, VerdictKind::Failed);
}

TEST(Verifier, AWholeMegabyteGoesInWhileTheAnswerComesOut) {
    std::vector<uint8_t> recording = fakeGame(77, 10);
    // Padding up to the limit leaves the front of the recording as fakeGame made it, so the score
    // is still 77.
    recording.resize(kRecordingLimit, 'x');
    Verdict verdict = runVerifier(fakeCommand(), recording);
    ASSERT_EQ(verdict.kind, VerdictKind::Verified) << verdict.message;
    EXPECT_EQ(verdict.scores, std::vector<int64_t>{77});
}

TEST(Verifier, ItsAnswerIsJudgedByTheContract) {
    struct Case {
        int status;
        const char* output;
        VerdictKind kind;
    };
    // Status 0 must come with ok true and status 2 with ok false. The other rows each spoil one
    // thing: two players with one score, a negative score or duration, a score in quotes, a
    // missing final newline, text that is no JSON, or nothing.
    const Case cases[] = {
        {0, "{\"ok\":true,\"players\":1,\"scores\":[9],\"durationMs\":5}\n", VerdictKind::Verified},
        {2, "{\"ok\":false,\"error\":\"no-end\",\"message\":\"m\"}\n", VerdictKind::Refused},
        {0, "{\"ok\":false,\"error\":\"no-end\"}\n",
         VerdictKind::Failed}, // status and answer disagree
        {2, "{\"ok\":true,\"players\":1,\"scores\":[9],\"durationMs\":5}\n", VerdictKind::Failed},
        {0, "{\"ok\":true,\"players\":2,\"scores\":[9],\"durationMs\":5}\n", VerdictKind::Failed},
        {0, "{\"ok\":true,\"players\":1,\"scores\":[-1],\"durationMs\":5}\n", VerdictKind::Failed},
        {0, "{\"ok\":true,\"players\":1,\"scores\":[9],\"durationMs\":-5}\n", VerdictKind::Failed},
        {0, "{\"ok\":true,\"players\":1,\"scores\":[\"9\"],\"durationMs\":5}\n",
         VerdictKind::Failed},
        {0, "{\"ok\":true,\"players\":1,\"scores\":[9],\"durationMs\":5}", VerdictKind::Failed},
        {0, "not json\n", VerdictKind::Failed},
        {0, "", VerdictKind::Failed},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(judgeVerifierOutput(c.status, c.output).kind, c.kind) << c.output;
    }
}
