// The level the game plays at, and the mixer volume a level stands for.
#include "media/volume.h"

#include <SDL_mixer.h>

SoundVolume soundVolume;
SoundLevel& soundLevel = soundVolume.soundLevel;

int mixerVolume(const SoundLevel& level) {
    if (level.muted) {
        return 0;
    }
    return MIX_MAX_VOLUME * level.step / kLoudestStep;
}
