// The sounds of the screens outside play: the background music and the interface click.
#pragma once

// Starts the music looping if none is playing. A start that fails is tried again at the next
// call, and the caller draws its frame either way.
void keepMusicPlaying();
// Plays the click once on the first free channel. The sound only accompanies an action: a click
// the mixer cannot start leaves the action to go on, silent.
void playClickSound();
