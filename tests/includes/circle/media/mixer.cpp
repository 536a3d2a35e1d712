// Plays at the level the level module keeps.
#include "media/mixer.h"

#include "media/level.h"

void playSound() {
    currentLevel();
}
