// Base64 for the recordings a page sends and the tokens the server hands out.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The standard alphabet with padding, as a browser's btoa writes it.
std::string encodeBase64(const std::vector<uint8_t>& bytes);
// Strict: the standard alphabet, padded to a multiple of four; anything else gives nothing.
std::optional<std::vector<uint8_t>> decodeBase64(const std::string& text);

// The URL-safe alphabet without padding, for tokens that travel in JSON and logs alike.
std::string encodeBase64Url(const std::vector<uint8_t>& bytes);
std::optional<std::vector<uint8_t>> decodeBase64Url(const std::string& text);
