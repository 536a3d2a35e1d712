// The recording's file: what the writer writes reads back as it was, small, and every way a file
// can be wrong is refused with its own reason, never read past its end.
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "play/playback.h"
#include "play/randomNumbers.h"
#include "play/recording.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

Recording aGame(int players, std::uint32_t passes) {
    Recording recording;
    recording.header.gameVersion = "1.0.0";
    recording.header.players = players;
    recording.header.seed = 0xDEADBEEF;
    recording.header.startTicks = 0xFFFFF000; // the clock wraps during the game
    recording.header.coinFrame = 7;
    recording.header.coinXVel = -5;
    std::uint32_t ticks = recording.header.startTicks;
    for (std::uint32_t i = 0; i < passes; ++i) {
        ticks += i % 97 == 0 ? 34 : 33; // now and then a pass a little late
        std::uint32_t inputs = (i / 40) % 3 == 0 ? kHeldUp : 0;
        if (players == 2 && i % 50 < 5) {
            inputs = withHeldBits(inputs, 1, kHeldPadShift, kHeldLeft | kHeldDown);
        }
        if (i > 300 && i < 330) {
            inputs = kPausedBit;
        }
        recording.passes.push_back(PassInput{ticks, inputs});
    }
    return recording;
}

TEST(Recording, WhatIsWrittenReadsBackAsItWasAndAMinuteTakesAFewHundredBytes) {
    for (int players : {1, 2}) {
        const Recording game = aGame(players, 1800); // a minute of passes
        const Bytes bytes = writeRecording(game);
        ReadResult read = readRecording(bytes.data(), bytes.size());
        ASSERT_TRUE(read.ok()) << read.message;
        EXPECT_EQ(read.recording.header.gameVersion, "1.0.0");
        EXPECT_EQ(read.recording.header.players, players);
        EXPECT_EQ(read.recording.header.seed, 0xDEADBEEFu);
        EXPECT_EQ(read.recording.header.startTicks, 0xFFFFF000u);
        EXPECT_EQ(read.recording.header.coinFrame, 7);
        EXPECT_EQ(read.recording.header.coinXVel, -5);
        EXPECT_TRUE(read.recording.passes == game.passes);
        EXPECT_LT(bytes.size(), players == 1 ? 400u : 1200u) << players << " players";
    }
}

// The header of a one-player game of version "1.0.0", up to the first run.
Bytes header(std::uint8_t players = 1) {
    Bytes bytes = {'N', 'B', 'L', 'R', 1, 5, '1', '.', '0', '.', '0', players};
    bytes.insert(bytes.end(), {1, 2, 3, 4, 0, 0, 0, 0}); // the seed, the start's clock
    bytes.insert(bytes.end(), {0, 0, 0});                // the coin's frame and drift
    return bytes;
}

Bytes with(Bytes bytes, const Bytes& more) {
    bytes.insert(bytes.end(), more.begin(), more.end());
    return bytes;
}

// Tags: a run of n passes is n << 2, with 1 for a new step and 2 for new inputs after it.
constexpr std::uint8_t kRunOfTwo = 2 << 2;
constexpr std::uint8_t kEnd = 0;

struct Refusal {
    const char* what;
    Bytes bytes;
    RecordingError error;
};

TEST(Recording, EveryWayAFileIsWrongIsRefusedWithItsOwnReason) {
    Bytes wrongMagic = header();
    wrongMagic[0] = 'P';
    Bytes noVersion = header();
    noVersion[5] = 0;
    const Bytes whole = header();
    const Bytes cut(whole.begin(), whole.end() - 3);
    Bytes quoteInVersion = header();
    quoteInVersion[7] = '"';
    const Refusal refusals[] = {
        {"nothing at all", {}, RecordingError::Truncated},
        {"half a magic", {'N', 'B'}, RecordingError::Truncated},
        {"a header cut short", cut, RecordingError::Truncated},
        {"no end mark", with(header(), {kRunOfTwo}), RecordingError::Truncated},
        {"a step cut short", with(header(), {kRunOfTwo | 1, 0x80}), RecordingError::Truncated},
        {"another file", wrongMagic, RecordingError::NotThisGame},
        {"a PNG", {0x89, 'P', 'N', 'G', 13, 10, 26, 10}, RecordingError::NotThisGame},
        {"a newer format", {'N', 'B', 'L', 'R', 2}, RecordingError::FutureVersion},
        {"format 0", {'N', 'B', 'L', 'R', 0}, RecordingError::Malformed},
        {"no game version", noVersion, RecordingError::Malformed},
        {"a quote in the version", quoteInVersion, RecordingError::Malformed},
        {"three players", with(header(3), {kRunOfTwo, kEnd}), RecordingError::Malformed},
        {"no pass", with(header(), {kEnd}), RecordingError::Malformed},
        {"a run of no pass", with(header(), {2, 1, kEnd}), RecordingError::Malformed},
        {"bytes after the end", with(header(), {kRunOfTwo, kEnd, 0}), RecordingError::Malformed},
        {"player 2's keys in a one-player game", with(header(), {kRunOfTwo | 2, 0x80, 0x02, kEnd}),
         RecordingError::Malformed},
        {"keys nobody has", with(header(2), {kRunOfTwo | 2, 0x80, 0x80, 0x08, kEnd}),
         RecordingError::Malformed},
        {"a number that never ends",
         with(header(), Bytes{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01}),
         RecordingError::Malformed},
        {"a clock that goes back", with(header(), {kRunOfTwo | 1, 0x41, kEnd}), // -33
         RecordingError::TicksBackwards},
        {"a run of a billion passes", with(header(), {0xF0, 0xFF, 0xFF, 0xFF, 0x0F, kEnd}),
         RecordingError::TooLarge},
        {"a step of a month", with(header(), {kRunOfTwo | 1, 0x80, 0xB4, 0xE3, 0xD7, 0x09, kEnd}),
         RecordingError::TooLarge},
        {"a step beyond the clock",
         with(header(),
              {kRunOfTwo | 1, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01, kEnd}),
         RecordingError::TooLarge},
        {"over a mebibyte", with(header(), Bytes(kMostRecordingBytes, kRunOfTwo)),
         RecordingError::TooLarge},
    };
    for (const Refusal& refusal : refusals) {
        ReadResult read = readRecording(refusal.bytes.data(), refusal.bytes.size());
        EXPECT_EQ(recordingErrorName(read.error), std::string(recordingErrorName(refusal.error)))
            << refusal.what << ": " << read.message;
        EXPECT_FALSE(read.message.empty()) << refusal.what;
        EXPECT_TRUE(read.recording.passes.empty()) << refusal.what;
    }
    // And the header alone, with two passes and its end mark, is a recording.
    const Bytes least = with(header(), {kRunOfTwo, kEnd});
    EXPECT_TRUE(readRecording(least.data(), least.size()).ok());
}

