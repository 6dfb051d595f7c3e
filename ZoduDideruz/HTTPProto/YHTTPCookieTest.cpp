#include "ZoduDideruz/HTTPProto/YHTTPCookie.h"

#include "ZoduDideruz/HTTPProto/YHTTPCookieManager.h"
#include "ZoduDideruz/HTTPProto/YHTTPMessage.h"

#include "RizuDuvadudova/YDictionaryIterator.h"
#include "ZoduDideruz/HTTPProto/HTTPTestText.h"

#include "Tests/Support/ExternalCommand.h"
#include "Tests/Support/ExternalTool.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>

namespace {

using namespace halvane::test::http;

std::map<std::string, std::string> pairsOf(const YHTTPCookie* cookie)
{
    std::map<std::string, std::string> pairs;
    YDictionaryIterator names(cookie->values());
    while (YSmartPtr<YString> name = names.nextAs<YString>())
        pairs[name->UTF8String()] = cookie->values()->stringForKey(name)->UTF8String();
    return pairs;
}

TEST(YHTTPCookie, ParsesSetCookieValues)
{
    struct Case {
        const char* value;
        const char* host;
        bool parses;
        std::map<std::string, std::string> pairs;
        const char* domain;
        const char* path;
        int32_t maxAge;
        bool expires, secure, httpOnly;
    };
    const Case cases[] = {
        {"lang=en; Path=/; Secure; HttpOnly", "example.org", true, {{"lang", "en"}}, ".example.org", "/", -1, false,
         true, true},
        {"a=1,b=2; path=/x", "example.org", true, {{"a", "1"}, {"b", "2"}}, ".example.org", "/x", -1, false, false,
         false},
        {"a=", "example.org", false, {}, "", "", 0, false, false, false},
        {"=1", "example.org", false, {}, "", "", 0, false, false, false},
        {"", "example.org", false, {}, "", "", 0, false, false, false},
        {";", "example.org", false, {}, "", "", 0, false, false, false},
        {"a=1,b", "example.org", false, {}, "", "", 0, false, false, false},
        {"m=1; Max-Age=abc; Expires=Sun, 06 Nov 1994 08:49:37 GMT", "h.test", true, {{"m", "1"}}, ".h.test", nullptr,
         -1, false, false, false},
        {"m=1; max-age = 60 ; expires=Sun, 06-Nov-1994 08:49:37 GMT; odd; =x", "h.test", true, {{"m", "1"}},
         ".h.test", nullptr, 60, true, false, false},
        {"s=%20a%2Fb; Domain=.example.org", "www.EXAMPLE.org", true, {{"s", " a/b"}}, ".example.org", nullptr, -1,
         false, false, false},
        {"s=1; Domain=example.org", "example.org", true, {{"s", "1"}}, "example.org", nullptr, -1, false, false,
         false},
        // Another site, a look-alike, and a sub-domain of the host are not the host's to set.
        {"s=1; Domain=other.org", "example.org", false, {}, "", "", 0, false, false, false},
        {"s=1; Domain=notexample.org", "example.org", false, {}, "", "", 0, false, false, false},
        {"s=1; Domain=sub.example.org", "example.org", false, {}, "", "", 0, false, false, false},
        {"s=1; Domain=.", "example.org", false, {}, "", "", 0, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        auto cookie = YHTTPCookie::cookieWithSetCookieHeader(text(c.value), text(c.host));
        ASSERT_EQ(bool(cookie), c.parses);
        if (!cookie) continue;
        EXPECT_EQ(pairsOf(cookie), c.pairs);
        EXPECT_EQ(str(cookie->domain()), c.domain);
        EXPECT_EQ(str(cookie->path()), c.path ? c.path : "(null)");
        EXPECT_EQ(cookie->maxAge(), c.maxAge);
        EXPECT_EQ(bool(cookie->expires()), c.expires);
        EXPECT_EQ(cookie->isSecure(), c.secure);
        EXPECT_EQ(cookie->isHTTPOnly(), c.httpOnly);
    }
    auto date = YHTTPCookie::dateFromCookieDate(text("Sun, 06-Nov-1994 08:49:37 GMT"));
    ASSERT_TRUE(date);
    EXPECT_EQ(date->timeIntervalSince1970(), 784111777.0);
    for (const char* bad : {"Sun, 06-Nov-1994 24:00:00 GMT", "Sun, 06-Foo-1994 08:49:37 GMT",
                            "Sun, 06-Nov-1969 08:49:37 GMT", "06-Nov-1994 08:49:37 GMT", "Sun, 06-Nov-1994"})
        EXPECT_FALSE(YHTTPCookie::dateFromCookieDate(text(bad))) << bad;
}

TEST(YHTTPCookie, EachSetCookieLineMakesItsOwnCookie)
{
    auto message = YHTTPMessage::message();
    const std::string head = "HTTP/1.1 200 OK\r\nSet-Cookie: a=1; Path=/\r\nset-cookie: b=2; Path=/x\r\n"
                             "Set-Cookie: c=3\r\n\r\n";
    ASSERT_EQ(message->parseBytes(head.data(), head.size(), nullptr, true), 0);
    // valueForKey still joins the lines of one spelling.
    EXPECT_EQ(str(message->header()->valueForKey(text("Set-Cookie"))), "a=1; Path=/, c=3");
    YSmartPtr<YArray> cookies = YHTTPCookie::cookiesWithHeader(message->header(), text("example.org"));
    ASSERT_EQ(cookies->count(), 3u);
    auto a = cookies->objectAtIndexAs<YHTTPCookie>(0);
    auto b = cookies->objectAtIndexAs<YHTTPCookie>(1);
    EXPECT_EQ(pairsOf(a), (std::map<std::string, std::string>{{"a", "1"}}));
    EXPECT_EQ(str(a->path()), "/");
    EXPECT_EQ(pairsOf(b), (std::map<std::string, std::string>{{"b", "2"}}));
    EXPECT_EQ(str(b->path()), "/x");
    // A copied header keeps the lines apart too; the masked one hides them.
    EXPECT_EQ(YHTTPHeader::copyHeader(message->header())->setCookieValues()->count(), 3u);
    EXPECT_EQ(str(message->header()->maskedHeader()->setCookieValues()->objectAtIndexAs<YString>(0)), "<hidden>");
}

TEST(YHTTPCookie, CookieAndSetCookieText)
{
    auto cookie = YHTTPCookie::cookie();
    cookie->setValueForName(text("x"), text("1"));
    cookie->setValueForName(text("y"), text("2"));
    std::string expected;
    YDictionaryIterator names(cookie->values());
    while (YSmartPtr<YString> name = names.nextAs<YString>())
        expected += (expected.empty() ? "" : "; ") + str(name) + "=" + str(cookie->values()->stringForKey(name));
    EXPECT_EQ(str(cookie->cookieHeaderText()), expected);

    auto one = YHTTPCookie::cookie();
    one->setValueForName(text("a b"), text("c/d"));
    EXPECT_EQ(str(one->cookieHeaderText()), "a%20b=c%2Fd");
    one->setDomain(text(".example.org"));
    one->setPath(text("/p"));
    one->setMaxAge(30);
    one->setExpires(YHTTPCookie::dateFromCookieDate(text("Sun, 06-Nov-1994 08:49:37 GMT")));
    one->setSecure(true);
    one->setHTTPOnly(true);
    EXPECT_EQ(str(one->setCookieHeaderText()),
              "a%20b=c%2Fd; Domain=\".example.org\"; Max-Age=30; Expires=Sun, 06-Nov-1994 08:49:37 GMT; Path=/p; "
              "Version=\"1\"; Secure; HttpOnly");
    EXPECT_EQ(str(one->description()).find("c/d"), std::string::npos) << str(one->description());
}

TEST(YHTTPCookieManager, LooksUpByHostAndPathAndMergesStores)
{
    auto manager = YMake<YHTTPCookieManager>();
    manager->setCookie(YHTTPCookie::cookieWithSetCookieHeader(text("a=1; Path=/a"), text("example.org")));
    struct Lookup {
        const char* host;
        const char* path;
        bool found;
    };
    for (const Lookup& l : {Lookup{"example.org", "/a/b/c", true}, Lookup{"EXAMPLE.org", "/a", true},
                            Lookup{"example.org", "/b", false}, Lookup{"example.org", "/", false},
                            Lookup{"sub.example.org", "/a", false}, Lookup{"other.org", "/a", false}}) {
        SCOPED_TRACE(std::string(l.host) + l.path);
        EXPECT_EQ(bool(manager->cookieForHostAndPath(text(l.host), text(l.path))), l.found);
    }

    // Records of a look-alike domain and of a sub-domain do not go to example.org.
    auto other = YHTTPCookie::cookie();
    other->setValueForName(text("o"), text("1"));
    other->setDomain(text(".notexample.org"));
    other->setPath(text("/"));
    manager->setCookie(other);
    auto sub = YHTTPCookie::cookieWithSetCookieHeader(text("s=1; Path=/"), text("sub.example.org"));
    manager->setCookie(sub);
    EXPECT_FALSE(manager->cookieForHostAndPath(text("example.org"), text("/")));
    EXPECT_TRUE(manager->cookieForHostAndPath(text("sub.example.org"), text("/x")));

    // A second cookie for the service keeps the session; a pair of the same name is replaced.
    manager->setCookie(YHTTPCookie::cookieWithSetCookieHeader(text("sessionid=abc; Path=/"), text("svc.test")));
    auto held = manager->cookieForHostAndPath(text("svc.test"), text("/"));
    manager->setCookie(YHTTPCookie::cookieWithSetCookieHeader(text("theme=dark; Path=/"), text("svc.test")));
    manager->setCookie(YHTTPCookie::cookieWithSetCookieHeader(text("theme=light; Path=/"), text("svc.test")));
    auto merged = manager->cookieForHostAndPath(text("svc.test"), text("/"));
    ASSERT_TRUE(merged);
    EXPECT_EQ(pairsOf(merged), (std::map<std::string, std::string>{{"sessionid", "abc"}, {"theme", "light"}}));
    EXPECT_EQ(pairsOf(held), (std::map<std::string, std::string>{{"sessionid", "abc"}}));
    EXPECT_EQ(manager->cookies()->count(), 4u);

    EXPECT_TRUE(YHTTPCookieManager::sharedManager());
    EXPECT_EQ(YHTTPCookieManager::sharedManager().get(), YHTTPCookieManager::sharedManager().get());
}

TEST(YHTTPCookie, ReadsWhatPythonsHttpCookiesWrites)
{
    HALVANE_REQUIRE_TOOL("python3");
    const std::string lines = halvane::test::runPython(
        "from http import cookies\n"
        "c = cookies.SimpleCookie()\n"
        "c[\"sid\"] = \"abc123\"; c[\"sid\"][\"path\"] = \"/app\"; c[\"sid\"][\"secure\"] = True\n"
        "c[\"sid\"][\"httponly\"] = True; c[\"sid\"][\"max-age\"] = 3600\n"
        "c[\"pref\"] = \"x-1\"; c[\"pref\"][\"domain\"] = \".example.org\"\n"
        "c[\"pref\"][\"expires\"] = \"Tue, 09-Jun-2037 10:18:14 GMT\"\n"
        "c[\"plain\"] = \"v\"\n"
        "for name, m in c.items():\n"
        "    print(m.OutputString())\n"
        "    print(name, m.value, m[\"path\"] or \"-\", m[\"domain\"] or \"-\", m[\"max-age\"] or \"-\",\n"
        "          m[\"expires\"] != \"\", bool(m[\"secure\"]), bool(m[\"httponly\"]))\n",
        {});
    std::istringstream in(lines);
    std::string value, facts;
    int seen = 0;
    while (std::getline(in, value) && std::getline(in, facts)) {
        SCOPED_TRACE(value);
        ++seen;
        std::istringstream f(facts);
        std::string name, cookieValue, path, domain, maxAge, expires, secure, httpOnly;
        f >> name >> cookieValue >> path >> domain >> maxAge >> expires >> secure >> httpOnly;
        auto cookie = YHTTPCookie::cookieWithSetCookieHeader(text(value), text("www.example.org"));
        ASSERT_TRUE(cookie);
        EXPECT_EQ(pairsOf(cookie), (std::map<std::string, std::string>{{name, cookieValue}}));
        EXPECT_EQ(str(cookie->path()), path == "-" ? "(null)" : path);
        EXPECT_EQ(str(cookie->domain()), domain == "-" ? ".www.example.org" : domain);
        EXPECT_EQ(cookie->maxAge(), maxAge == "-" ? -1 : std::stoi(maxAge));
        EXPECT_EQ(bool(cookie->expires()), expires == "True");
        EXPECT_EQ(cookie->isSecure(), secure == "True");
        EXPECT_EQ(cookie->isHTTPOnly(), httpOnly == "True");
    }
    EXPECT_EQ(seen, 3);
}

} // namespace
