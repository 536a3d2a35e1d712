// Base64 both ways, refusing every text that is not exactly what an encoder would have written.
#include "base64.h"

#include <array>

namespace {

constexpr char kStandard[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr char kUrlSafe[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
constexpr int kNotInAlphabet = -1;

// Packs up to three bytes into the low 24 bits of group, first byte highest, then reads them out
// as 6-bit indexes from the top. The single byte 0x41 gives indexes 16 and 16, so "QQ", followed
// by "==" when pad is set.
std::string encode(const std::vector<uint8_t>& bytes, const char* alphabet, bool pad) {
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        uint32_t group = uint32_t(bytes[i]) << 16;
        std::size_t left = bytes.size() - i;
        if (left > 1) {
            group |= uint32_t(bytes[i + 1]) << 8;
        }
        if (left > 2) {
            group |= bytes[i + 2];
        }
        // One byte left needs two characters and two need three; the remaining places of the four
        // are padding or nothing.
        std::size_t chars = left >= 3 ? 4 : left + 1;
        for (std::size_t c = 0; c < 4; ++c) {
            if (c < chars) {
                out += alphabet[(group >> (18 - 6 * c)) & 0x3f];
            } else if (pad) {
                out += '=';
            }
        }
    }
    return out;
}

std::array<int, 256> reverse(const char* alphabet) {
    std::array<int, 256> table;
    table.fill(kNotInAlphabet);
    for (int i = 0; i < 64; ++i) {
        // The cast keeps the index within 0 to 255 where char is signed; decode does the same.
        table[static_cast<unsigned char>(alphabet[i])] = i;
    }
    return table;
}

// Decodes unpadded text; a last group of one character, or bits left over, is no encoder's.
std::optional<std::vector<uint8_t>> decode(const std::string& text,
                                           const std::array<int, 256>& table) {
    // One character over a multiple of four carries 6 bits, too few for a byte.
    if (text.size() % 4 == 1) {
        return std::nullopt;
    }
    std::vector<uint8_t> out;
    out.reserve(text.size() / 4 * 3 + 2);
    uint32_t bits = 0;
    int held = 0;
    for (char c : text) {
        int value = table[static_cast<unsigned char>(c)];
        if (value == kNotInAlphabet) {
            return std::nullopt;
        }
        bits = (bits << 6) | uint32_t(value);
        held += 6;
        if (held >= 8) {
            held -= 8;
            out.push_back(uint8_t(bits >> held));
            // Drops the bits just written, so bits holds only the held ones still waiting and
            // cannot overflow.
            bits &= (1u << held) - 1;
        }
    }
    // An encoder fills the unused low bits with zeros: "QQ" decodes to 0x41, but "QR" leaves a 1
    // behind and is refused.
    if (bits != 0) {
        return std::nullopt;
    }
    return out;
}

} // namespace

std::string encodeBase64(const std::vector<uint8_t>& bytes) {
    return encode(bytes, kStandard, true);
}

std::optional<std::vector<uint8_t>> decodeBase64(const std::string& text) {
    static const std::array<int, 256> table = reverse(kStandard);
    if (text.size() % 4 != 0) {
        return std::nullopt;
    }
    std::size_t end = text.size();
    // Takes off at most two "="; a further one stays in the text and decode refuses it as outside
    // the alphabet.
    for (int i = 0; i < 2 && end > 0 && text[end - 1] == '='; ++i) {
        --end;
    }
    return decode(text.substr(0, end), table);
}

std::string encodeBase64Url(const std::vector<uint8_t>& bytes) {
    return encode(bytes, kUrlSafe, false);
}

std::optional<std::vector<uint8_t>> decodeBase64Url(const std::string& text) {
    static const std::array<int, 256> table = reverse(kUrlSafe);
    return decode(text, table);
}
