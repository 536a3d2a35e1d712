// The two player slots: which storage, keys, hearts and score places belong to which player.
#include "play/playerSlots.h"

#include "media/assets.h"
#include "play/keyBindings.h"
#include "system/platform.h"
#include "system/window.h"

static constexpr int kHeartSpacing = 40;
static constexpr Uint8 kHeartAlpha = 100;
static constexpr Sint16 kHeartRow = 0;
static_assert(kBoundPlayers == kMaxPlayers, "every player has keys of its own");

HitTimes hitTimes;
Sint32& hitTime1 = hitTimes.hitTime1;
Sint32& hitTime2 = hitTimes.hitTime2;

const PlayerSlot playerSlots[kMaxPlayers] = {
    {characters.player1, runTimers.timer1, hitTimes.hitTime1, player1Picture, keyChoices.keys[0],
     HeartRow{0, kHeartSpacing}, SCORE_LEFT_NEAR, SCORE_LEFT_FAR},
    {characters.player2, runTimers.timer2, hitTimes.hitTime2, player2Picture, keyChoices.keys[1],
     HeartRow{kScreenWidth - kHeartSpacing, -kHeartSpacing}, SCORE_RIGHT_NEAR, SCORE_RIGHT_FAR},
};

// Hearts are drawn see-through, so they do not hide what flies behind them.
static void fadeHearts() {
    setPictureAlpha(heartPicture, kHeartAlpha);
}

void drawPlayerHearts(int slot) {
    const PlayerSlot& own = playerSlots[slot];
    fadeHearts();
    for (int i = 0; i < own.player.hearts; ++i) {
        applySurface(own.hearts.firstX + own.hearts.step * i, kHeartRow, heartPicture, nullptr);
    }
}
