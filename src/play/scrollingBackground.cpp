// The sky behind menu and play: one offset shared by both, so a game starts without a jump.
#include "play/scrollingBackground.h"

#include "media/assets.h"

SkyScroll skyScroll;
Sint32& backgroundX = skyScroll.backgroundX;

// Three tiles cover the 640-pixel window for any offset of a picture at least 320 wide.
static constexpr int kBackgroundTiles = 3;

void scrollBackground() {
    const Sint32 width = backgroundPicture->w;
    backgroundX -= kBackgroundStep;
    if (backgroundX <= -width) {
        backgroundX = 0;
    }
    for (int tile = 0; tile < kBackgroundTiles; ++tile) {
        applySurface(static_cast<Sint16>(backgroundX + tile * width), 0, backgroundPicture,
                     nullptr);
    }
}
