// The world table's address as the game accepts it, on every platform: checked before anything
// is sent, so an address can never make a request go anywhere but an http or https server.
#pragma once

#include <string>

// Why the game will not send to this address, or empty when it will: http or https alone, a
// host (a name, an IPv4 address or a bracketed IPv6 one) and perhaps a port and a path; no user
// name or password, no query or fragment, only plain visible characters, and short.
std::string worldAddressProblem(const std::string& address);
// The address without the slashes that end it: paths are added with their own.
std::string withoutTrailingSlash(const std::string& address);
