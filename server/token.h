// The signed token a game is started with: the server's time and a nonce, used once.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// At least this much key: HMAC-SHA256 gains nothing from more, and less is guessable.
constexpr std::size_t kTokenKeyBytes = 32;
constexpr std::size_t kNonceBytes = 16;

struct TokenKey {
    std::vector<uint8_t> bytes;
};

struct Token {
    int64_t issuedMs = 0; // the server's clock when the game started
    std::string nonce;    // hex, the token's identity in the table of used tokens
};

// A fresh random key for a server that was given none.
TokenKey randomTokenKey();
// Reads a key file: refused (nothing) unless it holds kTokenKeyBytes or more and only its owner
// may read it. The reason goes to `why`.
std::optional<TokenKey> readTokenKey(const std::string& path, std::string& why);

// A new token issued at issuedMs with a random nonce.
std::string issueToken(const TokenKey& key, int64_t issuedMs);
// The token's contents when this key signed it; nothing for a forged or damaged one.
std::optional<Token> readToken(const TokenKey& key, const std::string& text);
