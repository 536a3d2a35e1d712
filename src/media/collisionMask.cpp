// Transparency masks of the sheets the pixel test reads, and the one slow read they replace.
#include "media/collisionMask.h"

#include <cstring>

#include "system/pixelRow.h"
#include "system/platform.h"

std::vector<CollisionMask> collisionMasks;

static Uint32 rawPixel(const Uint8* address, int bytesPerPixel) {
    switch (bytesPerPixel) {
    case 1:
        return address[0];
    case 2: {
        Uint16 value;
        std::memcpy(&value, address, sizeof value);
        return value;
    }
    case 3:
        return address[0] + (address[1] << 8) + (address[2] << 16);
    default: {
        Uint32 value;
        std::memcpy(&value, address, sizeof value);
        return value;
    }
    }
}

// The surface must be locked (or need no lock) and (x, y) inside it.
static bool keyedPixel(const SDL_Surface* surface, int x, int y) {
    int bytesPerPixel = surface->format->BytesPerPixel;
    const Uint8* address = reinterpret_cast<const Uint8*>(pixelRow(surface, y)) + x * bytesPerPixel;
    return isClearPixel(surface->format, rawPixel(address, bytesPerPixel));
}

static bool inside(const SDL_Surface* surface, int x, int y) {
    return surface != nullptr && x >= 0 && y >= 0 && x < surface->w && y < surface->h;
}

bool readPixelIsTransparent(SDL_Surface* surface, int x, int y) {
    if (!inside(surface, x, y)) {
        return true;
    }
    bool locked = SDL_MUSTLOCK(surface);
    if (locked && SDL_LockSurface(surface) != 0) {
        return true; // pixels that cannot be reached are not drawn either
    }
    bool transparent = keyedPixel(surface, x, y);
    if (locked) {
        SDL_UnlockSurface(surface);
    }
    return transparent;
}

void addCollisionMask(SDL_Surface* picture) {
    if (picture == nullptr || findCollisionMask(picture) != nullptr) {
        return;
    }
    // Locking a run-length encoded picture decodes it: done once here, never during play.
    if (SDL_MUSTLOCK(picture) && SDL_LockSurface(picture) != 0) {
        return;
    }
    // A bit a pixel: the obstacle sheet's mask then takes 46 KB instead of 371 KB.
    CollisionMask mask{picture, picture->w, picture->h, {}};
    std::size_t pixels = static_cast<std::size_t>(picture->w) * picture->h;
    mask.bits.assign((pixels + CollisionMask::kBitsPerWord - 1) / CollisionMask::kBitsPerWord, 0);
    for (int y = 0; y < picture->h; ++y) {
        for (int x = 0; x < picture->w; ++x) {
            if (!keyedPixel(picture, x, y)) {
                mask.markOpaque(x, y);
            }
        }
    }
    if (SDL_MUSTLOCK(picture)) {
        SDL_UnlockSurface(picture);
    }
    collisionMasks.push_back(std::move(mask));
}

void freeCollisionMasks() {
    collisionMasks.clear();
    collisionMasks.shrink_to_fit();
}

const CollisionMask* findCollisionMask(const SDL_Surface* picture) {
    for (const CollisionMask& mask : collisionMasks) {
        if (mask.picture == picture) {
            return &mask;
        }
    }
    return nullptr;
}
