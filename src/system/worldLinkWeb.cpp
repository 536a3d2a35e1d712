// The browser's line to the world table: the page's fetch (Module.worldRequest), to the address
// the page was built with; the answers wait on the page until the game takes them.
#include "system/worldLink.h"

#include <emscripten.h>

// Request numbers go up from 1 for the whole visit: the page keeps each answer under its number.
static int nextWorldRequest = 1;

// The page is built with its address: the game never names one.
bool setWorldAddress(const std::string&, std::string* why) {
    *why = "a page sends only to the world table it was built with";
    return false;
}

bool worldLinkOpen() {
    return EM_ASM_INT({ return Module.worldTable && Module.worldRequest ? 1 : 0; }) != 0;
}

int startWorldRequest(const char* method, const std::string& path, const std::string& body) {
    if (!worldLinkOpen()) {
        return -1;
    }
    int id = nextWorldRequest++;
    EM_ASM({ Module.worldRequest($0, UTF8ToString($1), UTF8ToString($2), UTF8ToString($3)); }, id,
           method, path.c_str(), body.c_str());
    return id;
}

// The browser moves its fetches on by itself.
void pollWorldLink() {}

bool takeWorldReply(int id, WorldReply* reply) {
    int status = EM_ASM_INT(
        {
            const r = Module.worldReplies && Module.worldReplies[$0];
            return r ? r.status : -1;
        },
        id);
    if (status < 0) {
        return false;
    }
    int length = EM_ASM_INT({ return lengthBytesUTF8(Module.worldReplies[$0].body); }, id);
    if (length < 0 || static_cast<std::size_t>(length) > kMostReplyBytes) {
        status = 0;
        length = 0;
    }
    std::string body(static_cast<std::size_t>(length) + 1, '\0');
    EM_ASM(
        {
            if ($2 > 0)
                stringToUTF8(Module.worldReplies[$0].body, $1, $2 + 1);
            delete Module.worldReplies[$0];
        },
        id, &body[0], length);
    body.resize(static_cast<std::size_t>(length));
    reply->status = status;
    reply->body = std::move(body);
    return true;
}

// The page's fetches end by themselves; their answers, never taken, are the page's to drop.
void closeWorldLink() {}
