// The sounds of the screens outside play: the background music and the interface click.
#include "screens/screenSounds.h"

#include <SDL_mixer.h>

#include "shell/assets.h"

static constexpr int kLoopForever = -1;
static constexpr int kPlayOnce = 0;
static constexpr int kNoTimeLimit = -1;

void keepMusicPlaying() {
    if (Mix_PlayingMusic() == 0) {
        Mix_PlayMusic(backgroundMusic, kLoopForever);
    }
}

void playClickSound() {
    Mix_PlayChannelTimed(kAnyFreeChannel, clickSound, kPlayOnce, kNoTimeLimit);
}
