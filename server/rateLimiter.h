// Floods from one address refused: a bucket of requests a client address, refilled with time.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>

struct RateLimit {
    double perMinute = 0; // steady rate
    double burst = 1;     // how many may come at once after a quiet spell
};

struct Bucket {
    double tokens = 0;
    int64_t lastMs = 0;
};

// Whose bucket an address draws from: an IPv4 address its own, an IPv6 address its /64, since a
// single client is handed a whole /64 and could change its last half at every request.
std::string rateLimitKey(const std::string& address);

class RateLimiter {
  public:
    explicit RateLimiter(RateLimit limit) : limit_(limit) {}
    // Takes one request from the address's bucket at nowMs; false when it is empty.
    bool allow(const std::string& address, int64_t nowMs);
    // Milliseconds until the address may send again (for Retry-After).
    int64_t waitMs(const std::string& address, int64_t nowMs);

  private:
    double refilled(const Bucket& bucket, int64_t nowMs) const;
    void forgetFullBuckets(int64_t nowMs);

    RateLimit limit_;
    std::mutex lock_;
    std::unordered_map<std::string, Bucket> buckets_;
};
