// The two player slots: which storage, keys, hearts and score places belong to which player.
#include "play/playerSlots.h"

#include "media/assets.h"
#include "play/collision.h"
#include "play/keyBindings.h"
#include "system/window.h"

static constexpr int kHeartSpacing = 40;
static_assert(kBoundPlayers == kMaxPlayers, "every player has keys of its own");

const PlayerSlot playerSlots[kMaxPlayers] = {
    {player1, timer1, hitTime1, player1Picture, keyBindings[0], HeartRow{0, kHeartSpacing},
     SCORE_LEFT_NEAR, SCORE_LEFT_FAR},
    {player2, timer2, hitTime2, player2Picture, keyBindings[1],
     HeartRow{kScreenWidth - kHeartSpacing, -kHeartSpacing}, SCORE_RIGHT_NEAR, SCORE_RIGHT_FAR},
};
