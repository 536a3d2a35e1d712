// The recorder: the game's start, each pass's clock and inputs, and the end that keeps it.
#include "play/recorder.h"

#include <cstdio>
#include <string>

#include "play/coin.h"
#include "play/gameState.h"
#include "play/playerSlots.h"
#include "system/dataFolder.h"
#include "system/safeFile.h"

// The build names the version it was made as; a recording carries it, and only a game of that
// version plays it back.
#ifndef NUBELORA_VERSION
#error "the build must define NUBELORA_VERSION as the project's version"
#endif

RecorderState recorder;

static std::uint32_t heldOf(const HeldKeys& held) {
    return (held.up ? kHeldUp : 0u) | (held.down ? kHeldDown : 0u) | (held.left ? kHeldLeft : 0u) |
           (held.right ? kHeldRight : 0u);
}

const char* thisGameVersion() {
    return NUBELORA_VERSION;
}

std::uint32_t currentInputs(int players) {
    std::uint32_t inputs = gameState == STATE_PAUSE ? kPausedBit : 0u;
    for (int i = 0; i < players && i < kMaxPlayers; ++i) {
        const Player& player = playerSlots[i].player;
        inputs = withHeldBits(inputs, i, kHeldKeysShift, heldOf(player.keys));
        inputs = withHeldBits(inputs, i, kHeldPadShift, heldOf(player.padKeys));
    }
    return inputs;
}

void startRecording(int players, std::uint32_t seed, Uint32 startTicks) {
    RecordingHeader header;
    header.gameVersion = thisGameVersion();
    header.players = players;
    header.seed = seed;
    header.startTicks = startTicks;
    header.coinFrame = static_cast<std::uint8_t>(coin.frame);
    header.coinXVel = coin.xVel;
    header.coinYVel = coin.yVel;
    recorder.writer.begin(header);
    recorder.recording = true;
    recorder.players = players;
}

static void dropRecording() {
    recorder.writer = RecordingWriter{};
    recorder.recording = false;
    recorder.players = 0;
}

static bool inGame() {
    return gameState == STATE_PLAY || gameState == STATE_PAUSE;
}

// Only the players in the game are read: in a one-player game player 2's keys are whatever an
// earlier game left them, and nobody flies them.
void recordPass(Uint32 passTicks) {
    if (!recorder.recording) {
        return;
    }
    if (!inGame() || recorder.writer.passes() >= kMostRecordedPasses) {
        dropRecording();
        return;
    }
    recorder.writer.addPass(PassInput{passTicks, currentInputs(recorder.players)});
}

// The last game is kept beside the table, so it outlives the run: a failure costs only it.
static void keepLastGame() {
    const std::string bytes(recorder.lastGame.begin(), recorder.lastGame.end());
    std::string why = replaceFile(dataFile(kLastGameFile), bytes, false);
    if (!why.empty()) {
        std::fprintf(stderr, "nubelora: cannot keep the last game's recording: %s\n", why.c_str());
    }
}

void finishRecordedPass() {
    if (!recorder.recording) {
        return;
    }
    if (gameState == STATE_GAME_OVER) {
        recorder.lastGame = recorder.writer.finish();
        recorder.recording = false;
        recorder.players = 0;
        ++recorder.gamesEnded;
        keepLastGame();
    } else if (!inGame()) {
        dropRecording();
    }
}

const std::vector<std::uint8_t>& lastRecording() {
    return recorder.lastGame;
}

int lastGameCount() {
    return recorder.gamesEnded;
}
