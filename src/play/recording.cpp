// A recorded game's file: the header, runs of passes alike as variable-length numbers, the end.
#include "play/recording.h"

#include <cstdint>

// A run's tag: how many passes it holds, shifted past two flags that say whether a new clock
// step and new inputs follow the tag. A tag of 0 ends the recording.
static constexpr std::uint32_t kNewStep = 1u << 0;
static constexpr std::uint32_t kNewInputs = 1u << 1;
// The count sits above the two flags: 90 passes alike with new inputs make the tag (90 << 2) | 2 =
// 362.
static constexpr int kRunShift = 2;
// A run this long still leaves its tag within 32 bits, which readRun demands; addPass starts
// another run once it is reached.
static constexpr std::uint32_t kLongestRun = 0xFFFFFFFFu >> kRunShift;
// No run can be taken for the end: a run holds at least one pass, so its tag is 4 or more.
static constexpr std::uint8_t kEndTag = 0;
// Before the first run the reader knows a step of one frame and nothing held.
static constexpr std::int64_t kFirstStep = 33;
static constexpr int kMostNumberBytes = 10; // a 64-bit number, 7 bits a byte
// Used only to reserve room. The last 2 allow one byte for each coin velocity; a fast one takes
// more, and the vector then grows by itself.
static constexpr std::size_t kHeaderBytes = 4 + 1 + 1 + 1 + 4 + 4 + 1 + 2; // and the version

const char* recordingErrorName(RecordingError error) {
    switch (error) {
    case RecordingError::None:
        return "";
    case RecordingError::Truncated:
        return "truncated";
    case RecordingError::Malformed:
        return "malformed";
    case RecordingError::TooLarge:
        return "too-large";
    case RecordingError::FutureVersion:
        return "future-version";
    case RecordingError::NotThisGame:
        return "not-this-game";
    case RecordingError::TicksBackwards:
        return "ticks-backwards";
    case RecordingError::NoEnd:
        return "no-end";
    case RecordingError::ClockTooFast:
        return "clock-too-fast";
    }
    // Reached only by a value that is none of the enumerators; the switch has no default, so a
    // compiler can warn when a new one lacks its name.
    return "malformed";
}

namespace {

// The lowest 7 bits go first, and a set top bit says another byte follows: 300 becomes 0xAC 0x02,
// while anything below 128 takes one byte.
void putNumber(std::vector<std::uint8_t>& out, std::uint64_t value) {
    constexpr std::uint8_t kMore = 0x80;
    while (value >= kMore) {
        out.push_back(static_cast<std::uint8_t>(value | kMore));
        value >>= 7;
    }
    out.push_back(static_cast<std::uint8_t>(value));
}

// A signed step as an unsigned number: 0, -1, 1, -2 ... as 0, 1, 2, 3 ...
std::uint64_t zigzag(std::int64_t value) {
    // The right shift gives all ones for a negative value and zero otherwise, so -3 becomes -6
    // with every bit flipped, which is 5, and 33 becomes 66. Small steps either way thus stay
    // short in putNumber.
    return (static_cast<std::uint64_t>(value) << 1) ^ static_cast<std::uint64_t>(value >> 63);
}
std::int64_t unzigzag(std::uint64_t value) {
    // The lowest bit carries the sign: 5 gives 2 with every bit flipped, which is -3.
    return static_cast<std::int64_t>(value >> 1) ^ -static_cast<std::int64_t>(value & 1);
}

// Lowest byte first whatever the machine's own order, as Reader::word puts it together again.
void putWord(std::vector<std::uint8_t>& out, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    }
}

// The order and width of these fields are the format: readHeader takes them in the same order, so
// a change here needs one there and a new kRecordingVersion.
void writeHeader(std::vector<std::uint8_t>& out, const RecordingHeader& header) {
    out.insert(out.end(), kRecordingMagic, kRecordingMagic + sizeof kRecordingMagic);
    out.push_back(static_cast<std::uint8_t>(header.version));
    // Cut to the length readHeader accepts, which also keeps the size within its single byte.
    std::string version = header.gameVersion.substr(0, kMostGameVersionBytes);
    out.push_back(static_cast<std::uint8_t>(version.size()));
    out.insert(out.end(), version.begin(), version.end());
    out.push_back(static_cast<std::uint8_t>(header.players));
    putWord(out, header.seed);
    putWord(out, header.startTicks);
    out.push_back(header.coinFrame);
    putNumber(out, zigzag(header.coinXVel));
    putNumber(out, zigzag(header.coinYVel));
}

