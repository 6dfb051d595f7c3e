#include "ZoduDideruz/ProxyClients/Platform/Linux/YProxySettingsApple.h"
#include "ZoduDideruz/ProxyClients/YProxySettingsCustom.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

YSmartPtr<YString> S(const char* text)
{
    return YString::stringWithUTF8String(text);
}

std::string str(const YString* text)
{
    return text ? text->UTF8String() : "(none)";
}

YSmartPtr<YProxyInfo> proxy(const char* type, const char* host = "proxy.test", int64_t port = 1080)
{
    return YProxyInfo::proxyInfo(S(type), S(host), port, nullptr, nullptr);
}

// The environment the system settings read in these tests.
std::map<std::string, std::string>& environment()
{
    static std::map<std::string, std::string> variables;
    return variables;
}

const char* fakeGetenv(const char* name)
{
    auto found = environment().find(name);
    return found == environment().end() ? nullptr : found->second.c_str();
}

class SystemProxyTest : public testing::Test {
protected:
    void SetUp() override
    {
        environment().clear();
        YProxySettingsApple::setEnvironmentLookup(&fakeGetenv);
    }
    void TearDown() override { YProxySettingsApple::setEnvironmentLookup(nullptr); }

    // "type host:port user password" of the answer, or "(none)".
    static std::string answer(const char* scheme)
    {
        YSmartPtr<YProxySettings> settings = YProxySettings::systemSettings();
        YSmartPtr<YProxyInfo> info = settings->proxyForScheme(S(scheme));
        if (!info) return "(none)";
        return str(info->type()) + " " + str(info->host()) + ":" + std::to_string(info->port()) + " " +
               str(info->user()) + " " + str(info->password());
    }
};

} // namespace

TEST(YProxyInfoTest, DescriptionNamesCredentialsWithoutShowingThem)
{
    auto full = YProxyInfo::proxyInfo(S("socks"), S("10.1.2.3"), 1080, S("alice"), S("s3cret"));
    EXPECT_EQ(str(full->description()), "<YProxyInfo: socks 10.1.2.3 1080 has user has pass\n");
    auto bare = YProxyInfo::proxyInfo(nullptr, nullptr, 0, nullptr, nullptr);
    EXPECT_EQ(str(bare->description()), "<YProxyInfo: (null) (null) 0 (null) (null)\n");
}

TEST(YProxySettingsCustomTest, ChoiceRules)
{
    struct Case {
        std::vector<const char*> types;
        const char* scheme;
        int expected; // index into the list, -1 for none
    };
    const Case cases[] = {
        {{"https"}, "tcp", 0},               // one entry serves every scheme
        {{"http", "*", "socks"}, "http", 0}, // the scheme's own entry
        {{"http", "*", "socks"}, "tcp", 2},  // the later of the fallbacks
        {{"socks", "*"}, "tcp", 1},
        {{"http", "https"}, "tcp", -1},
        {{"http", "https"}, "https", 1},
        {{}, "tcp", -1},
    };
    for (const Case& c : cases) {
        auto settings = YMake<YProxySettingsCustom>();
        std::vector<YSmartPtr<YProxyInfo>> entries;
        for (const char* type : c.types) {
            entries.push_back(proxy(type));
            settings->addProxy(entries.back());
        }
        YSmartPtr<YProxyInfo> chosen = settings->proxyForScheme(S(c.scheme));
        SCOPED_TRACE(std::string("scheme ") + c.scheme + ", " + std::to_string(c.types.size()) + " entries");
        if (c.expected < 0)
            EXPECT_FALSE(chosen);
        else
            EXPECT_EQ(chosen.get(), entries[c.expected].get());
        EXPECT_FALSE(settings->isSystemSettings());
    }
}

TEST(YProxySettingsCustomTest, InstallerFollowsTheStoredChoice)
{
    YSmartPtr<YProxySettings> system = YProxySettings::settingsForProxyType(1, nullptr, 0, nullptr, nullptr);
    ASSERT_TRUE(system);
    EXPECT_TRUE(system->isSystemSettings());

    YProxySettings::installForProxyType(2, S("127.0.0.1"), 9050, S("bob"), S("pw"));
    YSmartPtr<YProxySettings> current = YProxySettings::currentSettings();
    ASSERT_TRUE(current);
    EXPECT_FALSE(current->isSystemSettings());
    YSmartPtr<YProxyInfo> info = current->proxyForScheme(S("rdp"));
    ASSERT_TRUE(info);
    EXPECT_EQ(str(info->type()), "socks");
    EXPECT_EQ(str(info->host()), "127.0.0.1");
    EXPECT_EQ(info->port(), 9050);
    EXPECT_EQ(str(info->user()), "bob");
    EXPECT_EQ(str(info->password()), "pw");

    // A connection that took the old settings keeps them; new ones see none.
    for (int64_t other : {0, 3, -1}) {
        YProxySettings::installForProxyType(other, S("127.0.0.1"), 9050, nullptr, nullptr);
        EXPECT_FALSE(YProxySettings::currentSettings());
    }
    EXPECT_TRUE(current->proxyForScheme(S("tcp")));
}

TEST_F(SystemProxyTest, SocksAloneServesEveryScheme)
{
    environment()["all_proxy"] = "socks5h://alice:pa%20ss@socks.test:1081";
    for (const char* scheme : {"http", "https", "ws", "wss", "tcp", "rdp"})
        EXPECT_EQ(answer(scheme), "socks socks.test:1081 alice pa ss") << scheme;
}

TEST_F(SystemProxyTest, HTTPAndHTTPSProxiesServeTheirSchemesOnly)
{
    environment()["http_proxy"] = "http://carol:nope@web.test:3128/";
    environment()["HTTPS_PROXY"] = "tls.test";
    EXPECT_EQ(answer("ws"), "http web.test:3128 carol (none)"); // no password for HTTP proxies
    EXPECT_EQ(answer("http"), "http web.test:3128 carol (none)");
    EXPECT_EQ(answer("wss"), "https tls.test:80 (none) (none)");
    EXPECT_EQ(answer("https"), "https tls.test:80 (none) (none)");
    EXPECT_EQ(answer("tcp"), "(none)");
    environment()["ALL_PROXY"] = "socks4://[::1]";
    EXPECT_EQ(answer("tcp"), "socks4 ::1:1080 (none) (none)");
    EXPECT_EQ(answer("wss"), "https tls.test:80 (none) (none)");
}

TEST_F(SystemProxyTest, ValuesThatDoNotParseAndNoProxy)
{
    const char* ignored[] = {
        "ftp://x.test:21",     "socks5://",     "socks5://h.test:0", "socks5://h.test:99999",
        "socks5://h.test:12a", "socks5://[::1", "h.test:1080"};
    for (const char* value : ignored) {
        environment()["all_proxy"] = value;
        EXPECT_EQ(answer("tcp"), "(none)") << value;
    }
    // The lower-case name wins over the upper-case one.
    environment()["all_proxy"] = "socks://low.test";
    environment()["ALL_PROXY"] = "socks://up.test";
    EXPECT_EQ(answer("tcp"), "socks low.test:1080 (none) (none)");
    environment()["no_proxy"] = "*";
    EXPECT_EQ(answer("tcp"), "(none)");
    // Host entries cannot apply: the question carries no destination.
    environment()["no_proxy"] = "localhost,.test";
    EXPECT_EQ(answer("tcp"), "socks low.test:1080 (none) (none)");
}
