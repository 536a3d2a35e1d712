// The game's dice: the C runtime's rand() behind a seam the tests can replace.
#include "play/randomNumbers.h"

#include <cstdlib>

static int runtimeRandom() {
    return std::rand();
}

static RandomSource randomSource = runtimeRandom;

int nextRandom() {
    return randomSource();
}

void setRandomSource(RandomSource source) {
    randomSource = source != nullptr ? source : runtimeRandom;
}
