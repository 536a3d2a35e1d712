// Playing a recorded game back: the game set up as it started, then each pass as it was played,
// through the same play code, with the clock each pass read held for it.
#include "play/playback.h"

#include "media/assets.h"
#include "media/clips.h"
#include "play/coin.h"
#include "play/gameState.h"
#include "play/newGame.h"
#include "play/playFrame.h"
#include "play/player.h"
#include "play/playerSlots.h"
#include "play/recorder.h"
#include "system/clock.h"

// Replays a recorded game through the live play code, holding the pass clock at each recorded time
// so that timers and motion come out as first played. beginPlayback checks the header and rebuilds
// the start; playBackPass then runs one recorded pass per call until the game ends or the
// recording is refused. playRecording drives both in a loop. The characters, field and timers are
// the program's own globals, so a replay overwrites them; only the game state and the held time
// are put back after each call.
bool loadPlayPictures() {
    if (!loadPictures()) {
        return false;
    }
    setClips();
    for (const PlayerSlot& slot : playerSlots) {
        slot.player.picture = slot.sheet;
    }
    return true;
}

static HeldKeys keysOf(std::uint32_t bits) {
    return HeldKeys{(bits & kHeldUp) != 0, (bits & kHeldDown) != 0, (bits & kHeldLeft) != 0,
                    (bits & kHeldRight) != 0};
}

// What the players held at the pass's drawing, as the recording says: on the keys and the pads.
static void holdRecordedKeys(std::uint32_t inputs, int players) {
    for (int i = 0; i < players; ++i) {
        Player& player = playerSlots[i].player;
        // Each call recomputes the velocity from both key sets, so only after the second does it
        // match this pass.
        holdPadKeys(player, keysOf(heldBits(inputs, i, kHeldPadShift)));
        holdKeys(player, keysOf(heldBits(inputs, i, kHeldKeysShift)));
    }
}

// Always returns false, so callers can return it directly; setting ended makes later playBackPass
// calls stop at once.
static bool refuse(Playback& playback, RecordingError error, const std::string& message) {
    playback.result.ok = false;
    playback.result.error = error;
    playback.result.message = message;
    playback.ended = true;
    return false;
}

// The running game's time and screen, kept round a recorded pass and a recorded start.
struct RunningGame {
    bool held;
    // Meaningful only while held is true.
    Uint32 ticks;
    GameState state;
};
static RunningGame keepRunningGame() {
    RunningGame running{false, 0, gameState};
    running.held = passTimeHeld(&running.ticks);
    return running;
}
// Releases the clock if it was not held before; otherwise the running game would go on reading the
// recorded time.
static void resumeRunningGame(const RunningGame& running) {
    gameState = running.state;
    if (running.held) {
        holdPassTime(running.ticks);
    } else {
        releasePassTime();
    }
}

bool beginPlayback(Playback& playback, const Recording& recording) {
    playback = Playback{};
    playback.recording = recording;
    const RecordingHeader& header = recording.header;
    playback.result.players = header.players;
    if (header.gameVersion != thisGameVersion()) {
        return refuse(playback, RecordingError::NotThisGame,
                      "recorded by version " + header.gameVersion + "; this is " +
                          thisGameVersion());
    }
    // setUpGame indexes the start rows and player slots by this count, so it is checked first.
    if (header.players != 1 && header.players != 2) {
        return refuse(playback, RecordingError::Malformed, "a game has one or two players");
    }
    if (header.coinFrame >= kCoinFrames) {
        return refuse(playback, RecordingError::Malformed, "the coin has no such frame");
    }
    RunningGame running = keepRunningGame();
    // Held before setUpGame, which starts the run timers and takes each hitTime from them.
    holdPassTime(header.startTicks);
    setUpGame(header.players, header.seed);
    // Set after setUpGame, whose parkCoin call also handles the coin, so the recorded values
    // stand.
    coin.frame = header.coinFrame;
    coin.xVel = header.coinXVel;
    coin.yVel = header.coinYVel;
    resumeRunningGame(running);
    playback.lastTicks = header.startTicks;
    return true;
}

