// The strict JSON reader: a recursive descent over the bytes, refusing at the first fault.
#include "scores/jsonReader.h"

#include <cstdio>

// Scans the members in order and returns a pointer into this value's own storage, so it is good
// only while the value lives and its member list does not change. A value that is no object gives
// null just as a missing key does, so callers must test before they follow it.
const JsonValue* JsonValue::member(const std::string& key) const {
    if (kind != kObject) {
        return nullptr;
    }
    for (const auto& entry : members) {
        if (entry.first == key) {
            return &entry.second;
        }
    }
    return nullptr;
}

namespace {

// A cursor over text it only refers to, so the string must outlive the reader. Failed methods do
// not move the cursor back: one false is passed up through every caller and ends the whole
// reading.
struct Reader {
    const std::string& text;
    std::size_t at = 0;

    bool more() const { return at < text.size(); }
    // The end reads as a zero byte, which no grammar test accepts, so callers can look ahead
    // without checking the bounds first.
    char peek() const { return more() ? text[at] : '\0'; }

    void skipSpace() {
        while (more() && (peek() == ' ' || peek() == '\t' || peek() == '\n' || peek() == '\r')) {
            ++at;
        }
    }

    bool take(char c) {
        // The second test tells a real zero byte in the text from the end, where peek gives the
        // same value.
        if (peek() != c || !more()) {
            return false;
        }
        ++at;
        return true;
    }

    bool word(const char* w) {
        for (; *w != '\0'; ++w) {
            if (!take(*w)) {
                return false;
            }
        }
        return true;
    }

    // Builds the code digit by digit, the highest first: 00e9 runs through 0, 0, 14 and 14 * 16 +
    // 9 = 233.
    bool hex4(unsigned* code) {
        *code = 0;
        for (int i = 0; i < 4; ++i) {
            char c = peek();
            unsigned digit;
            if (c >= '0' && c <= '9') {
                digit = static_cast<unsigned>(c - '0');
            } else if (c >= 'a' && c <= 'f') {
                digit = static_cast<unsigned>(c - 'a' + 10);
            } else if (c >= 'A' && c <= 'F') {
                digit = static_cast<unsigned>(c - 'A' + 10);
            } else {
                return false;
            }
            ++at;
            *code = *code * 16 + digit;
        }
        return true;
    }

    // The lead byte carries the length and the top bits, and each later byte carries six more. The
    // code 0xE9 becomes C3 A9: 0xE9 >> 6 is 3, and its low six bits are 0x29.
    static void appendUtf8(unsigned code, std::string* out) {
        if (code < 0x80) {
            out->push_back(static_cast<char>(code));
        } else if (code < 0x800) {
            out->push_back(static_cast<char>(0xC0 | (code >> 6)));
            out->push_back(static_cast<char>(0x80 | (code & 0x3F)));
        } else if (code < 0x10000) {
            out->push_back(static_cast<char>(0xE0 | (code >> 12)));
            out->push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
            out->push_back(static_cast<char>(0x80 | (code & 0x3F)));
        } else {
            out->push_back(static_cast<char>(0xF0 | (code >> 18)));
            out->push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
            out->push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
            out->push_back(static_cast<char>(0x80 | (code & 0x3F)));
        }
    }

    // \uXXXX, a surrogate pair as one character; a lone surrogate is no character.
    bool escapedCode(std::string* out) {
        unsigned code;
        if (!hex4(&code)) {
            return false;
        }
        if (code >= 0xDC00 && code <= 0xDFFF) {
            return false;
        }
        if (code >= 0xD800 && code <= 0xDBFF) {
            unsigned low;
            if (!word("\\u") || !hex4(&low) || low < 0xDC00 || low > 0xDFFF) {
                return false;
            }
            // Each half gives ten bits above 0x10000. For D83D DE00 that is 0x10000 + (0x3D << 10)
            // + 0x200 = 0x1F600.
            code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
        }
        appendUtf8(code, out);
        return true;
    }

    bool escape(std::string* out) {
        // The two tables run in step: the letter at an index of kFrom stands for the character at
        // the same index of kTo.
        static const char kFrom[] = "\"\\/bfnrt";
        static const char kTo[] = "\"\\/\b\f\n\r\t";
        char c = peek();
        // Steps on without a check, so the caller must have made sure that a byte follows the
        // backslash.
        ++at;
        if (c == 'u') {
            return escapedCode(out);
        }
        for (int i = 0; kFrom[i] != '\0'; ++i) {
            if (c == kFrom[i]) {
                out->push_back(kTo[i]);
                return true;
            }
        }
        return false;
    }

    bool string(std::string* out) {
        if (!take('"')) {
            return false;
        }
        while (more()) {
            char c = peek();
            if (c == '"') {
                ++at;
                return true;
            }
            // Without the unsigned cast, a platform with signed char would see bytes from 0x80 up
            // as negative and refuse all non-ASCII text.
            if (static_cast<unsigned char>(c) < 0x20) {
                return false; // a raw control character is not allowed inside a string
            }
            ++at;
            if (c == '\\') {
                if (!more() || !escape(out)) {
                    return false;
                }
            } else {
                out->push_back(c);
            }
        }
        return false;
    }

