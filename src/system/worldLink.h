// The line to the world table: one HTTP request at a time or several, each answered later and
// looked for once a frame, so no request ever holds up a frame. The desktop speaks through
// libcurl to the address given with --world-table; a browser through fetch to the address its
// page was built with. Without an address nothing is ever sent.
#pragma once

#include <string>

// The most an answer may hold; a longer one is cut off and counts as no answer.
constexpr std::size_t kMostReplyBytes = 64 * 1024;
// How long a request may take, from its start to the last byte of its answer, and how long
// reaching the server may take of that.
constexpr long kRequestTimeoutMs = 15000;
constexpr long kConnectTimeoutMs = 5000;

// Sets the address to send to (the desktop's --world-table); false with why for one it will not
// use. A browser's page names its own, and this does nothing there.
bool setWorldAddress(const std::string& address, std::string* why);
// Whether there is a world table to talk to at all.
bool worldLinkOpen();

struct WorldReply {
    int status = 0;   // the HTTP status; 0 when nothing answered (offline, refused, timed out)
    std::string body; // the answer's bytes, at most kMostReplyBytes
};
// Starts a request to the path under the address ("/api/start"); its number, or -1 when there is
// no address or it could not be started. A body, when there is one, is sent as JSON.
int startWorldRequest(const char* method, const std::string& path, const std::string& body);
// Moves every request on as far as it goes without waiting; called once a frame.
void pollWorldLink();
// The request's answer once it has come (the request is then forgotten); false while it waits.
bool takeWorldReply(int id, WorldReply* reply);
// Drops every request under way and lets the address go: at the way out.
void closeWorldLink();
