// The dice of the game: its own small seeded generator, the same rolls from the same seed on
// every platform (so a recorded game plays again alike anywhere), replaceable so tests choose
// every roll.
#pragma once

#include <cstdint>

using RandomSource = int (*)();
// Where a new game's seed comes from: the clock and the system's entropy, unless a test chose.
using SeedSource = std::uint32_t (*)();

// The generator's state, one record, reset with the game's.
struct DiceState {
    std::uint64_t state = 0;
};
extern DiceState dice;

// The largest roll: RAND_MAX of the C libraries the game is built with, which the rolls once were.
constexpr int kLargestRoll = 0x7FFFFFFF;

// The next roll, 0 to kLargestRoll, from the game's generator unless a test installed its own
// source.
int nextRandom();
// Installs a test's source (its rolls must not be negative); null restores the game's generator.
void setRandomSource(RandomSource source);
// Seeds the game's generator: the same seed deals the same rolls.
void seedDice(std::uint32_t seed);
// A seed for a new game, from the clock and the system's entropy, or the test's seed source.
std::uint32_t freshSeed();
// Installs a test's seed source; null restores the clock and entropy.
void setSeedSource(SeedSource source);
