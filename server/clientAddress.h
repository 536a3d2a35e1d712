// Whose request it is: the peer, or the client a trusted reverse proxy names for it.
#pragma once

#include <string>
#include <vector>

// X-Forwarded-For counts only when the peer is one of the trusted proxies; then the client is the
// last address in it that is not itself a trusted proxy (the ones before it anyone could write).
std::string clientAddress(const std::string& peer, const std::string& forwardedFor,
                          const std::vector<std::string>& trustedProxies);
