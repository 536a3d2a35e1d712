// How loud the game plays: the mute switch and a few volume steps, for the music and every sound.
// The level alone: the mixer (media/sound.h) plays at it and changes it.
#pragma once

constexpr int kQuietestStep = 1; // the volume keys never go silent: that is the mute's work
constexpr int kLoudestStep = 5;

struct SoundLevel {
    bool muted;
    int step; // kQuietestStep to kLoudestStep
};

constexpr SoundLevel kDefaultSoundLevel = {false, kLoudestStep};

struct SoundVolume {
    SoundLevel soundLevel = kDefaultSoundLevel; // what the mixer plays at now
};
extern SoundVolume soundVolume;
extern SoundLevel& soundLevel;

// The mixer's volume (0 to MIX_MAX_VOLUME) a level plays at.
int mixerVolume(const SoundLevel& level);
