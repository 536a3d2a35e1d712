// The mixer: its opening and closing, and the game's every start and stop of a sound.
#include "media/sound.h"

#include <cstdio>
#include <cstdlib>

#include "media/assets.h"
#include "media/volume.h"
#include "system/platform.h"

// The rate every sound and the song are made at, so the mixer converts nothing as it plays. Keep
// them equal: at another rate SDL_mixer converts the MP3 buffer by buffer, and through
// sdl12-compat that conversion writes past the end of SDL_mixer's buffer.
static constexpr int kMixerRate = 22050;
static constexpr int kMixerChannels = 2;
static constexpr int kMixerChunkSamples = 4096;

static bool openMixer() {
    return SDL_InitSubSystem(SDL_INIT_AUDIO) == 0 &&
           Mix_OpenAudio(kMixerRate, AUDIO_S16LSB, kMixerChannels, kMixerChunkSamples) == 0;
}

static void useNoSoundDevice() {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
}

// The numbered channels (hit, ambience, coin) are kept out of the first-free choice: a click or
// the pause sound started on the ambience's channel would be cut off when the pause halts the
// wind, or would stop the wind from starting again.
static bool openMixerWithChannels() {
    if (!openMixer()) {
        return false;
    }
    Mix_ReserveChannels(kCoinChannel + 1);
    return true;
}

SoundDevice soundDevice;
static bool& offForRun = soundDevice.offForRun;

bool soundOffForRun() {
    return offForRun;
}

bool openSound(bool silent) {
    offForRun = silent;
    if (silent) {
        useNoSoundDevice();
    }
    if (openMixerWithChannels()) {
        return true;
    }
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    useNoSoundDevice();
    return openMixerWithChannels();
}

// The mixer keeps its count of channels and its reservation across a close but frees their
// table: dropping both first leaves a later Mix_Playing or start of a sound with none to read,
// and a later opening with every channel free.
void closeSound() {
    Mix_ReserveChannels(0);
    Mix_AllocateChannels(0);
    Mix_CloseAudio();
}

// Where the sound waits for the player (a browser), it is made ready at the first call after the
// player's first key, click or touch, once its files are there; until then, and if that fails,
// the game plays on silent.
enum class LateSound { Waiting, Ready, Failed };
static LateSound lateSound = LateSound::Waiting;

bool mixerIsOpen() {
    return !soundWaitsForPlayer() || lateSound == LateSound::Ready;
}

static bool soundIsReady() {
    if (!soundWaitsForPlayer()) {
        return true;
    }
    if (lateSound == LateSound::Waiting && soundMayStart()) {
        lateSound = openSound() && loadSounds() ? LateSound::Ready : LateSound::Failed;
        // The mute switch and the volume may have been set before the mixer was there.
        applySoundLevel();
        if (lateSound == LateSound::Failed) {
            std::fprintf(stderr, "nubelora: the game plays on without sound: %s\n", SDL_GetError());
        }
    }
    return lateSound == LateSound::Ready;
}

void playSoundOnce(int channel, Mix_Chunk* sound) {
    if (soundIsReady()) {
        Mix_PlayChannelTimed(channel, sound, kPlayOnce, kNoTimeLimit);
    }
}

void playClickSound() {
    playSoundOnce(kAnyFreeChannel, clickSound);
}

void keepMusicPlaying() {
    if (!soundIsReady() || (backgroundMusic == nullptr && !loadSongIfArrived())) {
        return;
    }
    if (Mix_PlayingMusic() == 0) {
        Mix_PlayMusic(backgroundMusic, kLoopForever);
    }
}

void stopMusic() {
    if (soundIsReady() && Mix_PlayingMusic() == 1) {
        Mix_HaltMusic();
    }
}

void keepAmbienceLooping() {
    if (soundIsReady() && Mix_Playing(kAmbienceChannel) == 0) {
        Mix_PlayChannelTimed(kAmbienceChannel, ambienceSound, kLoopForever, kNoTimeLimit);
    }
}

void silenceAmbience() {
    if (soundIsReady() && Mix_Playing(kAmbienceChannel) != 0) {
        Mix_HaltChannel(kAmbienceChannel);
    }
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
