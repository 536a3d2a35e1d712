// Touching pictures: the sampled pixel test, hits, caught coins, immunity and pushing.
#include "play/collision.h"

#include <algorithm>

#include "media/assets.h"
#include "media/collisionMask.h"
#include "media/sound.h"
#include "play/coin.h"
#include "play/obstacles.h"
#include "play/playerSlots.h"
#include "system/window.h"

// Whether a picture's pixel is see-through, from its mask if it has one (null: read the picture).
static bool transparentIn(SDL_Surface* surface, const CollisionMask* mask, int x, int y) {
    if (mask == nullptr) {
        return readPixelIsTransparent(surface, x, y);
    }
    if (x < 0 || y < 0 || x >= mask->w || y >= mask->h) {
        return true;
    }
    return !mask->opaqueAt(x, y);
}

bool pixelIsTransparent(SDL_Surface* surface, int x, int y) {
    return transparentIn(surface, findCollisionMask(surface), x, y);
}

// A picture as drawn, with its mask found once per test rather than once per sample.
struct Drawn {
    SDL_Surface* picture;
    const CollisionMask* mask;
    const SDL_Rect* clip;
    const SDL_Rect& box;
};

// Whether the picture drawn at box shows an opaque pixel at screen point (x, y) inside the box.
// The point is read where the blit takes it from: the clip's own place on the sheet.
static bool opaqueAt(const Drawn& drawn, int x, int y) {
    int across = x - drawn.box.x;
    int down = y - drawn.box.y;
    if (drawn.clip == nullptr) {
        return !transparentIn(drawn.picture, drawn.mask, across, down);
    }
    if (across >= drawn.clip->w || down >= drawn.clip->h) {
        return false; // the box reaches past the clip: nothing is drawn there
    }
    return !transparentIn(drawn.picture, drawn.mask, drawn.clip->x + across, drawn.clip->y + down);
}

// A box's edges in full integers, right and bottom inclusive.
struct Edges {
    int left;
    int top;
    int right;
    int bottom;
};

static Edges edgesOf(const SDL_Rect& box) {
    return Edges{box.x, box.y, box.x + box.w - 1, box.y + box.h - 1};
}

bool picturesOverlap(SDL_Surface* a, const SDL_Rect* clipA, const SDL_Rect& boxA, SDL_Surface* b,
                     const SDL_Rect* clipB, const SDL_Rect& boxB) {
    Edges ea = edgesOf(boxA);
    Edges eb = edgesOf(boxB);
    if (eb.right < ea.left || ea.right < eb.left || eb.bottom < ea.top || ea.bottom < eb.top) {
        return false;
    }
    int left = std::max(ea.left, eb.left);
    int right = std::min(ea.right, eb.right);
    int top = std::max(ea.top, eb.top);
    int bottom = std::min(ea.bottom, eb.bottom);
    const Drawn drawnA{a, findCollisionMask(a), clipA, boxA};
    const Drawn drawnB{b, findCollisionMask(b), clipB, boxB};
    // The grid starts at the overlap's corner, so even a sliver narrower than a step is tested.
    for (int y = top; y <= bottom; y += kSampleStep) {
        for (int x = left; x <= right; x += kSampleStep) {
            if (opaqueAt(drawnA, x, y) && opaqueAt(drawnB, x, y)) {
                return true;
            }
        }
    }
    return false;
}

static bool touches(const Player& player, const Sprite& sprite) {
    return picturesOverlap(player.picture, player.clip, player.box, sprite.picture, sprite.clip,
                           sprite.box);
}

// A caught coin pays and leaves play, with or without its jingle.
static void catchCoin(RunTimer& timer) {
    playSoundOnce(kCoinChannel, coinSound);
    timer.bonus += kCoinBonus;
    parkCoin();
}

// Immunity runs in the character's own run time, which stands still while it falls or pauses.
static void expireImmunity(Player& player, const RunTimer& timer, Sint32 hitTime) {
    if (timer.getTicks() - hitTime > kImmunityMs) {
        setPictureAlpha(player.picture, kOpaqueAlpha);
        player.immune = false;
    }
}

