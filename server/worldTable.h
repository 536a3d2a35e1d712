// The world table's API, apart from HTTP: a request record in, an answer record out.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "rateLimiter.h"
#include "store.h"
#include "token.h"
#include "verifier.h"

// A token is good for a day: long enough for any game, short enough that an old one is no use.
constexpr int64_t kTokenLifetimeMs = 24ll * 60 * 60 * 1000;
constexpr int kDefaultRows = 10;
constexpr int kMostRows = 100;

struct WorldTableConfig {
    std::vector<std::string> origins;        // the pages allowed to call from a browser
    std::vector<std::string> trustedProxies; // peers whose X-Forwarded-For is believed
    VerifierCommand verifier;
    int verifiersAtOnce = 4;
    RateLimit startLimit{30, 10};
    RateLimit submitLimit{12, 4};
    RateLimit readLimit{600, 60};
};

struct Request {
    std::string method;
    std::string path;
    std::map<std::string, std::string> query;
    std::string body;
    std::string peer;         // the socket's remote address
    std::string origin;       // the Origin header, empty when none was sent
    std::string forwardedFor; // the X-Forwarded-For header
};

struct Answer {
    int status = 200;
    std::string body; // always JSON
    std::vector<std::pair<std::string, std::string>> headers;
};

// Runs the verifier; the tests put their own in its place.
using VerifyFunction = std::function<Verdict(const std::vector<uint8_t>&)>;
// The server's clock in ms since the epoch; the tests' is under their control.
using ClockFunction = std::function<int64_t()>;

// A sending read and checked as far as it can be before its replay.
struct Checked {
    struct Sent {
        std::string name;
        int player = 0;
        std::string token;
        int64_t score = 0;
        std::string recording;
    } sent;
    Token token;
    std::vector<uint8_t> recording;
};

class WorldTable {
  public:
    WorldTable(WorldTableConfig config, Store& store, TokenKey key, VerifyFunction verify,
               ClockFunction clock);
    Answer handle(const Request& request);

  private:
    Answer route(const Request& request, const std::string& client);
    Answer start(const std::string& client);
    Answer submit(const Request& request, const std::string& client);
    Answer top(const Request& request, const std::string& client);
    Answer around(const Request& request, const std::string& client);
    Verdict verifyLimited(const std::vector<uint8_t>& recording);
    std::optional<Answer> checkRequest(const Request& request, int64_t now, Checked& checked);
    static std::optional<Answer> checkReplay(const Checked& checked, const Verdict& verdict,
                                             int64_t now);
    Answer keep(Checked& checked, const Verdict& verdict, int64_t now);
    static Answer limited(RateLimiter& limiter, const std::string& client, int64_t now,
                          const std::string& message);

    WorldTableConfig config_;
    Store& store_;
    TokenKey key_;
    VerifyFunction verify_;
    ClockFunction clock_;
    RateLimiter starts_;
    RateLimiter submits_;
    RateLimiter reads_;
    std::mutex verifierLock_;
    std::condition_variable verifierFree_;
    int verifiersRunning_ = 0;
};

// The server's own clock.
int64_t wallClockMs();
// "2027-01-04T12:00:00Z"
std::string utcTime(int64_t ms);
