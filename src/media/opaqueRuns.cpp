// Noting a plain picture's opaque runs, row by row, and copying them onto the screen.
#include "media/opaqueRuns.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "system/pixelRow.h"
#include "system/platform.h"

namespace {

constexpr int kBytesPerPixel = 4;

// A stretch of one row with no keyed pixel in it; an unkeyed picture's whole row.
struct Run {
    Uint16 start;
    Uint16 length;
};

// One noted picture: what it looked like when noted, so a changed picture is left to SDL, and
// its runs, row after row (row y's are runs[rowStart[y]] up to runs[rowStart[y + 1]]).
struct NotedRuns {
    const SDL_Surface* picture;
    const void* pixels;
    int w, h, pitch;
    bool keyed;
    Uint32 key;
    std::vector<Uint32> rowStart;
    std::vector<Run> runs;
};

// A handful of pictures, each looked up once a blit: a list searched in order is all it takes.
std::vector<NotedRuns> noted;

NotedRuns* find(const SDL_Surface* picture) {
    for (NotedRuns& entry : noted) {
        if (entry.picture == picture) {
            return &entry;
        }
    }
    return nullptr;
}

// A picture whose pixels are plainly there to read: software, unencoded, unlocked, with no
// alpha channel of its own.
bool isPlain(const SDL_Surface* picture) {
    return !(picture->flags & SDL_RLEACCEL) && !SDL_MUSTLOCK(picture) &&
           picture->pixels != nullptr && picture->format->BytesPerPixel == kBytesPerPixel &&
           picture->format->Amask == 0 && picture->w <= 0xFFFF;
}

// SDL's own test: a pixel is keyed when its colour bits equal the key's, whatever its unused
// byte holds.
Uint32 colourBits(const SDL_PixelFormat* format) {
    return format->Rmask | format->Gmask | format->Bmask;
}

void noteRow(NotedRuns& entry, const Uint32* row, Uint32 mask) {
    if (!entry.keyed) {
        entry.runs.push_back(Run{0, static_cast<Uint16>(entry.w)});
        return;
    }
    const Uint32 key = entry.key & mask;
    int x = 0;
    while (x < entry.w) {
        while (x < entry.w && (row[x] & mask) == key) {
            ++x;
        }
        const int start = x;
        while (x < entry.w && (row[x] & mask) != key) {
            ++x;
        }
        if (x > start) {
            entry.runs.push_back(Run{static_cast<Uint16>(start), static_cast<Uint16>(x - start)});
        }
    }
}

bool stillAsNoted(const NotedRuns& entry, const SDL_Surface* picture) {
    Uint8 alpha = SDL_ALPHA_OPAQUE;
    const bool faded = surfaceAlpha(picture, &alpha) && alpha != SDL_ALPHA_OPAQUE;
    Uint32 key = 0;
    const bool keyed = colourKey(picture, &key);
    return !faded && isPlain(picture) && keyed == entry.keyed && (!keyed || key == entry.key) &&
           picture->pixels == entry.pixels && picture->w == entry.w && picture->h == entry.h &&
           picture->pitch == entry.pitch;
}

bool sameFormat(const SDL_PixelFormat* a, const SDL_PixelFormat* b) {
    return a->BytesPerPixel == b->BytesPerPixel && a->Rmask == b->Rmask && a->Gmask == b->Gmask &&
           a->Bmask == b->Bmask;
}

// The source rectangle and where it lands, clipped first to the picture, then to the target's
// clip rectangle, in SDL_BlitSurface's order.
struct Placement {
    int sourceX, sourceY, w, h, x, y;
};

Placement place(const SDL_Surface* picture, const SDL_Rect* clip, const SDL_Rect& bounds, int x,
                int y) {
    Placement p{0, 0, picture->w, picture->h, x, y};
    if (clip != nullptr) {
        p = Placement{clip->x, clip->y, clip->w, clip->h, x, y};
        if (p.sourceX < 0) {
            p.w += p.sourceX;
            p.x -= p.sourceX;
            p.sourceX = 0;
        }
        if (p.sourceY < 0) {
            p.h += p.sourceY;
            p.y -= p.sourceY;
            p.sourceY = 0;
        }
        p.w = std::min(p.w, picture->w - p.sourceX);
        p.h = std::min(p.h, picture->h - p.sourceY);
    }
    const int cutLeft = bounds.x - p.x, cutTop = bounds.y - p.y;
    if (cutLeft > 0) {
        p.w -= cutLeft;
        p.x += cutLeft;
        p.sourceX += cutLeft;
    }
    if (cutTop > 0) {
        p.h -= cutTop;
        p.y += cutTop;
        p.sourceY += cutTop;
    }
    p.w = std::min(p.w, bounds.x + bounds.w - p.x);
    p.h = std::min(p.h, bounds.y + bounds.h - p.y);
    return p;
}

// Copies the part of each run that falls inside the placement's columns.
void copyRuns(const NotedRuns& entry, const Placement& p, SDL_Surface* target) {
    const int right = p.sourceX + p.w;
    for (int row = 0; row < p.h; ++row) {
        const int sourceRow = p.sourceY + row;
        const Uint32* from = pixelRow(entry.picture, sourceRow);
        // Indexed by the picture's columns, like from.
        Uint32* to = pixelRow(target, p.y + row) + (p.x - p.sourceX);
        for (Uint32 i = entry.rowStart[sourceRow]; i < entry.rowStart[sourceRow + 1]; ++i) {
            const int start = std::max<int>(entry.runs[i].start, p.sourceX);
            const int end = std::min<int>(entry.runs[i].start + entry.runs[i].length, right);
            if (start >= right) {
                break;
            }
            if (end > start) {
                std::memcpy(to + start, from + start, (end - start) * sizeof(Uint32));
            }
        }
    }
}

} // namespace

