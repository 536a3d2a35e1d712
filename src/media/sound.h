// The mixer in one place: opening it, its channels and loop counts, and every sound the game
// starts or stops.
#pragma once

#include <SDL_mixer.h>

constexpr int kHitChannel = 0;
constexpr int kAmbienceChannel = 2;
constexpr int kCoinChannel = 3;
constexpr int kAnyFreeChannel = -1;

constexpr int kPlayOnce = 0;     // the mixer's loop count for a sound heard once
constexpr int kLoopForever = -1; // and for one that repeats until halted
constexpr int kNoTimeLimit = -1;

// Opens the mixer at 22050 Hz; a machine without a sound device plays on silently, on SDL's dummy
// audio driver, and so does a player who asked for no sound. False only when not even that opens.
bool openSound(bool silent = false);

// Whether this run's sound was opened silent, one record.
struct SoundDevice {
    bool offForRun = false;
};
extern SoundDevice soundDevice;
// Whether the player asked for no sound at all this run (openSound's silent): no key brings it.
bool soundOffForRun();
// Closes the mixer once every sound has been released.
void closeSound();
// Whether the mixer is open to be told anything: in a browser it opens only at the player's first
// key, click or touch (soundWaitsForPlayer), and a mixer not yet open throws.
bool mixerIsOpen();
// Gives the mixer the level (media/volume.h): every channel and the music.
void applySoundLevel();
// M: the sound off, or back at the level it had.
void toggleMute();
// - and +: one step quieter or louder, within the steps; a change unmutes. False when the level
// was already at that end.
bool changeVolume(int steps);

// Plays a sound once on the channel. A sound only accompanies an action: one the mixer cannot
// start leaves the action to go on, silent.
void playSoundOnce(int channel, Mix_Chunk* sound);
// Plays the click once on the first free channel.
void playClickSound();
// Starts the music looping if none is playing. A start that fails is tried again at the next
// call, and the caller draws its frame either way.
void keepMusicPlaying();
// Halts the music if it plays.
void stopMusic();
// Starts the wind looping on its channel if it is not playing; a start that fails is tried again
// at the next call.
void keepAmbienceLooping();
// Halts the wind if it plays; a halt the mixer refuses leaves it on.
void silenceAmbience();
