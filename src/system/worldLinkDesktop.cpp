// The desktop's line to the world table: libcurl's multi interface, moved on once a frame and
// never waited for, http and https alone, no redirects, bounded answers and timeouts.
#include "system/worldLink.h"

#include <curl/curl.h>
#include <memory>
#include <vector>

#include "system/worldAddress.h"

namespace {

// libcurl holds plain pointers into a request (its answer target, its body, its headers) while the
// transfer runs, so a Request must not move or go before endTransfer. The struct frees neither
// handle nor headers by itself.
struct Request {
    int id = 0;
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    // The body is kept here because CURLOPT_POSTFIELDS does not copy it.
    std::string sent;
    std::string answer;
    bool finished = false;
    int status = 0;
};

// A multi that is not null also means curl_global_init has succeeded, which closeWorldLink relies
// on. The requests are held by pointer so that growing the vector leaves their addresses as
// libcurl knows them.
struct LinkState {
    std::string address;
    CURLM* multi = nullptr;
    int nextId = 1;
    std::vector<std::unique_ptr<Request>> requests;
};

} // namespace

static LinkState worldLinkState;

bool setWorldAddress(const std::string& address, std::string* why) {
    *why = worldAddressProblem(address);
    // A refused address changes nothing else: one set earlier stays in use.
    if (!why->empty()) {
        return false;
    }
    // libcurl is started once; a later call only changes the address, and requests already begun
    // keep their own URL.
    if (worldLinkState.multi == nullptr) {
        if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK ||
            (worldLinkState.multi = curl_multi_init()) == nullptr) {
            *why = "the network library could not start";
            return false;
        }
    }
    worldLinkState.address = withoutTrailingSlash(address);
    return true;
}

bool worldLinkOpen() {
    return worldLinkState.multi != nullptr && !worldLinkState.address.empty();
}

// An answer past the bound ends the transfer: it counts as no answer.
static size_t keepAnswer(char* bytes, size_t size, size_t count, void* context) {
    Request& request = *static_cast<Request*>(context);
    size_t length = size * count;
    // Returning less than length makes libcurl fail the transfer, and pollWorldLink then clears
    // what was kept. With 65,000 bytes held, 1,000 more would make 66,000, past the 65,536
    // allowed, so 0 is returned.
    if (request.answer.size() + length > kMostReplyBytes) {
        return 0;
    }
    request.answer.append(bytes, length);
    return length;
}

// The request's sent must be filled before this call, since its size and address are handed over
// here. The URL may be a temporary: libcurl copies that string.
static void setUpTransfer(Request& request, const char* method, const std::string& url) {
    CURL* easy = request.easy;
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    // Only the schemes the address was checked for, and no redirect anywhere: an answer is the
    // world table's own or none.
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, kRequestTimeoutMs);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, kConnectTimeoutMs);
    // Keeps libcurl from using signals for its timeouts, which would reach the whole game.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, keepAnswer);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &request);
    curl_easy_setopt(easy, CURLOPT_USERAGENT, "nubelora");
    request.headers = curl_slist_append(nullptr, "Accept: application/json");
    if (std::string(method) == "POST") {
        request.headers = curl_slist_append(request.headers, "Content-Type: application/json");
        curl_easy_setopt(easy, CURLOPT_POST, 1L);
        // The size is given outright, so libcurl does not measure the body by its first zero byte.
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE,
                         static_cast<curl_off_t>(request.sent.size()));
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, request.sent.c_str());
    }
    // The list is not copied either; it must last until the easy handle is cleaned up.
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, request.headers);
}

int startWorldRequest(const char* method, const std::string& path, const std::string& body) {
    if (!worldLinkOpen()) {
        return -1;
    }
    auto request = std::make_unique<Request>();
    request->easy = curl_easy_init();
    if (request->easy == nullptr) {
        return -1;
    }
    // The number is used up even when the transfer cannot be added below, so it is not handed out
    // twice while the link stays open.
    request->id = worldLinkState.nextId++;
    request->sent = body;
    setUpTransfer(*request, method, worldLinkState.address + path);
    // A handle that was not added has nothing to be removed from, so it is freed here by hand
    // instead of through endTransfer.
    if (curl_multi_add_handle(worldLinkState.multi, request->easy) != CURLM_OK) {
        curl_slist_free_all(request->headers);
        curl_easy_cleanup(request->easy);
        return -1;
    }
    worldLinkState.requests.push_back(std::move(request));
    return worldLinkState.requests.back()->id;
}

static Request* requestOf(CURL* easy) {
    for (auto& request : worldLinkState.requests) {
        if (request->easy == easy) {
            return request.get();
        }
    }
    return nullptr;
}

void pollWorldLink() {
    if (worldLinkState.multi == nullptr || worldLinkState.requests.empty()) {
        return;
    }
    int running = 0;
    // Does what can be done at once and returns; new transfers also get going here, not in
    // startWorldRequest.
    curl_multi_perform(worldLinkState.multi, &running);
    int left = 0;
    // Several transfers can end in one frame, so the messages are read until none is left.
    while (CURLMsg* message = curl_multi_info_read(worldLinkState.multi, &left)) {
        Request* request = message->msg == CURLMSG_DONE ? requestOf(message->easy_handle) : nullptr;
        if (request == nullptr) {
            continue;
        }
        request->finished = true;
        long status = 0;
        // CURLE_OK speaks of the transfer, not of the server's verdict: a 404 arrives here with
        // its status and body. A failed transfer keeps status 0 and loses any part of the answer
        // that came.
        if (message->data.result == CURLE_OK) {
            curl_easy_getinfo(request->easy, CURLINFO_RESPONSE_CODE, &status);
        } else {
            request->answer.clear();
        }
        request->status = static_cast<int>(status);
    }
}

// The order is libcurl's: the handle leaves the multi before it is cleaned up, and the headers go
// after the handle that points at them. The pointers are left as they were, so the caller must
// drop the request right away.
static void endTransfer(Request& request) {
    curl_multi_remove_handle(worldLinkState.multi, request.easy);
    curl_easy_cleanup(request.easy);
    curl_slist_free_all(request.headers);
}

bool takeWorldReply(int id, WorldReply* reply) {
    auto& requests = worldLinkState.requests;
    for (auto it = requests.begin(); it != requests.end(); ++it) {
        Request& request = **it;
        if (request.id != id) {
            continue;
        }
        if (!request.finished) {
            return false;
        }
        // The answer is moved out before erase destroys the request; the iterator is not used
        // again afterwards.
        reply->status = request.status;
        reply->body = std::move(request.answer);
        endTransfer(request);
        requests.erase(it);
        return true;
    }
    *reply = WorldReply{}; // a request never started, or taken already: no answer
    return true;
}

void closeWorldLink() {
    // Every easy handle must be out of the multi before the multi itself is cleaned up.
    for (auto& request : worldLinkState.requests) {
        endTransfer(*request);
    }
    if (worldLinkState.multi != nullptr) {
        curl_multi_cleanup(worldLinkState.multi);
        curl_global_cleanup();
    }
    worldLinkState.requests.clear();
    worldLinkState.address.clear();
    // Null again, so a later setWorldAddress starts libcurl afresh. Numbers begin again at 1, so
    // one kept from before the close no longer names its request.
    worldLinkState.multi = nullptr;
    worldLinkState.nextId = 1;
}
