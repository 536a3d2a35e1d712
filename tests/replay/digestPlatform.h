// How this build's SDL numbers what the state digest holds, so the digest is one on every
// platform: the desktop libraries' numbers are the classic SDL 1.2's, a browser's SDL has its own.
#pragma once

#include <SDL.h>
#include <string>

namespace replay {

// An event type as the classic SDL 1.2 numbers it.
Uint8 classicEventType(Uint32 type);
// A key symbol as the classic SDL 1.2 numbers it.
Uint32 classicKey(Sint32 sym);
// Whether this build's screens can be held to a desktop library's screen digests: a browser draws
// its text and its blends its own way, and its screens are only compared, not checked.
bool screensCheckedAgainstDesktop();
// The libraries that turn the drawing into screen pixels, by their versions ("SDL 1.2.15, SDL_ttf
// 2.0.11, FreeType 2.12.1", with SDL 2 and SDL 3 under sdl12-compat): a screen digest holds only
// where these are the ones it was recorded with. Empty in a browser.
std::string drawingLibraries();

} // namespace replay
