// Reads X-Forwarded-For from the right, trusting only what the configured proxies appended.
#include "clientAddress.h"

#include <algorithm>

namespace {

std::string trimmed(const std::string& text) {
    std::size_t first = text.find_first_not_of(" \t");
    // Blank text gives an empty string, which clientAddress takes as the end of the usable list.
    if (first == std::string::npos) {
        return "";
    }
    std::size_t last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

bool isTrusted(const std::string& address, const std::vector<std::string>& trustedProxies) {
    return std::find(trustedProxies.begin(), trustedProxies.end(), address) != trustedProxies.end();
}

} // namespace

std::string clientAddress(const std::string& peer, const std::string& forwardedFor,
                          const std::vector<std::string>& trustedProxies) {
    if (!isTrusted(peer, trustedProxies) || forwardedFor.empty()) {
        return peer;
    }
    // Holds the best answer so far, to fall back on when the next entry is blank.
    std::string client = peer;
    std::size_t end = forwardedFor.size();
    while (true) {
        std::size_t comma = forwardedFor.rfind(',', end == 0 ? 0 : end - 1);
        std::size_t start = comma == std::string::npos ? 0 : comma + 1;
        std::string hop = trimmed(forwardedFor.substr(start, end - start));
        if (hop.empty()) {
            return client;
        }
        client = hop;
        if (!isTrusted(hop, trustedProxies) || comma == std::string::npos) {
            return client;
        }
        end = comma;
    }
}