// Runs after next has moved on, so passes includes the one just played. The unsigned subtraction
// survives a clock wrap: a start at 4294967290 and a last pass at 10 give 16 ms.
static void noteScores(Playback& playback) {
    PlaybackResult& result = playback.result;
    for (int i = 0; i < result.players; ++i) {
        result.scores[i] = playerSlots[i].timer.score;
    }
    result.passes = static_cast<std::uint32_t>(playback.next);
    result.durationMs = playback.lastTicks - playback.recording.header.startTicks;
}

// One pass as the main loop played it: the unrun time skipped, the keys and the pause as they
// stood at the drawing, then play's step, or the pause's.
static void playRecordedPass(const PassInput& pass, Uint32 lastTicks, int players) {
    holdPassTime(pass.ticks);
    skipUnrunTime(lastTicks, pass.ticks);
    holdRecordedKeys(pass.inputs, players);
    if ((pass.inputs & kPausedBit) != 0) {
        gameState = STATE_PAUSE;
        // The next unpaused pass restarts the timers of characters not falling, through
        // advancePlay.
        freezeRunTimers();
    } else {
        // Set before the step, so a STATE_GAME_OVER found afterwards comes from this pass.
        gameState = STATE_PLAY;
        advancePlay();
    }
}

bool playBackPass(Playback& playback) {
    if (playback.ended) {
        return false;
    }
    const std::vector<PassInput>& passes = playback.recording.passes;
    // An empty recording is refused here on the first call.
    if (playback.next >= passes.size()) {
        return refuse(playback, RecordingError::NoEnd,
                      "the recording stops before the game ends, after " +
                          std::to_string(passes.size()) + " passes");
    }
    RunningGame running = keepRunningGame();
    const PassInput& pass = passes[playback.next];
    playRecordedPass(pass, playback.lastTicks, playback.recording.header.players);
    // Read before resumeRunningGame overwrites gameState.
    bool over = gameState == STATE_GAME_OVER;
    resumeRunningGame(running);
    playback.lastTicks = pass.ticks;
    ++playback.next;
    noteScores(playback);
    // If the game ends on pass 40 of 50, next is 40 and the recording is refused, with the scores
    // already noted.
    if (over && playback.next < passes.size()) {
        return refuse(playback, RecordingError::Malformed,
                      "the game ends at pass " + std::to_string(playback.next) +
                          " but the recording goes on");
    }
    if (over) {
        playback.ended = true;
        playback.result.ok = true;
    }
    // True for the final pass too, so its picture can still be drawn; the next call returns false.
    return true;
}

bool playbackPaused(const Playback& playback) {
    return playback.next > 0 &&
           (playback.recording.passes[playback.next - 1].inputs & kPausedBit) != 0;
}

bool clockTooFast(const Recording& recording) {
    std::uint64_t flownMs = 0;
    std::uint32_t flownPasses = 0;
    Uint32 lastTicks = recording.header.startTicks;
    for (const PassInput& pass : recording.passes) {
        Uint32 step = pass.ticks - lastTicks;
        // Moved on even for passes left out, so each step spans just one pass.
        lastTicks = pass.ticks;
        if ((pass.inputs & kPausedBit) != 0 || step > kLongestPassGapMs) {
            continue;
        }
        flownMs += step;
        ++flownPasses;
    }
    // Multiplying in 64 bits avoids rounding and a division by zero. With a 33 ms frame the bound
    // is 66 ms, so 100 flown passes may total 6600 ms but not 6601.
    return flownPasses >= kFewestPassesForPace &&
           flownMs > static_cast<std::uint64_t>(flownPasses) * kCoarsestMeanStepMs;
}

PlaybackResult playRecording(const Recording& recording) {
    Playback playback;
    if (clockTooFast(recording)) {
        refuse(playback, RecordingError::ClockTooFast,
               "the game's clock runs on more than " + std::to_string(kCoarsestMeanStepMs) +
                   " ms a pass; a game plays a pass every " + std::to_string(kFramePeriodMs) +
                   " ms");
        return playback.result;
    }
    if (beginPlayback(playback, recording)) {
        // Ends because each call either advances next or sets ended.
        while (playBackPass(playback)) {
        }
    }
    return playback.result;
}

PlaybackResult playRecording(const std::uint8_t* bytes, std::size_t size) {
    ReadResult read = readRecording(bytes, size);
    if (!read.ok()) {
        PlaybackResult refused;
        refused.error = read.error;
        refused.message = read.message;
        return refused;
    }
    return playRecording(read.recording);
}