    bool digits() {
        std::size_t start = at;
        while (peek() >= '0' && peek() <= '9' && more()) {
            ++at;
        }
        return at > start;
    }

    // Checks the full JSON number grammar but computes a value only for whole numbers. A fraction,
    // an exponent or more than 18 digits is still accepted, with whole false and number left
    // unset, so readers must test whole first.
    bool number(JsonValue* value) {
        static constexpr std::size_t kMostWholeDigits = 18; // every such number fits 64 bits
        std::size_t start = at;
        take('-');
        std::size_t firstDigit = at;
        if (take('0')) {
            if (peek() >= '0' && peek() <= '9') {
                return false; // no leading zeros
            }
        } else if (!digits()) {
            return false;
        }
        std::size_t wholeEnd = at;
        bool fraction = false;
        if (take('.')) {
            fraction = true;
            if (!digits()) {
                return false;
            }
        }
        if (take('e') || take('E')) {
            fraction = true;
            // At most one sign is taken; in 1e+-5 the minus is left for digits, which refuses it.
            if (!take('+')) {
                take('-');
            }
            if (!digits()) {
                return false;
            }
        }
        value->kind = JsonValue::kNumber;
        value->whole = !fraction && wholeEnd - firstDigit <= kMostWholeDigits;
        if (value->whole) {
            std::int64_t n = 0;
            for (std::size_t i = firstDigit; i < wholeEnd; ++i) {
                n = n * 10 + (text[i] - '0');
            }
            value->number = text[start] == '-' ? -n : n;
        }
        return true;
    }

    bool array(JsonValue* value, int depth) {
        value->kind = JsonValue::kArray;
        ++at; // '['
        skipSpace();
        if (take(']')) {
            return true;
        }
        // A comma must be followed by another item: in [1,] the closing bracket reaches any, which
        // finds no value there and fails.
        do {
            JsonValue item;
            if (!any(&item, depth + 1)) {
                return false;
            }
            value->items.push_back(std::move(item));
            skipSpace();
        } while (take(','));
        return take(']');
    }

    bool object(JsonValue* value, int depth) {
        value->kind = JsonValue::kObject;
        ++at; // '{'
        skipSpace();
        if (take('}')) {
            return true;
        }
        do {
            skipSpace();
            std::string key;
            if (!string(&key)) {
                return false;
            }
            skipSpace();
            if (!take(':')) {
                return false;
            }
            JsonValue member;
            if (!any(&member, depth + 1)) {
                return false;
            }
            // The check must come before the key is moved away below. It also makes the first
            // match in member the only one.
            if (value->member(key) != nullptr) {
                return false; // a key twice: which one would the server have meant?
            }
            value->members.emplace_back(std::move(key), std::move(member));
            skipSpace();
        } while (take(','));
        return take('}');
    }

    bool any(JsonValue* value, int depth) {
        // Arrays and objects call back here one level deeper, so this bound keeps hostile nesting
        // from exhausting the stack.
        if (depth > kMostJsonDepth) {
            return false;
        }
        skipSpace();
        switch (peek()) {
        case '{':
            return object(value, depth);
        case '[':
            return array(value, depth);
        case '"':
            value->kind = JsonValue::kString;
            return string(&value->text);
        case 't':
            value->kind = JsonValue::kBool;
            value->flag = true;
            return word("true");
        case 'f':
            value->kind = JsonValue::kBool;
            return word("false");
        case 'n':
            value->kind = JsonValue::kNull;
            return word("null");
        default:
            // Whatever starts no other value lands here, the end of the text included, and number
            // refuses it for want of a digit.
            return number(value);
        }
    }
};

} // namespace

bool readJson(const std::string& text, JsonValue* value) {
    *value = JsonValue{};
    if (text.size() > kMostJsonBytes) {
        return false;
    }
    Reader reader{text};
    // Parsed into a local value and moved out only at the very end, so a refused text leaves the
    // caller with a blank value, not a half-filled one.
    JsonValue read;
    if (!reader.any(&read, 1)) {
        return false;
    }
    reader.skipSpace();
    // Anything but blanks after the first value refuses the text; this also catches truex, where
    // word stops content after the e.
    if (reader.more()) {
        return false;
    }
    *value = std::move(read);
    return true;
}

std::string jsonString(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        unsigned char byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out.push_back('\\');
            out.push_back(c);
        } else if (byte < 0x20 || c == '<' || c == '>' || c == '&' || byte == 0x7F) {
            // Room for the six characters of the escape and the closing zero.
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
            out += escaped;
        } else {
            out.push_back(c);
        }
    }
    out.push_back('"');
    return out;
}
