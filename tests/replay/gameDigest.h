// Fingerprints of one frame: every piece of game state, walked from one table, and the screen.
#pragma once

#include <SDL.h>
#include <string>
#include <vector>

#include "app/mainLoop.h"

namespace replay {

// 64-bit FNV-1a over bytes fed in a fixed order. Every value goes in as its own width in
// little-endian order, so the same game gives the same digest on any platform and SDL library.
// Given a text, the digest also writes each value there, readable, one after another.
class Digest {
  public:
    void byte(Uint8 value) { put(value, value); }
    void u16(Uint16 value) { put(value, value); }
    void u32(Uint32 value) { put(value, value); }
    void u64(Uint64 value) { put(value, value); }
    void i16(Sint16 value) { put(value, static_cast<Uint16>(value)); }
    void i32(Sint32 value) { put(value, static_cast<Uint32>(value)); }
    void flag(bool value) { byte(value ? 1 : 0); }
    // The length first, so "AB" + "C" and "A" + "BC" differ.
    void text(const std::string& value);
    void rect(const SDL_Rect& rect);
    Uint64 value() const { return hash_; }
    void writeValuesTo(std::string* values) { values_ = values; }

  private:
    // The value's bits as its own width, and the value itself in the readable text.
    template <typename T> void put(T value, Uint64 bits) {
        mix(bits, sizeof(T));
        say(std::to_string(value));
    }
    void mix(Uint64 value, int bytes);
    void say(const std::string& value);

    Uint64 hash_ = 14695981039346656037ull;
    std::string* values_ = nullptr;
};

// What a pass's state is read from besides the game's globals.
struct PassContext {
    const MainLoopState& loop; // the entry point's own record
    int diceRolls;             // how many dice the game has rolled
};

// One row of the state table: a piece of the game's state and how the digest reads it.
struct StateField {
    const char* name;   // its name in the readable state line
    const char* covers; // the globals (or a module's kept variables) it reads, space-separated
    void (*feed)(Digest& digest, const PassContext& pass);
};

// Every piece of game state the state digest covers, in the order it is fed. A global of the
// game that is neither here nor in notState() fails the replay's StateTable test.
const std::vector<StateField>& stateTable();

// The globals no row reads, each with why: what the game loads once, the machine's hooks.
struct NotState {
    const char* names; // space-separated
    const char* why;
};
const std::vector<NotState>& notState();
// Headers whose every global is media, loaded or laid out at start-up and never changed by play:
// a sprite names its picture and clip by their place in the catalogue and in the clip tables.
const std::vector<std::string>& mediaHeaders();

// One pass's state: its digest, and each row's values as text, in table order.
struct StateReading {
    Uint64 digest;
    std::vector<std::string> values;
};
StateReading readState(const PassContext& pass);
// The digest of play alone, as the game played it and as its recording plays it back, whatever
// the screens around it did: the characters in the game, their timers (as play reads them) and
// hit times, the field, the coin, the difficulty and the mode.
// Each row's values as text, named, for a failure to say which row differs.
struct PlayReading {
    Uint64 digest;
    std::string values; // "row=values row=values ..."
};
PlayReading readPlayState();
// The colour of every pixel on the screen, row by row, without the padding byte.
Uint64 screenDigest();

} // namespace replay
