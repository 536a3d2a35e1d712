// Play as a screen: the frame of play, and the name entry's key guard opened as the game ends.
#include "screens/playScreen.h"

#include "play/gameState.h"
#include "play/playFrame.h"
#include "screens/nameEntryKeys.h"

void playScreenFrame() {
    playFrame();
    if (gameState == STATE_GAME_OVER) {
        openNameEntryKeys();
    }
}
