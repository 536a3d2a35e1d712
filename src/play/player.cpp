// The characters: keys held, flight inside the window, the fall and respawn, poses and hearts.
#include "play/player.h"

#include "media/assets.h"
#include "media/clips.h"
#include "media/sound.h"
#include "play/gameState.h"
#include "play/newGame.h"
#include "play/playerSlots.h"
#include "system/platform.h"
#include "system/window.h"

static constexpr Sint32 kVelocityStep = 15; // pixels per frame while a direction key is held
static constexpr int kFallStep = 10;        // a falling character drops this far per frame
static constexpr int kFallDrift = 1;        // and drifts this far left
static constexpr Sint16 kRespawnX = 0;
static constexpr Uint8 kHeartAlpha = 100;
static constexpr Sint16 kHeartRow = 0;
static constexpr Sint16 kFirstX = 10; // where both characters wait before the first game
static constexpr Sint16 kFirstY = 240;

// Both characters before the first game: at rest in the level pose, three hearts.
static constexpr Player waitingPlayer() {
    Player player = {};
    player.box = SDL_Rect{kFirstX, kFirstY, kPlayerWidth, kPlayerHeight};
    player.clip = &playerClips[kPoseLevel];
    player.hearts = kStartHearts;
    return player;
}

Player player1 = waitingPlayer();
Player player2 = waitingPlayer();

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

static void applyDirectionKey(Player& player, const KeyBinding& binding) {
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

// ESC switches between play and pause whether or not its sound can be played. Keys released
// during the pause are never seen, so both characters let go of everything here.
static void togglePause() {
    playSoundOnce(kAnyFreeChannel, pauseSound);
    gameState = gameState == STATE_PLAY ? STATE_PAUSE : STATE_PLAY;
    for (const PlayerSlot& slot : playerSlots) {
        releaseKeys(slot.player);
    }
}

// Player 1's Esc pauses whatever pause key the player has set: it is the way back everywhere.
static bool isPauseKey(int slot, const KeyBinding& binding) {
    if (event.type != SDL_KEYDOWN && event.type != SDL_KEYUP) {
        return false;
    }
    SDLKey key = event.key.keysym.sym;
    return (binding.pause != SDLK_UNKNOWN && key == binding.pause) ||
           (slot == 0 && key == SDLK_ESCAPE);
}

// The pause key's release lets go of nothing: it is no direction, and the press that resumed the
// game has just taken up the directions still held.
void handlePlayerKey(int slot) {
    const PlayerSlot& own = playerSlots[slot];
    if (isPauseKey(slot, own.keys)) {
        if (event.type == SDL_KEYDOWN) {
            togglePause();
        }
        return;
    }
    applyDirectionKey(own.player, own.keys);
}

void pausePlay() {
    if (gameState == STATE_PLAY) {
        togglePause();
    }
}

void handlePlayEvent() {
    // Nobody plays an unseen game: whoever alt-tabs away or minimises finds it paused.
    if (playerLeftWindow(event)) {
        pausePlay();
        return;
    }
    for (int slot = 0; slot < playerCount(); ++slot) {
        handlePlayerKey(slot);
    }
}

static bool isHeld(const Uint8* held, int count, SDLKey key) {
    return key >= 0 && key < count && held[key] != 0;
}

void followHeldKeys(int slot) {
    const PlayerSlot& own = playerSlots[slot];
    int count = 0;
    const Uint8* held = heldKeys(&count);
    const KeyBinding& binding = own.keys;
    own.player.keys =
        HeldKeys{isHeld(held, count, binding.up), isHeld(held, count, binding.down),
                 isHeld(held, count, binding.left), isHeld(held, count, binding.right)};
    followKeys(own.player);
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

void resetPlayer(Player& player, Sint16 x, Sint16 y) {
    player.hearts = kStartHearts;
    player.box.x = x;
    player.box.y = y;
    releaseKeys(player);
    setPictureAlpha(player.picture, kImmuneAlpha);
    player.immune = true;
    player.falling = false;
}
