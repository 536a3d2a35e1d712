// The two player slots: which storage, keys, hearts and score places belong to which player.
#include "play/playerSlots.h"

#include "media/assets.h"
#include "play/collision.h"
#include "system/window.h"

static constexpr int kHeartSpacing = 40;

const PlayerSlot playerSlots[kMaxPlayers] = {
    {characters.player1, runTimers.timer1, hitTimes.hitTime1, player1Picture,
     KeyBinding{SDLK_UP, SDLK_DOWN, SDLK_LEFT, SDLK_RIGHT, SDLK_ESCAPE}, HeartRow{0, kHeartSpacing},
     SCORE_LEFT_NEAR, SCORE_LEFT_FAR},
    {characters.player2, runTimers.timer2, hitTimes.hitTime2, player2Picture,
     KeyBinding{SDLK_w, SDLK_s, SDLK_a, SDLK_d, SDLK_UNKNOWN},
     HeartRow{kScreenWidth - kHeartSpacing, -kHeartSpacing}, SCORE_RIGHT_NEAR, SCORE_RIGHT_FAR},
};
