// Cutting a text to a width and choosing how its bytes are read.
#include "screens/fittedText.h"

#include <climits>
#include <vector>

// More characters than the narrowest glyphs of the game's font fit across the window.
static constexpr std::size_t kMostMeasuredCharacters = 128;
static const char* const kEllipsis = "...";

static bool isContinuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

// The length of the well-formed character at position i, or 0. SDL_ttf 2.0 turns UTF-8 into
// 16-bit characters, so four-byte characters count as malformed.
static std::size_t utf8Length(const std::string& text, std::size_t i) {
    unsigned char lead = static_cast<unsigned char>(text[i]);
    if (lead < 0x80) {
        return 1;
    }
    if (lead < 0xC2 || lead > 0xEF || i + 1 >= text.size()) {
        return 0;
    }
    unsigned char second = static_cast<unsigned char>(text[i + 1]);
    if (!isContinuation(second)) {
        return 0;
    }
    if (lead < 0xE0) {
        return 2;
    }
    bool overlong = lead == 0xE0 && second < 0xA0;
    bool surrogate = lead == 0xED && second >= 0xA0;
    bool thirdOk = i + 2 < text.size() && isContinuation(static_cast<unsigned char>(text[i + 2]));
    return overlong || surrogate || !thirdOk ? 0 : 3;
}

bool isValidUtf8(const std::string& text) {
    for (std::size_t i = 0; i < text.size();) {
        std::size_t length = utf8Length(text, i);
        if (length == 0) {
            return false;
        }
        i += length;
    }
    return true;
}

// Where each of the first characters begins, and the end of the last one counted.
static std::vector<std::size_t> characterEnds(const std::string& text, bool utf8) {
    std::vector<std::size_t> ends;
    for (std::size_t i = 0; i < text.size() && ends.size() <= kMostMeasuredCharacters;) {
        i += utf8 ? utf8Length(text, i) : 1;
        ends.push_back(i);
    }
    return ends;
}

static int widthOf(TTF_Font* font, const std::string& text, bool utf8) {
    int w = 0;
    int h = 0;
    int failed =
        utf8 ? TTF_SizeUTF8(font, text.c_str(), &w, &h) : TTF_SizeText(font, text.c_str(), &w, &h);
    return failed != 0 ? INT_MAX : w;
}

static std::string fitted(TTF_Font* font, const std::string& text, int maxWidth, bool utf8) {
    std::vector<std::size_t> ends = characterEnds(text, utf8);
    bool bounded = ends.size() <= kMostMeasuredCharacters;
    if (bounded && widthOf(font, text, utf8) <= maxWidth) {
        return text;
    }
    // The longest start that fits with the ellipsis: the widths grow with the length.
    std::size_t fits = 0;
    std::size_t tooLong = ends.size();
    while (tooLong - fits > 1) {
        std::size_t middle = (fits + tooLong) / 2;
        if (widthOf(font, text.substr(0, ends[middle - 1]) + kEllipsis, utf8) <= maxWidth) {
            fits = middle;
        } else {
            tooLong = middle;
        }
    }
    return (fits == 0 ? "" : text.substr(0, ends[fits - 1])) + kEllipsis;
}

// SDL_ttf takes U+FEFF and U+FFFE anywhere in a text as byte-order marks and reads the rest of it
// with its bytes swapped, as boxes. The first is invisible anyway and is left out; the second is
// no character at all and shows as the replacement character.
std::string withoutByteOrderMarks(const std::string& utf8) {
    static const std::string kNoBreakSpace = "\xEF\xBB\xBF"; // U+FEFF
    static const std::string kNonCharacter = "\xEF\xBF\xBE"; // U+FFFE
    static const std::string kReplacement = "\xEF\xBF\xBD";  // U+FFFD
    std::string shown;
    for (std::size_t i = 0; i < utf8.size();) {
        if (utf8.compare(i, 3, kNoBreakSpace) == 0) {
            i += 3;
        } else if (utf8.compare(i, 3, kNonCharacter) == 0) {
            shown += kReplacement;
            i += 3;
        } else {
            shown += utf8[i++];
        }
    }
    return shown;
}

std::string fittedText(TTF_Font* font, const std::string& text, int maxWidth) {
    bool utf8 = isValidUtf8(text);
    return fitted(font, utf8 ? withoutByteOrderMarks(text) : text, maxWidth, utf8);
}

SDL_Surface* renderFitted(TTF_Font* font, const std::string& text, SDL_Color colour, int maxWidth) {
    // Decided on the whole text: a cut could make stray Latin-1 bytes look like UTF-8.
    bool utf8 = isValidUtf8(text);
    std::string shown = fitted(font, utf8 ? withoutByteOrderMarks(text) : text, maxWidth, utf8);
    return utf8 ? TTF_RenderUTF8_Solid(font, shown.c_str(), colour)
                : TTF_RenderText_Solid(font, shown.c_str(), colour);
}
