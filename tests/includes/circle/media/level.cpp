// Tells the mixer of every change, as the mixer asks it: each needs the other.
#include "media/level.h"

#include "media/mixer.h"

int currentLevel() {
    playSound();
    return 0;
}