// The reader's place in the bytes, and the first fault it met.
class Reader {
  public:
    Reader(const std::uint8_t* bytes, std::size_t size) : bytes_(bytes), size_(size) {}

    // Later faults do not replace the first, which is the one reported. The result is always
    // false, so a caller can record a fault and give up in one return.
    bool fail(RecordingError error, const std::string& message) {
        if (error_ == RecordingError::None) {
            error_ = error;
            message_ = message;
        }
        return false;
    }
    bool atEnd() const { return at_ == size_; }
    // Every other read goes through here, so this one test keeps them all within the buffer.
    bool byte(std::uint8_t& value) {
        if (at_ >= size_) {
            return fail(RecordingError::Truncated, "the recording stops in the middle");
        }
        value = bytes_[at_++];
        return true;
    }
    bool word(std::uint32_t& value) {
        value = 0;
        for (int i = 0; i < 4; ++i) {
            std::uint8_t b = 0;
            if (!byte(b)) {
                return false;
            }
            value |= static_cast<std::uint32_t>(b) << (8 * i);
        }
        return true;
    }
    // Ten bytes at most, so the largest shift is 63 and stays below the 64 bits of the value; a
    // tenth byte that still asks for more is malformed.
    bool number(std::uint64_t& value) {
        value = 0;
        for (int i = 0; i < kMostNumberBytes; ++i) {
            std::uint8_t b = 0;
            if (!byte(b)) {
                return false;
            }
            value |= static_cast<std::uint64_t>(b & 0x7F) << (7 * i);
            if ((b & 0x80) == 0) {
                return true;
            }
        }
        return fail(RecordingError::Malformed, "a number in the recording runs on too long");
    }
    // Appends to value without clearing it, so the caller hands in an empty string.
    bool text(std::string& value, std::size_t length) {
        for (std::size_t i = 0; i < length; ++i) {
            std::uint8_t b = 0;
            if (!byte(b)) {
                return false;
            }
            value.push_back(static_cast<char>(b));
        }
        return true;
    }
    RecordingError error() const { return error_; }
    const std::string& message() const { return message_; }

  private:
    const std::uint8_t* bytes_;
    std::size_t size_;
    std::size_t at_ = 0;
    RecordingError error_ = RecordingError::None;
    std::string message_;
};

bool isVersionCharacter(char c) {
    // Printable ASCII without space, quote or backslash. Bytes from 0x80 up fail whether char is
    // signed (negative, below the space) or not (above 0x7F).
    return c > ' ' && c < 0x7F && c != '"' && c != '\\';
}

// The coded number may hold 64 bits, so the range is tested before it is narrowed to the header's
// 32.
bool velocity(Reader& in, std::uint64_t coded, std::int32_t& value) {
    std::int64_t wide = unzigzag(coded);
    if (wide < INT32_MIN || wide > INT32_MAX) {
        return in.fail(RecordingError::Malformed, "the coin flies faster than anything can");
    }
    value = static_cast<std::int32_t>(wide);
    return true;
}