// Every obstacle touched in one pass costs a heart, whether or not the ouch can be heard.
static void takeHits(Player& player, const RunTimer& timer, Sint32& hitTime) {
    for (const Sprite& obstacle : obstacles) {
        if (!touches(player, obstacle)) {
            continue;
        }
        playSoundOnce(kHitChannel, ouchSound);
        --player.hearts;
        player.falling = true;
        hitTime = timer.getTicks();
    }
}

void checkPlayerHits(Player& player, RunTimer& timer, Sint32& hitTime) {
    if (player.falling) {
        return;
    }
    if (touches(player, coin)) {
        catchCoin(timer);
    }
    if (player.immune) {
        // Not tested against obstacles, not even in the frame its immunity ends.
        expireImmunity(player, timer, hitTime);
        return;
    }
    takeHits(player, timer, hitTime);
}

// Where a character stood when the push began; every test and placement reads these.
struct Noted {
    int x;
    int y;
    int right;  // one past the last column
    int bottom; // one past the last row
};

static Noted noteOf(const Player& player) {
    const SDL_Rect& box = player.box;
    return Noted{box.x, box.y, box.x + box.w, box.y + box.h};
}

// One push: a character moving along an axis carries the other along, unless the other already
// touches the window edge that way; then the mover is set beside it instead.
struct PushStep {
    int mover; // the slot of the character that moves: 0 for player 1
    bool vertical;
    int direction; // +1 right or down, -1 left or up
    // As the game's rules have it, player 2 set above player 1 also takes player 1's column.
    bool alignX;
};

// Vertical pushes before horizontal ones; each moves from where the earlier steps left things.
static const PushStep kPushSteps[] = {
    {0, true, +1, false},  {1, true, -1, false},  {0, true, -1, false},  {1, true, +1, true},
    {0, false, +1, false}, {1, false, -1, false}, {0, false, -1, false}, {1, false, +1, false},
};

// SDL 1.2 keeps positions in 16 bits, a browser's SDL in ints.
static decltype(SDL_Rect::x)& coordinate(Player& player, bool vertical) {
    return vertical ? player.box.y : player.box.x;
}

static void applyPushStep(const PushStep& step, const Noted (&at)[kMaxPlayers]) {
    const int otherSlot = kMaxPlayers - 1 - step.mover;
    Player& mover = playerSlots[step.mover].player;
    Player& other = playerSlots[otherSlot].player;
    const Noted& otherAt = at[otherSlot];
    Sint32 velocity = step.vertical ? mover.yVel : mover.xVel;
    bool movesThatWay = step.direction > 0 ? velocity > 0 : velocity < 0;
    if (!movesThatWay) {
        return;
    }
    int otherStart = step.vertical ? otherAt.y : otherAt.x;
    int otherEnd = step.vertical ? otherAt.bottom : otherAt.right;
    int moverSize = step.vertical ? mover.box.h : mover.box.w;
    int limit = step.vertical ? kScreenHeight : kScreenWidth;
    bool atEdge = step.direction > 0 ? otherEnd >= limit : otherStart <= 0;
    if (!atEdge) {
        auto& pushed = coordinate(other, step.vertical);
        pushed = static_cast<Sint16>(pushed + velocity);
        return;
    }
    int beside = step.direction > 0 ? otherStart - moverSize - 1 : otherEnd + 1;
    coordinate(mover, step.vertical) = static_cast<Sint16>(beside);
    if (step.alignX) {
        mover.box.x = static_cast<Sint16>(otherAt.x);
    }
}

void pushPlayers() {
    const Noted at[kMaxPlayers] = {noteOf(playerSlots[0].player), noteOf(playerSlots[1].player)};
    if (!touches(playerSlots[0].player, playerSlots[1].player)) {
        return;
    }
    for (const PushStep& step : kPushSteps) {
        applyPushStep(step, at);
    }
}
