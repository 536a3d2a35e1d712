// The world table's address checked, character by character, before the game uses it.
#include "system/worldAddress.h"

// The limit counts the whole address, scheme included.
static constexpr std::size_t kMostAddressChars = 200;

// The ranges are spelled out, so the locale has no say and a byte beyond ASCII matches none of
// them.
static bool hostCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.';
}

static bool pathCharacter(char c) {
    return hostCharacter(c) || c == '/' || c == '_' || c == '~' || c == '%';
}

static std::string hostProblem(const std::string& host) {
    std::string name = host;
    std::size_t colon = host.rfind(':');
    std::size_t bracket = host.rfind(']');
    // A colon inside brackets belongs to an IPv6 address: in "[::1]" the last colon stands before
    // the bracket and no port is looked for, while in "[::1]:80" it stands after and "80" is the
    // port.
    if (colon != std::string::npos && (bracket == std::string::npos || colon > bracket)) {
        std::string port = host.substr(colon + 1);
        // The order matters: std::stoi runs only on one to five digits, so it can neither throw
        // nor overflow. "99999" gets that far and fails the range, and "host:" fails as empty.
        if (port.empty() || port.size() > 5 ||
            port.find_first_not_of("0123456789") != std::string::npos || std::stoi(port) == 0 ||
            std::stoi(port) > 65535) {
            return "its port is not a port";
        }
        name = host.substr(0, colon);
    }
    if (name.size() > 2 && name.front() == '[' && name.back() == ']') {
        // The search starts after the opening bracket, so the first character outside the set must
        // be the closing one at the very end.
        return name.find_first_not_of("0123456789abcdefABCDEF:.", 1) == name.size() - 1
                   ? ""
                   : "its host is not an address";
    }
    if (name.empty()) {
        return "it names no host";
    }
    for (char c : name) {
        if (!hostCharacter(c)) {
            return "its host holds a character no host name has";
        }
    }
    return "";
}

std::string worldAddressProblem(const std::string& address) {
    static const std::string kSchemes[] = {"https://", "http://"};
    if (address.size() > kMostAddressChars) {
        return "it is too long";
    }
    std::string rest;
    // An address can match at most one scheme. With none matched, or nothing after it, rest stays
    // empty and is refused below.
    for (const std::string& scheme : kSchemes) {
        if (address.compare(0, scheme.size(), scheme) == 0) {
            rest = address.substr(scheme.size());
        }
    }
    if (rest.empty()) {
        return "it is not an http:// or https:// address";
    }
    std::size_t slash = rest.find('/');
    // Without a slash, substr takes all of rest, so a query or user name written straight after
    // the host is refused as a host character.
    std::string problem = hostProblem(rest.substr(0, slash));
    if (!problem.empty() || slash == std::string::npos) {
        return problem;
    }
    for (char c : rest.substr(slash)) {
        if (!pathCharacter(c)) {
            return "its path holds a character the game does not send to (no query, fragment, "
                   "user name or space)";
        }
    }
    return "";
}

std::string withoutTrailingSlash(const std::string& address) {
    std::string trimmed = address;
    while (!trimmed.empty() && trimmed.back() == '/') {
        trimmed.pop_back();
    }
    return trimmed;
}
