// The characters: keys held, flight inside the window, the fall and respawn, poses and hearts.
#include "play/player.h"

#include "media/assets.h"
#include "media/clips.h"
#include "play/gameState.h"
#include "system/platform.h"
#include "system/window.h"

static constexpr Sint32 kVelocityStep = 15; // pixels per frame while a direction key is held
static constexpr int kFallStep = 10;        // a falling character drops this far per frame
static constexpr int kFallDrift = 1;        // and drifts this far left
static constexpr Sint16 kRespawnX = 0;
Characters characters;
Player& player1 = characters.player1;
Player& player2 = characters.player2;

// The held-key flag a key stands for in a binding, or null for any other key.
static bool* heldFlag(HeldKeys& keys, const KeyBinding& binding, SDLKey key) {
    if (key == binding.up) {
        return &keys.up;
    }
    if (key == binding.down) {
        return &keys.down;
    }
    if (key == binding.left) {
        return &keys.left;
    }
    if (key == binding.right) {
        return &keys.right;
    }
    return nullptr;
}

// The velocities are a function of the keys held, so a missed event can never leave drift. A
// direction held on the keyboard and on the pad at once is held once.
static void followKeys(Player& player) {
    const HeldKeys& keys = player.keys;
    const HeldKeys& pad = player.padKeys;
    int right = keys.right || pad.right, left = keys.left || pad.left;
    int down = keys.down || pad.down, up = keys.up || pad.up;
    player.xVel = kVelocityStep * (right - left);
    player.yVel = kVelocityStep * (down - up);
}

void applyDirectionKey(const SDL_Event& event, Player& player, const KeyBinding& binding) {
    if (event.type != SDL_KEYDOWN && event.type != SDL_KEYUP) {
        return;
    }
    bool* flag = heldFlag(player.keys, binding, event.key.keysym.sym);
    if (flag == nullptr) {
        return;
    }
    *flag = event.type == SDL_KEYDOWN;
    followKeys(player);
}

void holdKeys(Player& player, const HeldKeys& held) {
    player.keys = held;
    followKeys(player);
}

void releaseKeys(Player& player) {
    player.keys = HeldKeys{false, false, false, false};
    player.padKeys = player.keys;
    followKeys(player);
}

void holdPadKeys(Player& player, const HeldKeys& held) {
    player.padKeys = held;
    followKeys(player);
}

// It stays below the window for good, so its position cannot wrap round into the window however
// long the other player flies on.
bool isOut(const Player& player) {
    return player.hearts <= 0 && player.box.y > kScreenHeight;
}

static void respawn(Player& player) {
    player.box.x = kRespawnX;
    player.box.y = static_cast<Sint16>((kScreenHeight - player.box.h) / 2);
    player.falling = false;
    setPictureAlpha(player.picture, kImmuneAlpha);
    player.immune = true;
}

static void fall(Player& player) {
    if (isOut(player)) {
        return;
    }
    player.box.x = static_cast<Sint16>(player.box.x - kFallDrift);
    player.box.y = static_cast<Sint16>(player.box.y + kFallStep);
    if (player.box.y > kScreenHeight && player.hearts > 0) {
        respawn(player);
    }
}

// Moves one coordinate by a velocity and keeps the extent [c, c + size) inside [0, limit).
static Sint16 clampedStep(Sint16 position, Sint32 velocity, Uint16 size, int limit) {
    Sint16 moved = static_cast<Sint16>(position + velocity);
    if (moved < 0) {
        moved = 0;
    }
    if (moved + size > limit) {
        moved = static_cast<Sint16>(limit - size);
    }
    return moved;
}

static void fly(Player& player) {
    player.box.x = clampedStep(player.box.x, player.xVel, player.box.w, kScreenWidth);
    player.box.y = clampedStep(player.box.y, player.yVel, player.box.h, kScreenHeight);
}

// The pose is chosen as soon as the character has moved: the collision tests read the picture
// from it, and the drawing shows the same one, so a hit is always decided on what is seen.
void movePlayer(Player& player) {
    if (player.falling) {
        fall(player);
    } else {
        fly(player);
    }
    player.clip = &playerClips[choosePose(player)];
}

// The pose for the motion; at an edge the character flies level whatever its keys say.
int choosePose(const Player& player) {
    const SDL_Rect& box = player.box;
    Sint32 xVel = player.xVel;
    Sint32 yVel = player.yVel;
    if (player.falling) {
        return kPoseHit;
    }
    if (box.y == 0 || box.y + box.h == kScreenHeight) {
        return kPoseLevel;
    }
    if (xVel > 0 && yVel == 0) {
        return kPoseLevel;
    }
    if (xVel < 0) {
        return kPoseBackward;
    }
    if (yVel > 0) {
        return xVel > 0 ? kPoseForwardDown : kPoseDown;
    }
    if (yVel < 0) {
        return xVel > 0 ? kPoseForwardUp : kPoseUp;
    }
    return kPoseLevel;
}

void drawPlayer(Player& player) {
    applySurface(player.box.x, player.box.y, player.picture, player.clip);
}

void resetPlayer(Player& player, Sint16 x, Sint16 y) {
    player.hearts = kStartHearts;
    player.box.x = x;
    player.box.y = y;
    releaseKeys(player);
    setPictureAlpha(player.picture, kImmuneAlpha);
    player.immune = true;
    player.falling = false;
}