bool readHeader(Reader& in, RecordingHeader& header) {
    char magic[sizeof kRecordingMagic] = {};
    for (char& c : magic) {
        std::uint8_t b = 0;
        if (!in.byte(b)) {
            return false;
        }
        c = static_cast<char>(b);
        // Compared byte by byte, so a short file of another kind is told apart at its first
        // differing byte; only one that matches as far as it goes counts as truncated.
        if (c != kRecordingMagic[&c - magic]) {
            return in.fail(RecordingError::NotThisGame, "not a recording of this game");
        }
    }
    std::uint8_t version = 0, length = 0, players = 0;
    if (!in.byte(version)) {
        return false;
    }
    // Tested before anything further is read, since a newer format may lay out the rest
    // differently.
    if (version > kRecordingVersion) {
        return in.fail(RecordingError::FutureVersion,
                       "recorded in format " + std::to_string(version) + "; this game reads " +
                           std::to_string(kRecordingVersion));
    }
    if (version < 1) {
        return in.fail(RecordingError::Malformed, "no such format as 0");
    }
    header.version = version;
    // The text is read before its length is judged: the length byte allows at most 255, and a file
    // that ends inside the text is reported as truncated.
    if (!in.byte(length) || !in.text(header.gameVersion, length)) {
        return false;
    }
    bool plain = length > 0 && length <= kMostGameVersionBytes;
    for (char c : header.gameVersion) {
        plain = plain && isVersionCharacter(c);
    }
    if (!plain) {
        return in.fail(RecordingError::Malformed, "the game's version is no version");
    }
    if (!in.byte(players) || !in.word(header.seed) || !in.word(header.startTicks)) {
        return false;
    }
    if (players != 1 && players != 2) {
        return in.fail(RecordingError::Malformed, "a game has one or two players");
    }
    header.players = players;
    std::uint64_t xVel = 0, yVel = 0;
    if (!in.byte(header.coinFrame) || !in.number(xVel) || !in.number(yVel)) {
        return false;
    }
    return velocity(in, xVel, header.coinXVel) && velocity(in, yVel, header.coinYVel);
}

// One run: its flags' new step and inputs, then as many passes alike as its tag says.
struct RunState {
    // These starting values must equal what RecordingWriter::begin leaves as already written, or a
    // first run without flags would be read wrongly.
    std::int64_t step = kFirstStep;
    std::uint32_t inputs = 0;
    // Wraps at 32 bits as the game's clock does, so the length of the game is measured by span
    // instead.
    std::uint32_t ticks = 0;
    std::uint64_t span = 0; // ms from the start to the last pass read
};

bool readRun(Reader& in, std::uint64_t tag, RunState& run, Recording& recording) {
    std::uint64_t count = tag >> kRunShift;
    // Tags 1 to 3 carry flags but no pass. Tags beyond 32 bits are refused too, as kLongestRun
    // keeps the writer from making them.
    if (count == 0 || tag > 0xFFFFFFFFu) {
        return in.fail(RecordingError::Malformed, "a run of passes holds none");
    }
    if ((tag & kNewStep) != 0) {
        std::uint64_t coded = 0;
        if (!in.number(coded)) {
            return false;
        }
        run.step = unzigzag(coded);
        if (run.step < 0) {
            return in.fail(RecordingError::TicksBackwards,
                           "the clock goes back " +
                               std::to_string(0 - static_cast<std::uint64_t>(run.step)) +
                               " ms after pass " + std::to_string(recording.passes.size()));
        }
        // Bounded here, so no product or sum below can overflow.
        if (static_cast<std::uint64_t>(run.step) > kMostRecordedMs) {
            return in.fail(RecordingError::TooLarge, "a pass longer than the clock can time");
        }
    }
    if ((tag & kNewInputs) != 0) {
        std::uint64_t inputs = 0;
        if (!in.number(inputs)) {
            return false;
        }
        std::uint32_t allowed = kAllInputBits;
        if (recording.header.players == 1) {
            // Clears player 2's byte, bits 8 to 15, leaving 0x100FF: player 1's byte and the
            // pause.
            allowed &= ~(0xFFu << kPlayerHeldShift);
        }
        // Compared at 64 bits, before the narrowing below could drop a stray high bit unnoticed.
        if ((inputs & ~static_cast<std::uint64_t>(allowed)) != 0) {
            return in.fail(RecordingError::Malformed, "keys held that nobody plays");
        }
        run.inputs = static_cast<std::uint32_t>(inputs);
    }
    // Tested before the passes are added: a tag of a few bytes can claim a billion passes, and
    // must not make the vector grow to hold them.
    if (recording.passes.size() + count > kMostRecordedPasses) {
        return in.fail(RecordingError::TooLarge, "more passes than a game may last");
    }
    run.span += count * static_cast<std::uint64_t>(run.step);
    if (run.span > kMostRecordedMs) {
        return in.fail(RecordingError::TooLarge, "a longer game than the clock can time");
    }
    // From ticks 1000, a run of three at 33 ms gives passes at 1033, 1066 and 1099, all with the
    // same inputs.
    for (std::uint64_t i = 0; i < count; ++i) {
        run.ticks += static_cast<std::uint32_t>(run.step);
        recording.passes.push_back(PassInput{run.ticks, run.inputs});
    }
    return true;
}

} // namespace

