// Tokens: a version, the issue time and a nonce, signed with HMAC-SHA256 under the server's key.
#include "token.h"

#include <fcntl.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>
#include <sys/stat.h>
#include <unistd.h>

#include <stdexcept>

#include "base64.h"

namespace {

constexpr uint8_t kTokenVersion = 1;
// Version byte, 8 bytes of time, then the nonce: 25 bytes, with the nonce starting at offset 9.
constexpr std::size_t kPayloadBytes = 1 + 8 + kNonceBytes;
constexpr std::size_t kMacBytes = 32;
// A key file is a few bytes; anything large is not one.
constexpr std::size_t kKeyFileLimit = 4096;

std::vector<uint8_t> mac(const TokenKey& key, const std::vector<uint8_t>& payload) {
    std::vector<uint8_t> out(kMacBytes);
    unsigned length = 0;
    HMAC(EVP_sha256(), key.bytes.data(), int(key.bytes.size()), payload.data(), payload.size(),
         out.data(), &length);
    out.resize(length);
    return out;
}

std::string hex(const uint8_t* bytes, std::size_t size) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (std::size_t i = 0; i < size; ++i) {
        out += digits[bytes[i] >> 4];
        out += digits[bytes[i] & 15];
    }
    return out;
}

// Throws on failure, so a key or nonce is not left at the zeros its buffer starts with.
void randomBytes(uint8_t* out, std::size_t size) {
    if (RAND_bytes(out, int(size)) != 1) {
        throw std::runtime_error("the system gave no random bytes");
    }
}

} // namespace

TokenKey randomTokenKey() {
    TokenKey key{std::vector<uint8_t>(kTokenKeyBytes)};
    randomBytes(key.bytes.data(), key.bytes.size());
    return key;
}

std::optional<TokenKey> readTokenKey(const std::string& path, std::string& why) {
    // O_NOFOLLOW refuses a symbolic link as the last part of the path. The checks below use the
    // open descriptor, so they concern the very file that is read, even if the path is replaced
    // meanwhile.
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        why = "cannot open it";
        return std::nullopt;
    }
    struct stat info {};
    TokenKey key;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        why = "it is not a regular file";
    } else if ((info.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
        why = "others may read or write it (chmod 600 it)";
    } else {
        uint8_t buffer[kKeyFileLimit];
        ssize_t got = read(fd, buffer, sizeof buffer);
        if (got >= ssize_t(kTokenKeyBytes)) {
            // The bytes are the key as they stand, with no decoding; a trailing newline counts as
            // part of it.
            key.bytes.assign(buffer, buffer + got);
        } else {
            why = "it holds fewer than 32 bytes";
        }
    }
    close(fd);
    // The key is filled only when the checks pass, so an empty one means `why` has been set.
    if (key.bytes.empty()) {
        return std::nullopt;
    }
    return key;
}

std::string issueToken(const TokenKey& key, int64_t issuedMs) {
    std::vector<uint8_t> payload(kPayloadBytes);
    payload[0] = kTokenVersion;
    for (int i = 0; i < 8; ++i) {
        // The time goes in most significant byte first: 258 ends in the bytes 1 and 2. readToken
        // reverses this.
        payload[1 + i] = uint8_t(uint64_t(issuedMs) >> (56 - 8 * i));
    }
    randomBytes(payload.data() + 9, kNonceBytes);
    // The signature covers the raw payload, not its Base64 text. The URL alphabet has no dot, so
    // the first dot separates the parts.
    return encodeBase64Url(payload) + "." + encodeBase64Url(mac(key, payload));
}

std::optional<Token> readToken(const TokenKey& key, const std::string& text) {
    std::size_t dot = text.find('.');
    if (dot == std::string::npos) {
        return std::nullopt;
    }
    auto payload = decodeBase64Url(text.substr(0, dot));
    auto signature = decodeBase64Url(text.substr(dot + 1));
    // The sizes are checked before the version byte is read and before kMacBytes are compared, so
    // neither runs past the decoded data.
    if (!payload || !signature || payload->size() != kPayloadBytes ||
        signature->size() != kMacBytes || (*payload)[0] != kTokenVersion) {
        return std::nullopt;
    }
    std::vector<uint8_t> expected = mac(key, *payload);
    // Takes the same time wherever the bytes differ, so timing does not show how much of a
    // signature matched.
    if (CRYPTO_memcmp(expected.data(), signature->data(), kMacBytes) != 0) {
        return std::nullopt;
    }
    uint64_t issued = 0;
    for (int i = 0; i < 8; ++i) {
        issued = (issued << 8) | (*payload)[1 + i];
    }
    // Neither the token's age nor an earlier use is judged here; the caller gets the time and
    // nonce to do so.
    return Token{int64_t(issued), hex(payload->data() + 9, kNonceBytes)};
}
