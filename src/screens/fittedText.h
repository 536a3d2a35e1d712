// Texts from outside the game (names read from the high-score file) drawn safely: cut to the
// width they may take, and drawn as UTF-8 when they are valid UTF-8.
#pragma once

#include <SDL.h>
#include <SDL_ttf.h>
#include <string>

// Well-formed UTF-8 of characters the font engine takes (none past U+FFFF, no surrogates).
bool isValidUtf8(const std::string& text);
// Well-formed UTF-8 without the two characters the font engine takes for byte-order marks:
// U+FEFF left out, U+FFFE replaced by U+FFFD.
std::string withoutByteOrderMarks(const std::string& utf8);
// The text, or its longest start of whole characters followed by "..." that is at most maxWidth
// wide in font. The font engine only ever measures a bounded start of the text.
std::string fittedText(TTF_Font* font, const std::string& text, int maxWidth);
// Renders fittedText solid in font and colour: as UTF-8 when the text is valid UTF-8, else byte
// by byte as Latin-1.
SDL_Surface* renderFitted(TTF_Font* font, const std::string& text, SDL_Color colour, int maxWidth);
