// The game's dice: a PCG generator seeded at each game's start, behind a seam the tests replace.
#include "play/randomNumbers.h"

#include <chrono>
#include <cstdlib>
#include <random>

DiceState dice;

// PCG32 (O'Neill): a 64-bit linear congruential state, its top bits permuted. Small, fast, and
// it deals the same rolls on every compiler and C library, where rand() did not.
static constexpr std::uint64_t kMultiplier = 6364136223846793005ull;
static constexpr std::uint64_t kIncrement = 1442695040888963407ull;

static std::uint32_t nextWord() {
    std::uint64_t old = dice.state;
    dice.state = old * kMultiplier + kIncrement;
    auto xorShifted = static_cast<std::uint32_t>(((old >> 18u) ^ old) >> 27u);
    auto rotation = static_cast<std::uint32_t>(old >> 59u);
    return (xorShifted >> rotation) | (xorShifted << ((32u - rotation) & 31u));
}

static int gameRoll() {
    return static_cast<int>(nextWord() >> 1);
}
static_assert(kLargestRoll == (0xFFFFFFFFu >> 1), "a roll is the generator's top 31 bits");
static_assert(RAND_MAX == kLargestRoll, "the rolls keep the range rand() had");

void seedDice(std::uint32_t seed) {
    dice.state = 0;
    nextWord();
    dice.state += seed;
    nextWord();
}

// The system's entropy where there is some, mixed with the clock, which always changes.
static std::uint32_t clockAndEntropy() {
    std::uint32_t entropy = 0;
    try {
        entropy = std::random_device{}();
    } catch (...) {
        entropy = 0; // no entropy device: the clock alone
    }
    auto now = std::chrono::high_resolution_clock::now().time_since_epoch().count();
    return entropy ^ static_cast<std::uint32_t>(now) ^ static_cast<std::uint32_t>(now >> 32);
}

static RandomSource randomSource = gameRoll;
static SeedSource seedSource = clockAndEntropy;

int nextRandom() {
    return randomSource();
}

void setRandomSource(RandomSource source) {
    randomSource = source != nullptr ? source : gameRoll;
}

std::uint32_t freshSeed() {
    return seedSource();
}

void setSeedSource(SeedSource source) {
    seedSource = source != nullptr ? source : clockAndEntropy;
}
