// A recorded game: what play read in each pass of one game, its small binary file, read and
// written. Pure: no SDL, no files; the recorder (play/recorder.h) fills one as a game is played,
// the playback (play/playback.h) plays one through the game's own code.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The file: "NBLR", the format's version, the game's version, the players, the dice's seed, the
// clock at the start and the coin as it stood, then the passes, coded as runs of passes alike (most
// passes of a game are 33 ms on from the one before with nothing new held), then an end mark.
inline constexpr char kRecordingMagic[4] = {'N', 'B', 'L', 'R'};
constexpr int kRecordingVersion = 1;
// The most a recording may hold: a game is a few kB a minute, so this is days of play.
constexpr std::size_t kMostRecordingBytes = 1024 * 1024;
// Three hours of passes at 30 a second: a longer game is refused as too large.
constexpr std::uint32_t kMostRecordedPasses = 3 * 60 * 60 * 30;
// The clock's span may not reach half its range, so the run timers' differences never wrap.
constexpr std::uint64_t kMostRecordedMs = 0x7FFFFFFFull;
// The longest version text a recording carries.
constexpr std::size_t kMostGameVersionBytes = 32;

// The directions a player holds, one bit each, as held on the keys and on a pad (a player may
// hold both), for each player, and whether the game stood paused at the pass's drawing.
constexpr std::uint32_t kHeldUp = 1u << 0;
constexpr std::uint32_t kHeldDown = 1u << 1;
constexpr std::uint32_t kHeldLeft = 1u << 2;
constexpr std::uint32_t kHeldRight = 1u << 3;
constexpr int kHeldKeysShift = 0;   // a player's keys, from bit 0 of the player's byte
constexpr int kHeldPadShift = 4;    // the player's pads, from bit 4
constexpr int kPlayerHeldShift = 8; // player 2's byte follows player 1's
constexpr std::uint32_t kPausedBit = 1u << 16;
constexpr std::uint32_t kAllInputBits = 0x1FFFF;

// One pass as play saw it: the clock the pass read and what was held at its drawing.
struct PassInput {
    std::uint32_t ticks;  // the game's clock through the pass (SDL ticks, ms; it may wrap)
    std::uint32_t inputs; // kHeld* bits per player, kPausedBit
    bool operator==(const PassInput& other) const {
        return ticks == other.ticks && inputs == other.inputs;
    }
};

// The directions one player (0 or 1) holds in a pass, on the keys or the pads.
inline std::uint32_t heldBits(std::uint32_t inputs, int player, int shift) {
    return (inputs >> (player * kPlayerHeldShift + shift)) & 0xFu;
}
inline std::uint32_t withHeldBits(std::uint32_t inputs, int player, int shift, std::uint32_t bits) {
    int at = player * kPlayerHeldShift + shift;
    return (inputs & ~(0xFu << at)) | ((bits & 0xFu) << at);
}

struct RecordingHeader {
    int version = kRecordingVersion;
    std::string gameVersion;      // the game that played it, as --version says
    int players = 1;              // 1 or 2
    std::uint32_t seed = 0;       // the dice's seed at the game's start
    std::uint32_t startTicks = 0; // the clock of the pass in which the game started
    // The coin as the game before left it, which a start does not set: its spin's frame and its
    // drift while parked.
    std::uint8_t coinFrame = 0;
    std::int32_t coinXVel = 0;
    std::int32_t coinYVel = 0;
};

// One game, from the pass after its start to the pass in which it ended.
struct Recording {
    RecordingHeader header;
    std::vector<PassInput> passes;
};

// Why a recording was refused. The names are those the verifier prints.
enum class RecordingError {
    None,
    Truncated,      // it stops in the middle, or before its end mark
    Malformed,      // not as the format writes it
    TooLarge,       // over kMostRecordingBytes, or more passes or time than a game may have
    FutureVersion,  // a format newer than this game reads
    NotThisGame,    // not a recording of this game (another file, or another version's game)
    TicksBackwards, // a pass's clock before the one before it
    NoEnd,          // it stops before the game ends (found by playing it)
    ClockTooFast,   // its clock runs on further each pass than any machine plays a game
};
// "truncated", "malformed", "too-large", "future-version", "not-this-game", "ticks-backwards",
// "no-end", "clock-too-fast" ("" for None).
const char* recordingErrorName(RecordingError error);

struct ReadResult {
    RecordingError error = RecordingError::None;
    std::string message; // one line for a player; empty when read
    Recording recording; // whole only when error is None
    bool ok() const { return error == RecordingError::None; }
};

// Reads a recording's bytes, checking every rule of the format; never reads past size.
ReadResult readRecording(const std::uint8_t* bytes, std::size_t size);
// The bytes of a recording, runs of passes alike written once.
std::vector<std::uint8_t> writeRecording(const Recording& recording);

// Writes a recording pass by pass as a game goes on, keeping only the bytes and the run in hand.
class RecordingWriter {
  public:
    void begin(const RecordingHeader& header);
    void addPass(const PassInput& pass);
    // The whole recording with its end mark; the writer is empty afterwards.
    std::vector<std::uint8_t> finish();
    std::uint32_t passes() const { return passes_; }

  private:
    void flushRun();

    std::vector<std::uint8_t> bytes_;
    std::uint32_t lastTicks_ = 0;
    std::int64_t writtenDelta_ = 0; // as the reader knows them before the run in hand
    std::uint32_t writtenInputs_ = 0;
    std::int64_t runDelta_ = 0; // the run in hand: passes alike
    std::uint32_t runInputs_ = 0;
    std::uint32_t runLength_ = 0;
    std::uint32_t passes_ = 0;
};
