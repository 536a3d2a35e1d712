// Every module's state record, named once, each set back from its own definition.
#include "app/gameReset.h"

#include "media/assets.h"
#include "media/sound.h"
#include "media/volume.h"
#include "play/coin.h"
#include "play/collision.h"
#include "play/gameState.h"
#include "play/keyBindings.h"
#include "play/newGame.h"
#include "play/obstacles.h"
#include "play/player.h"
#include "play/randomNumbers.h"
#include "play/recorder.h"
#include "play/runTimer.h"
#include "play/scrollingBackground.h"
#include "play/sprite.h"
#include "scores/highScoreFile.h"
#include "scores/highScoreTable.h"
#include "scores/settingsFile.h"
#include "screens/button.h"
#include "screens/buttonFocus.h"
#include "screens/controlsOverlay.h"
#include "screens/controlsScreen.h"
#include "screens/mainMenu.h"
#include "screens/menuNotes.h"
#include "screens/nameEntryKeys.h"
#include "screens/padControl.h"
#include "screens/padNotice.h"
#include "screens/pauseScreen.h"
#include "screens/soundKeys.h"
#include "system/clock.h"
#include "system/restart.h"

// Puts the game's global state back to its start in one call. resetGameState runs three file-local
// groups in turn: play, then media and scores, then screens. Most state is a global record handed
// to restart; the rest goes through a reset function of its module. A new state record has to be
// added to one of the groups, or it keeps its old value through a reset.
static void resetPlay() {
    restart(screenState);
    restart(gameMode);
    restart(characters);
    restart(runTimers);
    restart(hitTimes);
    restart(obstacleField);
    restart(liveSprites);
    restart(coin);
    restart(skyScroll);
    restart(keyChoices);
    restart(dice);
    restart(recorder);
    releasePassTime();
}

static void resetMediaAndScores() {
    restart(soundVolume);
    restart(soundDevice);
    resetLatePictures();
    restart(highScores);
    restart(unsavedScores);
    restart(highScoreFileState);
    restart(settingsFileState);
}

static void resetScreens() {
    restart(mouseState);
    restart(buttonFocus);
    restart(controlsOverlay);
    restart(controlsScreen);
    restart(menuState);
    restart(pauseState);
    // These five take no record: each is called as a function instead of through restart.
    resetNameEntryKeys();
    resetPadControl();
    resetPadNotice();
    resetSoundNotice();
    resetMenuNotes();
}

// The only way in from other files, since the three groups are static.
void resetGameState() {
    resetPlay();
    resetMediaAndScores();
    resetScreens();
}
