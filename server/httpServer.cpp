// Turns httplib's requests into the API's records and its answers back, errors included.
#include "httpServer.h"

#include <httplib.h>

#include <algorithm>
#include <nlohmann/json.hpp>

namespace {

constexpr int kTooLarge = 413;
// The largest body worth reading: a whole recording in base64 and the other fields.
constexpr std::size_t kBodyLimit = (kRecordingLimit + 2) / 3 * 4 + 64 * 1024;
constexpr time_t kReadTimeoutSeconds = 10;
// httplib listens with a backlog of 5: a burst of players (or a proxy opening connections at
// once) would overflow it and see their requests dropped. Linux lets a second listen() raise it.
constexpr int kListenBacklog = 1024;
constexpr std::size_t kKeptAliveRequests = 1000;

// Every value of a header a chain of proxies may have sent more than once, in order.
std::string allValues(const httplib::Request& request, const char* name) {
    std::string joined;
    auto range = request.headers.equal_range(name);
    for (auto it = range.first; it != range.second; ++it) {
        joined += (joined.empty() ? "" : ",") + it->second;
    }
    return joined;
}

Request fromHttp(const httplib::Request& http) {
    Request request;
    request.method = http.method;
    request.path = http.path;
    for (const auto& parameter : http.params) {
        request.query.emplace(parameter.first, parameter.second);
    }
    request.body = http.body;
    request.peer = http.remote_addr;
    request.origin = http.get_header_value("Origin");
    request.forwardedFor = allValues(http, "X-Forwarded-For");
    return request;
}

void toHttp(const Answer& answer, httplib::Response& http) {
    http.status = answer.status;
    for (const auto& header : answer.headers) {
        http.set_header(header.first, header.second);
    }
    http.set_header("Cache-Control", "no-store");
    http.set_header("X-Content-Type-Options", "nosniff");
    if (!answer.body.empty()) {
        http.set_content(answer.body, "application/json");
    }
}

// httplib's own refusals (a body too large, a method it has no route for) in the API's words.
Answer ownRefusal(int status, const std::string& origin, const std::vector<std::string>& origins) {
    std::string code = status == kTooLarge ? "too-large"
                       : status == 404     ? "not-found"
                                           : "malformed-request";
    std::string message = status == kTooLarge ? "This request is over the server's limit"
                                              : "The server cannot read this request";
    Answer answer{status, nlohmann::json{{"error", code}, {"message", message}}.dump(), {}};
    if (std::find(origins.begin(), origins.end(), origin) != origins.end()) {
        answer.headers.emplace_back("Access-Control-Allow-Origin", origin);
        answer.headers.emplace_back("Vary", "Origin");
    }
    return answer;
}

} // namespace

struct HttpServer::Impl {
    httplib::Server server;
    int listening = -1; // the listening socket, as httplib made it
};

HttpServer::HttpServer(WorldTable& table, std::vector<std::string> origins, int threads)
    : impl_(new Impl) {
    httplib::Server& server = impl_->server;
    server.new_task_queue = [threads] { return new httplib::ThreadPool(std::size_t(threads)); };
    server.set_payload_max_length(kBodyLimit);
    Impl* impl = impl_;
    server.set_socket_options([impl](int socket) {
        int yes = 1;
        setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        impl->listening = socket;
    });
    server.set_read_timeout(kReadTimeoutSeconds, 0);
    // httplib writes the head and the body apart: with Nagle's wait and the peer's delayed
    // acknowledgement, every answer on a kept-alive connection would take 40 ms more.
    server.set_tcp_nodelay(true);
    // httplib closes a kept-alive connection after 5 requests; a reverse proxy or a player
    // reading the table again would open a new one each time.
    server.set_keep_alive_max_count(kKeptAliveRequests);
    auto serve = [&table](const httplib::Request& request, httplib::Response& response) {
        toHttp(table.handle(fromHttp(request)), response);
    };
    server.Get(".*", serve);
    server.Post(".*", serve);
    server.Options(".*", serve);
    httplib::Server::HandlerWithResponse refuse = [origins](const httplib::Request& request,
                                                            httplib::Response& response) {
        if (!response.body.empty()) {
            return httplib::Server::HandlerResponse::Unhandled;
        }
        toHttp(ownRefusal(response.status, request.get_header_value("Origin"), origins), response);
        return httplib::Server::HandlerResponse::Handled;
    };
    server.set_error_handler(refuse);
}

HttpServer::~HttpServer() {
    delete impl_;
}

bool HttpServer::serve(const std::string& host, int port,
                       const std::function<void(int)>& listening) {
    httplib::Server& server = impl_->server;
    int bound =
        port == 0 ? server.bind_to_any_port(host) : (server.bind_to_port(host, port) ? port : -1);
    if (bound <= 0) {
        return false;
    }
    if (impl_->listening >= 0) {
        ::listen(impl_->listening, kListenBacklog);
    }
    listening(bound);
    return server.listen_after_bind();
}

void HttpServer::stop() {
    impl_->server.stop();
}