ReadResult readRecording(const std::uint8_t* bytes, std::size_t size) {
    ReadResult result;
    if (size > kMostRecordingBytes) {
        result.error = RecordingError::TooLarge;
        result.message = "a recording is at most " + std::to_string(kMostRecordingBytes) + " bytes";
        return result;
    }
    Reader in(bytes, size);
    Recording& recording = result.recording;
    if (readHeader(in, recording.header)) {
        RunState run;
        run.ticks = recording.header.startTicks;
        for (;;) {
            std::uint64_t tag = 0;
            // Bytes that run out before an end tag leave the loop here, with Truncated already
            // noted by the reader.
            if (!in.number(tag)) {
                break;
            }
            if (tag == kEndTag) {
                if (!in.atEnd()) {
                    in.fail(RecordingError::Malformed, "bytes after the recording's end");
                } else if (recording.passes.empty()) {
                    in.fail(RecordingError::Malformed, "a recording of no pass");
                }
                break;
            }
            if (!readRun(in, tag, run, recording)) {
                break;
            }
        }
    }
    result.error = in.error();
    result.message = in.message();
    // A fault may come after many good passes; what was read of them is thrown away, so no caller
    // can play half a game.
    if (!result.ok()) {
        result.recording = Recording{};
    }
    return result;
}

// Goes through the same writer as a game being recorded, so equal passes give equal bytes.
std::vector<std::uint8_t> writeRecording(const Recording& recording) {
    RecordingWriter writer;
    writer.begin(recording.header);
    for (const PassInput& pass : recording.passes) {
        writer.addPass(pass);
    }
    return writer.finish();
}

void RecordingWriter::begin(const RecordingHeader& header) {
    *this = RecordingWriter{};
    bytes_.reserve(kHeaderBytes + header.gameVersion.size() + 1024);
    writeHeader(bytes_, header);
    // The first pass's step is counted from the start's clock, just as readRecording begins its
    // ticks there.
    lastTicks_ = header.startTicks;
    writtenDelta_ = kFirstStep;
    runDelta_ = kFirstStep;
}

void RecordingWriter::flushRun() {
    if (runLength_ == 0) {
        return;
    }
    // Compared with what was last written, not with zero: a value is repeated only when it
    // changes. Starting with Up held for 100 passes at 33 ms, the tag is (100 << 2) | 2 = 402,
    // written 0x92 0x03, and the inputs follow as 1.
    std::uint32_t flags = (runDelta_ != writtenDelta_ ? kNewStep : 0) |
                          (runInputs_ != writtenInputs_ ? kNewInputs : 0);
    putNumber(bytes_, (static_cast<std::uint64_t>(runLength_) << kRunShift) | flags);
    // The step goes before the inputs, the order in which readRun takes them.
    if ((flags & kNewStep) != 0) {
        putNumber(bytes_, zigzag(runDelta_));
    }
    if ((flags & kNewInputs) != 0) {
        putNumber(bytes_, runInputs_);
    }
    writtenDelta_ = runDelta_;
    writtenInputs_ = runInputs_;
    runLength_ = 0;
}

void RecordingWriter::addPass(const PassInput& pass) {
    // The clock's step as a signed 32-bit difference: a clock that wrapped steps on.
    std::int64_t delta = static_cast<std::int32_t>(pass.ticks - lastTicks_);
    lastTicks_ = pass.ticks;
    // The run in hand is written only when a pass differs from it or it is full: steps of 33, 33
    // and 34 write a run of two when the third arrives.
    if (runLength_ > 0 &&
        (delta != runDelta_ || pass.inputs != runInputs_ || runLength_ == kLongestRun)) {
        flushRun();
    }
    runDelta_ = delta;
    runInputs_ = pass.inputs;
    ++runLength_;
    ++passes_;
}

std::vector<std::uint8_t> RecordingWriter::finish() {
    // The run in hand is not yet in the bytes, so it must be flushed before the end mark.
    flushRun();
    bytes_.push_back(kEndTag);
    std::vector<std::uint8_t> done;
    // Hands the bytes over without copying them. After the reset below passes() is 0, and begin
    // must come before the next addPass, or the bytes would have no header.
    done.swap(bytes_);
    *this = RecordingWriter{};
    return done;
}
