// A browser's SDL numbers events and the keys without a character as SDL 2 does: told here in
// the classic SDL 1.2's numbers, for every event and key the game reads.
#include "digestPlatform.h"

#include <utility>

namespace replay {

static constexpr Uint8 kUnknownEvent = 0xFF;

Uint8 classicEventType(Uint32 type) {
    static const std::pair<Uint32, Uint8> kTypes[] = {
        {SDL_KEYDOWN, 2},         {SDL_KEYUP, 3},         {SDL_MOUSEMOTION, 4},
        {SDL_MOUSEBUTTONDOWN, 5}, {SDL_MOUSEBUTTONUP, 6}, {SDL_QUIT, 12},
    };
    if (type == 0) {
        return 0; // no event polled yet
    }
    for (const auto& [web, classic] : kTypes) {
        if (type == web) {
            return classic;
        }
    }
    return kUnknownEvent;
}

Uint32 classicKey(Sint32 sym) {
    static constexpr Sint32 kFirstClassicF = 282; // SDLK_F1 in SDL 1.2
    static const std::pair<Sint32, Uint32> kKeys[] = {
        {SDLK_UP, 273},
        {SDLK_DOWN, 274},
        {SDLK_RIGHT, 275},
        {SDLK_LEFT, 276},
    };
    for (const auto& [web, classic] : kKeys) {
        if (sym == web) {
            return classic;
        }
    }
    if (sym >= SDLK_F1 && sym <= SDLK_F12) {
        return static_cast<Uint32>(kFirstClassicF + (sym - SDLK_F1));
    }
    return static_cast<Uint32>(sym); // characters, Return, Backspace, Escape: the same numbers
}

bool screensCheckedAgainstDesktop() {
    return false;
}

std::string drawingLibraries() {
    return "";
}

} // namespace replay
