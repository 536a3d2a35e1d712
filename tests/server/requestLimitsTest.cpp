// Who a request is from, and how many it may send: the trusted proxy's word, the buckets.
#include <gtest/gtest.h>

#include "clientAddress.h"
#include "rateLimiter.h"

TEST(ClientAddress, BelievesForwardedForOnlyFromATrustedProxy) {
    const std::vector<std::string> proxies = {"10.0.0.1", "10.0.0.2"};
    struct Case {
        const char* peer;
        const char* forwardedFor;
        const char* client;
    };
    const Case cases[] = {
        {"203.0.113.9", "", "203.0.113.9"},
        {"203.0.113.9", "198.51.100.7", "203.0.113.9"}, // anyone may write the header
        {"10.0.0.1", "", "10.0.0.1"},
        {"10.0.0.1", "198.51.100.7", "198.51.100.7"},
        // What the client wrote itself comes first; the proxy appended the real peer last.
        {"10.0.0.1", "1.2.3.4, 198.51.100.7", "198.51.100.7"},
        {"10.0.0.1", "1.2.3.4, 198.51.100.7, 10.0.0.2", "198.51.100.7"},
        {"10.0.0.1", " 198.51.100.7 ", "198.51.100.7"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(clientAddress(c.peer, c.forwardedFor, proxies), c.client)
            << c.peer << " / " << c.forwardedFor;
    }
}

TEST(RateLimiter, LetsABurstThroughThenTheSteadyRate) {
    RateLimiter limiter(RateLimit{60, 3}); // one a second
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(limiter.allow("a", 0));
    }
    EXPECT_FALSE(limiter.allow("a", 0));
    EXPECT_GT(limiter.waitMs("a", 0), 0);
    EXPECT_TRUE(limiter.allow("b", 0)) << "each address has its own bucket";
    EXPECT_FALSE(limiter.allow("a", 500));
    EXPECT_TRUE(limiter.allow("a", 1100));
    EXPECT_FALSE(limiter.allow("a", 1200));
    // Refused requests do not fill the bucket up again.
    EXPECT_TRUE(limiter.allow("a", 60000));
    EXPECT_TRUE(limiter.allow("a", 60000));
}

TEST(RateLimiter, AnIpv6ClientCountsAsItsWholeSlash64) {
    EXPECT_EQ(rateLimitKey("203.0.113.9"), "203.0.113.9");
    EXPECT_EQ(rateLimitKey("2001:db8:1:2::1"), rateLimitKey("2001:db8:1:2:ffff:1:2:3"));
    EXPECT_NE(rateLimitKey("2001:db8:1:2::1"), rateLimitKey("2001:db8:1:3::1"));
    EXPECT_EQ(rateLimitKey("not an address"), "not an address");
}

TEST(RateLimiter, ForgetsIdleAddressesButNotABusyOne) {
    RateLimiter limiter(RateLimit{60, 1});
    ASSERT_TRUE(limiter.allow("busy", 0));
    for (int i = 0; i < 20000; ++i) {
        limiter.allow("idle" + std::to_string(i), 0);
    }
    for (int i = 0; i < 20000; ++i) {
        limiter.allow("late" + std::to_string(i), 100000);
    }
    EXPECT_TRUE(limiter.allow("busy", 100000));
    EXPECT_FALSE(limiter.allow("busy", 100000));
}
