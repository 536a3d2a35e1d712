// Token buckets a client address; full buckets are forgotten, so many addresses cost no memory.
#include "rateLimiter.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cstdio>

namespace {

// Past this many addresses, the ones whose buckets have refilled are dropped: they are as new.
constexpr std::size_t kForgetAbove = 10000;
constexpr double kMsPerMinute = 60000.0;

// The network half of an IPv6 address.
constexpr std::size_t kIpv6PrefixBytes = 8;

} // namespace

// An address that does not parse as IPv6 is returned unchanged. Otherwise the first four groups
// make the key: 2001:db8:1:2:3:4:5:6 becomes 2001:db8:1:2::/64.
std::string rateLimitKey(const std::string& address) {
    unsigned char bytes[16];
    if (inet_pton(AF_INET6, address.c_str(), bytes) != 1) {
        return address;
    }
    std::string key;
    for (std::size_t i = 0; i < kIpv6PrefixBytes; i += 2) {
        char group[8];
        std::snprintf(group, sizeof group, "%x:", unsigned(bytes[i] << 8 | bytes[i + 1]));
        key += group;
    }
    return key + ":/64";
}

double RateLimiter::refilled(const Bucket& bucket, int64_t nowMs) const {
    // A clock that stepped back gains nothing. At 30 a minute, 4000 ms give 2 tokens, and the
    // burst caps the sum.
    double gained =
        double(std::max<int64_t>(0, nowMs - bucket.lastMs)) * limit_.perMinute / kMsPerMinute;
    return std::min(limit_.burst, bucket.tokens + gained);
}

// The caller must hold lock_. Dropping a full bucket changes no answer, because allow() starts an
// unknown address with a full one.
void RateLimiter::forgetFullBuckets(int64_t nowMs) {
    for (auto it = buckets_.begin(); it != buckets_.end();) {
        it = refilled(it->second, nowMs) >= limit_.burst ? buckets_.erase(it) : std::next(it);
    }
}

bool RateLimiter::allow(const std::string& address, int64_t nowMs) {
    std::lock_guard<std::mutex> hold(lock_);
    if (buckets_.size() > kForgetAbove) {
        forgetFullBuckets(nowMs);
    }
    auto found = buckets_.find(address);
    Bucket bucket = found == buckets_.end() ? Bucket{limit_.burst, nowMs} : found->second;
    bucket.tokens = refilled(bucket, nowMs);
    bucket.lastMs = nowMs;
    // Fractions of a token are kept between calls, but a request needs a whole one. A refused
    // request takes nothing.
    bool allowed = bucket.tokens >= 1.0;
    if (allowed) {
        bucket.tokens -= 1.0;
    }
    buckets_[address] = bucket;
    return allowed;
}

int64_t RateLimiter::waitMs(const std::string& address, int64_t nowMs) {
    std::lock_guard<std::mutex> hold(lock_);
    auto found = buckets_.find(address);
    if (found == buckets_.end() || limit_.perMinute <= 0) {
        return 0;
    }
    double missing = 1.0 - refilled(found->second, nowMs);
    // The 1 makes up for the fraction the conversion cuts off: 0.25 tokens at 30 a minute lack
    // 0.75, which gives 1501 ms.
    return missing <= 0 ? 0 : int64_t(missing * kMsPerMinute / limit_.perMinute) + 1;
}
