// The dice of the game: the C runtime's rand(), replaceable so tests choose every roll.
#pragma once

using RandomSource = int (*)();

// The next roll, 0 to RAND_MAX, from rand() unless a test installed its own source.
int nextRandom();
// Installs a test's source (its rolls must not be negative); null restores rand().
void setRandomSource(RandomSource source);
