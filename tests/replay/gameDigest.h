// Fingerprints of one frame: everything the play and the screens hold, and the screen's pixels.
#pragma once

#include <SDL.h>
#include <string>

#include "app/mainLoop.h"

namespace replay {

// 64-bit FNV-1a over bytes fed in a fixed order. Every value goes in as its own width in
// little-endian order, so the same game gives the same digest on any platform and SDL library.
class Digest {
  public:
    void byte(Uint8 value);
    void u16(Uint16 value);
    void u32(Uint32 value);
    void u64(Uint64 value);
    void i16(Sint16 value) { u16(static_cast<Uint16>(value)); }
    void i32(Sint32 value) { u32(static_cast<Uint32>(value)); }
    void flag(bool value) { byte(value ? 1 : 0); }
    // The length first, so "AB" + "C" and "A" + "BC" differ.
    void text(const std::string& value);
    void rect(const SDL_Rect& rect);
    Uint64 value() const { return hash_; }

  private:
    Uint64 hash_ = 14695981039346656037ull;
};

// The game's state after a pass: the shell's own record, the event record, both players and
// timers, the field, the coin, the difficulty, the hit times, the buttons, the menu's sky and
// decorations and the high-score table. Pictures and clips count by which asset or table entry
// they name, never by address; a rendered text counts by whether it is there.
Uint64 stateDigest(const Shell& shell, int diceRolls);
// The colour of every pixel on the screen, row by row, without the padding byte.
Uint64 screenDigest();

} // namespace replay
