// The mute switch and the volume steps, given to every mixer channel and to the music alike.
#include "media/volume.h"

#include <SDL_mixer.h>

#include "media/sound.h"

SoundVolume soundVolume;
SoundLevel& soundLevel = soundVolume.soundLevel;

int mixerVolume(const SoundLevel& level) {
    if (level.muted) {
        return 0;
    }
    return MIX_MAX_VOLUME * level.step / kLoudestStep;
}

void applySoundLevel() {
    // A browser's mixer opens later and takes the level then.
    if (!mixerIsOpen()) {
        return;
    }
    int volume = mixerVolume(soundLevel);
    Mix_Volume(-1, volume); // -1: every channel
    Mix_VolumeMusic(volume);
}

void toggleMute() {
    soundLevel.muted = !soundLevel.muted;
    applySoundLevel();
}

bool changeVolume(int steps) {
    int wanted = soundLevel.step + steps;
    if (wanted < kQuietestStep) {
        wanted = kQuietestStep;
    }
    if (wanted > kLoudestStep) {
        wanted = kLoudestStep;
    }
    bool changed = wanted != soundLevel.step || soundLevel.muted;
    soundLevel.step = wanted;
    soundLevel.muted = false;
    applySoundLevel();
    return changed;
}