void noteOpaqueRuns(SDL_Surface* picture) {
    forgetOpaqueRuns(picture);
    if (picture == nullptr || !isPlain(picture)) {
        return;
    }
    NotedRuns entry{picture, picture->pixels, picture->w, picture->h, picture->pitch, false, 0, {},
                    {}};
    entry.keyed = colourKey(picture, &entry.key);
    const Uint32 mask = colourBits(picture->format);
    entry.rowStart.reserve(entry.h + 1);
    for (int y = 0; y < entry.h; ++y) {
        entry.rowStart.push_back(static_cast<Uint32>(entry.runs.size()));
        noteRow(entry, pixelRow(picture, y), mask);
    }
    entry.rowStart.push_back(static_cast<Uint32>(entry.runs.size()));
    entry.runs.shrink_to_fit();
    noted.push_back(std::move(entry));
}

void forgetOpaqueRuns(const SDL_Surface* picture) {
    noted.erase(
        std::remove_if(noted.begin(), noted.end(),
                       [picture](const NotedRuns& entry) { return entry.picture == picture; }),
        noted.end());
}

bool hasOpaqueRuns(const SDL_Surface* picture) {
    return find(picture) != nullptr;
}

bool blitOpaqueRuns(SDL_Surface* picture, const SDL_Rect* clip, SDL_Surface* target, Sint16 x,
                    Sint16 y) {
    const NotedRuns* entry = find(picture);
    if (entry == nullptr || target == nullptr || !stillAsNoted(*entry, picture) ||
        !sameFormat(picture->format, target->format)) {
        return false;
    }
    const Placement p = place(picture, clip, target->clip_rect, x, y);
    if (p.w <= 0 || p.h <= 0) {
        return true;
    }
    if (SDL_MUSTLOCK(target) && SDL_LockSurface(target) != 0) {
        return false;
    }
    if (target->pixels != nullptr) {
        copyRuns(*entry, p, target);
    }
    if (SDL_MUSTLOCK(target)) {
        SDL_UnlockSurface(target);
    }
    return true;
}
