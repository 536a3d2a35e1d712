// The two players written once: each slot names one player's character, run timer, hit time and
// keys, and where its hearts and score are drawn.
#pragma once

#include "play/player.h"
#include "play/runTimer.h"

constexpr int kMaxPlayers = 2;

// When each player was last hit, one record.
struct HitTimes {
    Sint32 hitTime1 = 0; // timer1's ticks at player 1's last hit or start
    Sint32 hitTime2 = 0; // timer2's ticks at player 2's last hit or start
};
extern HitTimes hitTimes;

extern Sint32& hitTime1;
extern Sint32& hitTime2;

// Hearts line up from one edge of the window: the first at firstX, each next one step further.
struct HeartRow {
    int firstX;
    int step;
};

struct PlayerSlot {
    Player& player;
    RunTimer& timer;
    Sint32& hitTime;
    SDL_Surface* const& sheet; // its pose sheet, as the catalogue loads it
    const KeyBinding& keys;    // as the player has set them (keyBindings)
    HeartRow hearts;
    int playScore;     // the score's placement in a two-player game's play
    int gameOverScore; // and on its game-over screen; a one-player game centres both
};

// The storage behind the slots stays player1, timer1, hitTime1 and player2, timer2, hitTime2.
extern const PlayerSlot playerSlots[kMaxPlayers]; // player 1 (or the single player), player 2

// A player's hearts, lined up from its edge of the window (0 for player 1, from the left).
void drawPlayerHearts(int slot);