TEST(Recording, TheWriterKeepsRunsWithinTheReadersLimits) {
    // A pass at the same time as the one before is kept, as a step of 0.
    Recording game = aGame(1, 3);
    game.passes.push_back(game.passes.back());
    const Bytes bytes = writeRecording(game);
    ReadResult read = readRecording(bytes.data(), bytes.size());
    ASSERT_TRUE(read.ok()) << read.message;
    EXPECT_TRUE(read.recording.passes == game.passes);
    // A game of the most passes a recording may hold is read; one more is too many.
    Recording longest = aGame(1, 0);
    longest.passes.assign(kMostRecordedPasses, PassInput{0, 0});
    std::uint32_t ticks = longest.header.startTicks;
    for (PassInput& pass : longest.passes) {
        pass.ticks = ticks += 33;
    }
    Bytes most = writeRecording(longest);
    EXPECT_TRUE(readRecording(most.data(), most.size()).ok());
    longest.passes.push_back(PassInput{ticks + 33, 0});
    most = writeRecording(longest);
    EXPECT_EQ(readRecording(most.data(), most.size()).error, RecordingError::TooLarge);
}

} // namespace

namespace {

// A recording keeps only the seed: the game's own dice must deal the same rolls from it on every
// platform and in every later build, or every kept game would play otherwise. These are the
// first rolls of two seeds, as every build must deal them.
// A game of passes each `step` ms on, but every `every`-th pass `otherStep` on, paused or not.
Recording steppedGame(std::uint32_t passes, std::uint32_t step, std::uint32_t every = 0,
                      std::uint32_t otherStep = 0, std::uint32_t otherInputs = 0) {
    Recording recording = aGame(1, 0);
    std::uint32_t ticks = recording.header.startTicks;
    for (std::uint32_t i = 1; i <= passes; ++i) {
        bool other = every != 0 && i % every == 0;
        ticks += other ? otherStep : step;
        recording.passes.push_back(PassInput{ticks, other ? otherInputs : 0});
    }
    return recording;
}

TEST(Recording, AClockSteppedCoarserThanAnyMachinePlaysIsTold) {
    struct Case {
        const char* what;
        Recording recording;
        bool tooFast;
    };
    const Case cases[] = {
        {"a game at the frame rate", aGame(1, 2000), false},
        {"a machine at half the frame rate", steppedGame(600, 66), false},
        {"a clock a little coarser than that", steppedGame(600, 67), true},
        {"steps just short of the gap the game skips", steppedGame(600, 499), true},
        // Time the game did not run, and the pause, count no flown time.
        {"a stop of the process after every other pass", steppedGame(600, 33, 2, 5000), false},
        {"long paused passes", steppedGame(600, 33, 3, 400, kPausedBit), false},
        {"long passes flown", steppedGame(600, 33, 3, 400), true},
        {"too few passes to judge", steppedGame(kFewestPassesForPace - 1, 400), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(clockTooFast(c.recording), c.tooFast) << c.what;
    }
}

TEST(Dice, TheSameSeedDealsTheSameRollsEverywhere) {
    setRandomSource(nullptr);
    seedDice(42);
    for (int roll : {1635433963, 897835604, 962320717, 571517377}) {
        EXPECT_EQ(nextRandom(), roll);
    }
    seedDice(0);
    EXPECT_EQ(nextRandom(), 1947324711);
    for (int i = 0; i < 10000; ++i) {
        int roll = nextRandom();
        ASSERT_TRUE(roll >= 0 && roll <= kLargestRoll) << roll;
    }
}

} // namespace
