// A small, strict reader of the JSON the world table answers with: bounded in size and depth,
// every answer checked before the game believes a word of it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// One value of a JSON text. Numbers are kept only when they are whole and fit 64 bits: the game
// asks the server for nothing else.
struct JsonValue {
    enum Kind { kNull, kBool, kNumber, kString, kArray, kObject } kind = kNull;
    bool flag = false;
    bool whole = false; // a number without a fraction or exponent that fits number
    std::int64_t number = 0;
    std::string text;
    std::vector<JsonValue> items;
    std::vector<std::pair<std::string, JsonValue>> members;

    // The member of an object by its key; null when there is none (or this is no object).
    const JsonValue* member(const std::string& key) const;
};

// An answer longer than this is refused unread: the world table's largest (a hundred rows) is a
// few kilobytes.
constexpr std::size_t kMostJsonBytes = 64 * 1024;
constexpr int kMostJsonDepth = 8;

// Reads the whole text as one JSON value (white space around it allowed); false for anything
// that is not exactly one, too long or too deep.
bool readJson(const std::string& text, JsonValue* value);
// The text as a JSON string, quotes included: every character that JSON or a page could take
// for something else escaped.
std::string jsonString(const std::string& text);
