// The cost measurement's hooks: a two-player game held at a speed level with its field full.
// Linked only into the measurement build (build-web/measure/), never into the player's game, so
// no page a player opens can reach them.
#include <climits>
#include <emscripten.h>

#include "play/newGame.h"
#include "play/obstacles.h"
#include "play/player.h"

// Undoes a hit after each frame, so both characters fly on, are tested against every obstacle,
// and the game never ends: the same hold as the desktop benchmark's.
extern "C" EMSCRIPTEN_KEEPALIVE void nubeloraKeepBothFlying() {
    for (Player* player : {&player1, &player2}) {
        player->falling = false;
        player->hearts = kStartHearts;
    }
}

// Starts a two-player game at a level and keeps it there: each step of the ramp allows one more
// obstacle, and the next step never comes. The page's frames then end with the hold above.
extern "C" EMSCRIPTEN_KEEPALIVE void nubeloraHoldTwoPlayerGame(int level) {
    startTwoPlayerGame();
    speedLevel = level;
    maxSprites = kFirstMaxSprites + level;
    difficultyInterval = INT32_MAX;
    static bool holding = false;
    if (holding) {
        return;
    }
    holding = true;
    // The page's own JavaScript, which clang-format would read as C++.
    // clang-format off
    EM_ASM({
        const pageAfterFrame = Module.postMainLoop;
        Module.postMainLoop = () => {
            Module._nubeloraKeepBothFlying();
            if (pageAfterFrame) pageAfterFrame();
        };
    });
    // clang-format on
}

// Whether the held game's field is full: as many obstacles in flight as the level allows.
extern "C" EMSCRIPTEN_KEEPALIVE int nubeloraFieldIsFull() {
    return static_cast<Sint32>(obstacles.size()) == maxSprites - 1;
}
