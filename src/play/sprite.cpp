// Sprites: the live count, motion in 16-bit screen coordinates, drawing and animation.
#include "play/sprite.h"

#include "media/assets.h"

// player1, player2 and the coin are sprites that exist from program start.
LiveSprites liveSprites;
Sint32& spriteCount = liveSprites.spriteCount;

Sprite createSprite() {
    ++spriteCount;
    return Sprite{};
}

void moveSprite(Sprite& sprite) {
    sprite.box.x = static_cast<Sint16>(sprite.box.x + sprite.xVel);
    sprite.box.y = static_cast<Sint16>(sprite.box.y + sprite.yVel);
}

void showSprite(const Sprite& sprite) {
    applySurface(sprite.box.x, sprite.box.y, sprite.picture, sprite.clip);
}

void animateSprite(Sprite& sprite) {
    if (!sprite.animated) {
        return;
    }
    ++sprite.frame;
    if (sprite.frame == sprite.frameCount) {
        sprite.frame = 0;
    }
}

void drawSprite(Sprite& sprite) {
    showSprite(sprite);
    animateSprite(sprite);
}
