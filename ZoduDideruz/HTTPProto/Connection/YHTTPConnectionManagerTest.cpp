// The pool of idle connections on the fake clock: the idle limit, the walk past stale entries and
// other keys, and the order of entries of one key.

#include "ZoduDideruz/HTTPProto/Connection/YHTTPConnectionManager.h"

#include "Tests/Support/FakeClock.h"

#include <gtest/gtest.h>

namespace {

YSmartPtr<YHostEndpoint> key(const char* host, int32_t port)
{
    return YHostEndpoint::endpointWithHost(YString::stringWithUTF8String(host), port);
}

YSmartPtr<YHTTPConnectionEntry> entry(const char* host, int32_t port)
{
    return YMake<YHTTPConnectionEntry>(key(host, port), nullptr, nullptr, false);
}

TEST(YHTTPConnectionManager, IdleLimitAndWalk)
{
    halvane::test::FakeClock clock;
    YSmartPtr<YHTTPConnectionManager> pool = YMake<YHTTPConnectionManager>();
    YSmartPtr<YHTTPConnectionEntry> stale = entry("h", 80);
    YSmartPtr<YHTTPConnectionEntry> other = entry("other", 80);
    pool->returnEntry(stale);
    pool->returnEntry(other);
    clock.advanceSeconds(0.1);
    YSmartPtr<YHTTPConnectionEntry> fresh = entry("h", 80);
    pool->returnEntry(fresh);

    // 60 s after the first entry's return, 59.9 s after the second's.
    clock.advanceSeconds(59.9);
    EXPECT_EQ(pool->takeEntry(key("h", 80)).get(), fresh.get());
    EXPECT_EQ(pool->entryCount(), 1u) << "the stale entry was dropped on the way, the other key kept";
    EXPECT_FALSE(pool->takeEntry(key("h", 80)));
    EXPECT_FALSE(pool->takeEntry(key("h", 8080))) << "another port is another key";
    EXPECT_FALSE(pool->takeEntry(key("H", 80))) << "host text compares with case";
    EXPECT_EQ(pool->takeEntry(key("other", 80)).get(), nullptr) << "idle 60 s: dropped";
    EXPECT_EQ(pool->entryCount(), 0u);
}

TEST(YHTTPConnectionManager, OldestOfAKeyFirst)
{
    halvane::test::FakeClock clock;
    YSmartPtr<YHTTPConnectionManager> pool = YMake<YHTTPConnectionManager>();
    YSmartPtr<YHTTPConnectionEntry> first = entry("h", 443);
    YSmartPtr<YHTTPConnectionEntry> second = entry("h", 443);
    pool->returnEntry(first);
    clock.advanceSeconds(1);
    pool->returnEntry(second);
    EXPECT_EQ(pool->takeEntry(key("h", 443)).get(), first.get());
    EXPECT_EQ(pool->takeEntry(key("h", 443)).get(), second.get());
    EXPECT_FALSE(pool->takeEntry(key("h", 443)));
}

TEST(YHTTPConnectionManager, ReturnRenewsLastUse)
{
    halvane::test::FakeClock clock;
    YSmartPtr<YHTTPConnectionManager> pool = YMake<YHTTPConnectionManager>();
    YSmartPtr<YHTTPConnectionEntry> used = entry("h", 80);
    clock.advanceSeconds(100);
    pool->returnEntry(used);
    clock.advanceSeconds(59);
    EXPECT_EQ(pool->takeEntry(key("h", 80)).get(), used.get()) << "idle time counts from the return";
}

} // namespace

namespace {

TEST(YHTTPConnectionManager, EntriesServeOnlyTheirRoute)
{
    auto scheme = [](const char* name) { return YString::stringWithUTF8String(name); };
    auto proxy = [](const char* password) {
        return YProxyInfo::proxyInfo(YString::stringWithUTF8String("socks"), YString::stringWithUTF8String("p"), 1080,
                                     YString::stringWithUTF8String("u"), YString::stringWithUTF8String(password));
    };
    YSmartPtr<YHTTPConnectionManager> pool = YMake<YHTTPConnectionManager>();
    YSmartPtr<YHTTPConnectionEntry> plain = entry("h", 443);
    plain->setRoute(scheme("http"), nullptr);
    YSmartPtr<YHTTPConnectionEntry> proxied = entry("h", 443);
    proxied->setRoute(scheme("https"), proxy("a"));
    pool->returnEntry(plain);
    pool->returnEntry(proxied);
    EXPECT_FALSE(pool->takeEntry(key("h", 443), scheme("https"), nullptr)) << "no clear text for https";
    EXPECT_FALSE(pool->takeEntry(key("h", 443), scheme("https"), proxy("b")));
    EXPECT_EQ(pool->takeEntry(key("h", 443), scheme("https"), proxy("a")).get(), proxied.get());
    EXPECT_EQ(pool->takeEntry(key("h", 443), scheme("http"), nullptr).get(), plain.get());
}

} // namespace
