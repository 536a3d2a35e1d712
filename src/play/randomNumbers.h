// The dice of the game: the C runtime's rand(), replaceable so tests choose every roll.
#pragma once

using RandomSource = int (*)();

// The next roll, from rand() unless a test installed its own source.
int nextRandom();
// Installs a test's source; null restores rand().
void setRandomSource(RandomSource source);
