// A flying character: keys, movement inside the window, pose, fall, respawn and hearts.
#pragma once

#include "media/clips.h"
#include "play/sprite.h"

constexpr Sint32 kStartHearts = 3;
constexpr Uint8 kImmuneAlpha = 100;
constexpr Uint8 kOpaqueAlpha = 255;
constexpr Uint16 kPlayerWidth = 52;
constexpr Uint16 kPlayerHeight = 45;

// The direction keys a player holds now; velocities follow them, so no event lost can leave drift.
struct HeldKeys {
    bool up;
    bool down;
    bool left;
    bool right;
};

// The keys that steer one character; pause is SDLK_UNKNOWN for a player who cannot pause.
struct KeyBinding {
    SDLKey up;
    SDLKey down;
    SDLKey left;
    SDLKey right;
    SDLKey pause;
};

struct Player : Sprite {
    Sint32 hearts;
    bool immune;  // no hits and no pushing; ends 2 s of run time after a hit or a start
    bool falling; // after a hit: drops, cannot be hit, cannot catch the coin
    HeldKeys keys;
    HeldKeys padKeys; // the directions its gamepad holds; they fly as the keys do
};

// Where both characters wait before the first game: at rest in the level pose, three hearts.
constexpr Sint16 kWaitingX = 10;
constexpr Sint16 kWaitingY = 240;
constexpr Player waitingPlayer() {
    Player player = {};
    player.box = SDL_Rect{kWaitingX, kWaitingY, kPlayerWidth, kPlayerHeight};
    player.clip = &playerClips[kPoseLevel];
    player.hearts = kStartHearts;
    return player;
}

// Both characters, one record.
struct Characters {
    Player player1 = waitingPlayer(); // arrow keys; the only player of a one-player game
    Player player2 = waitingPlayer(); // W/A/S/D
};
extern Characters characters;

extern Player& player1;
extern Player& player2;

// A direction key of the binding from the event: held or let go, and the flight follows.
void applyDirectionKey(const SDL_Event& event, Player& player, const KeyBinding& binding);
// The character holds these direction keys now, and flies as they say.
void holdKeys(Player& player, const HeldKeys& held);
// Lets go of every held key and stops the character.
void releaseKeys(Player& player);
// The directions the player's gamepad holds now, flown beside the keys.
void holdPadKeys(Player& player, const HeldKeys& held);
// One frame of flight or fall, then the pose for it, which the collision tests and the drawing
// of this frame both use.
void movePlayer(Player& player);
// Whether the character has no hearts left and has dropped below the window.
bool isOut(const Player& player);
// Draws the character in the pose movePlayer chose.
void drawPlayer(Player& player);
// The pose index for the character's motion and place.
int choosePose(const Player& player);
// Game start for one character: three hearts, immune, still, at (x, y).
void resetPlayer(Player& player, Sint16 x, Sint16 y);
