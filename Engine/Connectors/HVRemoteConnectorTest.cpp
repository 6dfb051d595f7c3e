// The connector on loopback: direct connections, the proxy chosen for "tcp" (SOCKS 5 from the
// environment, HTTP CONNECT as a custom entry), the host choice for RD gateways, SSH hosts and the
// hosts table, and the failures of each step.

#include "Engine/Connectors/HVRemoteConnector.h"
#include "Engine/Connectors/ConnectorsTestSupport.h"
#include "Engine/ServerList/SSHServerSettings.h"
#include "RizuDuvadudova/YArray.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YMutableDictionary.h"
#include "RizuDuvadudova/YNumber.h"
#include "Tests/Support/ExternalTool.h"
#include "Tests/Support/LogCapture.h"
#include "ZoduDideruz/ProxyClients/Platform/Linux/YProxySettingsApple.h"
#include "ZoduDideruz/ProxyClients/ProxyTestSupport.h"
#include "ZoduDideruz/ProxyClients/YProxySettingsCustom.h"
#include "ZoduDideruz/ProxyClients/YSocketConnector.h"
#include "ZoduDideruz/SSH/SSHTestServer.h"
#include "ZoduDideruz/Sockets/YHostEndpoint.h"

#include <gtest/gtest.h>

#include <map>
#include <thread>

using namespace remote_connection_test;
using namespace halvane::test;
using namespace halvane::test::proxy;

namespace {

YSmartPtr<RFBServerSettings> entryAt(const char* address, int32_t port)
{
    YSmartPtr<RFBServerSettings> settings = vncEntry(address);
    settings->setPort(port);
    return settings;
}

// Connects and reads the destination's banner through the streams the connector hands out.
YResult connectAndReadBanner(HVRemoteConnector* connector, std::string* banner)
{
    YSmartPtr<YInputStream> input;
    YSmartPtr<YOutputStream> output;
    YResult result = connector->connect(&input, &output, true);
    if (result < 0) return result;
    if (!input || !output) return kYResultFail;
    std::string text(std::strlen(kBanner), '\0');
    uint64_t count = 0;
    if (YResult read = input->readFully(text.data(), text.size(), &count); read < 0) return read;
    *banner = text;
    return kYResultOK;
}

int refusedPort()
{
    // A port that was just free: nothing listens on it.
    return freeLoopbackPort();
}

// Restores direct connections and the real environment when a test ends.
struct ProxyReset {
    ~ProxyReset()
    {
        YProxySettings::setCurrentSettings(nullptr);
        YProxySettingsApple::setEnvironmentLookup(nullptr);
    }
};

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

void useEnvironmentProxies(const std::map<std::string, std::string>& variables)
{
    environment() = variables;
    YProxySettingsApple::setEnvironmentLookup(&fakeGetenv);
    YProxySettings::setCurrentSettings(YProxySettings::systemSettings().get());
}

std::string startMicrosocks(TestDaemon& daemon)
{
    const int port = freeLoopbackPort();
    return daemon.start(
        {"microsocks", "-i", "127.0.0.1", "-p", std::to_string(port), "-u", "tester", "-P", "pass word"},
        port);
}

std::string startTinyproxy(TestDaemon& daemon, bool basicAuth)
{
    const int port = freeLoopbackPort();
    daemon.writeFile("tinyproxy.conf",
                     "Port " + std::to_string(port) + "\nListen 127.0.0.1\nTimeout 30\nLogFile \"" +
                         daemon.path("tinyproxy.log") + "\"\nLogLevel Connect\nPidFile \"" +
                         daemon.path("tinyproxy.pid") + "\"\nMaxClients 16\nAllow 127.0.0.1\n" +
                         (basicAuth ? "BasicAuth tester secret\n" : ""));
    return daemon.start({"tinyproxy", "-d", "-c", daemon.path("tinyproxy.conf")}, port);
}

TEST(HVRemoteConnector, ConnectsDirectlyAndLearnsNoAddressForLoopback)
{
    BannerServer destination;
    YSmartPtr<RFBServerSettings> settings = entryAt("127.0.0.1", destination.port());
    YSmartPtr<HVRemoteConnector> connector = HVRemoteConnector::create(settings.get(), nullptr, nullptr, 0x7);
    LogCapture log;
    std::string banner;
    ASSERT_EQ(connectAndReadBanner(connector.get(), &banner), 0);
    EXPECT_EQ(banner, kBanner);
    EXPECT_EQ(connector->endpoint()->port(), destination.port());
    EXPECT_FALSE(connector->socketConnector()->proxy());
    EXPECT_TRUE(log.contains("HVRemoteConnector", kYLogLevelInfo, "connected, self"));
    EXPECT_TRUE(log.contains("HVRemoteConnector", kYLogLevelDebug, "WoL disabled - don't have mac address"));
    EXPECT_FALSE(settings->macAddress()) << "loopback has no hardware address";

    // A second attempt replaces the socket connector; the direct road without proxy works alike.
    YSmartPtr<YSocketConnector> first = connector->socketConnector();
    EXPECT_EQ(connector->connectDirect(), 0);
    EXPECT_NE(connector->socketConnector().get(), first.get());
    EXPECT_TRUE(connector->socketConnector()->socket());
}

TEST(HVRemoteConnector, FailuresOfTheSocketConnectorComeBackUnchanged)
{
    LookupTable names;
    YSmartPtr<HVRemoteConnector> refused =
        HVRemoteConnector::create(entryAt("127.0.0.1", refusedPort()).get(), nullptr, nullptr, 0);
    EXPECT_EQ(refused->connect(nullptr, nullptr, true), kYResultSocketConnectionRefused);
    EXPECT_FALSE(refused->isCancelled()) << "a failure leaves the connector usable";

    YSmartPtr<HVRemoteConnector> unknown =
        HVRemoteConnector::create(entryAt("nowhere.invalid", 5900).get(), nullptr, nullptr, 0);
    YSmartPtr<YInputStream> input;
    EXPECT_EQ(unknown->connect(&input, nullptr, true), kYResultAddressResolveError);
    EXPECT_FALSE(input);

    EXPECT_EQ(unknown->connectViaCloud(), kYResultFail) << "an entry that is not a cloud one has no gateway";
    EXPECT_FALSE(unknown->cloudTransportInfo());
    EXPECT_FALSE(unknown->sshConnector());
}

TEST(HVRemoteConnector, HostsTableNamesTheAddress)
{
    LookupTable names;
    BannerServer destination;
    YSmartPtr<YMutableDictionary> hosts = YMutableDictionary::dictionary();
    hosts->setObjectForKey(YArray::arrayWithObject(str("127.0.0.1").get()).get(), str("office.test").get());
    hosts->setObjectForKey(YArray::array().get(), str("empty.test").get());

    YSmartPtr<HVRemoteConnector> mapped =
        HVRemoteConnector::create(entryAt("office.test", destination.port()).get(), nullptr, hosts.get(), 0);
    std::string banner;
    EXPECT_EQ(connectAndReadBanner(mapped.get(), &banner), 0);
    EXPECT_EQ(std::string(mapped->endpoint()->host()->UTF8String()), "127.0.0.1");

    YSmartPtr<HVRemoteConnector> unmapped =
        HVRemoteConnector::create(entryAt("empty.test", destination.port()).get(), nullptr, hosts.get(), 0);
    EXPECT_EQ(unmapped->connect(nullptr, nullptr, true), kYResultAddressResolveError);
    EXPECT_EQ(std::string(unmapped->endpoint()->host()->UTF8String()), "empty.test");
}

TEST(HVRemoteConnector, RDPGatewayTakesThePlaceOfTheAddress)
{
    LookupTable names;
    BannerServer gateway;
    YSmartPtr<RFBServerSettings> settings = entryAt("desktop.invalid", 3389);
    settings->setValueForKey(str("connectionTypeRDP").get(), str("connectionType").get());
    settings->setValueForKey(YNumber::numberWithBool(true).get(), str("rdp.tsgEnabled").get());
    settings->setValueForKey(str("127.0.0.1").get(), str("rdp.tsgHost").get());
    settings->setValueForKey(YNumber::numberWithInt(gateway.port()).get(), str("rdp.tsgPort").get());
    YSmartPtr<HVRemoteConnector> connector = HVRemoteConnector::create(settings.get(), nullptr, nullptr, 0);
    std::string banner;
    EXPECT_EQ(connectAndReadBanner(connector.get(), &banner), 0);
    EXPECT_EQ(connector->endpoint()->port(), gateway.port());

    // Without the switch the entry's own address is used.
    settings->setValueForKey(YNumber::numberWithBool(false).get(), str("rdp.tsgEnabled").get());
    EXPECT_EQ(connector->connect(nullptr, nullptr, true), kYResultAddressResolveError);
    EXPECT_EQ(std::string(connector->endpoint()->host()->UTF8String()), "desktop.invalid");
}

TEST(HVRemoteConnector, SSHHostWithoutTunnelHostIsTheEntryOnTheSSHPortWithoutProxy)
{
    ProxyReset reset;
    // A peer that greets with a line that is no SSH banner and hangs up.
    halvane::test::ssh::EchoServer sshPort(true);
    // A proxy that would refuse everything: the SSH road must not use it.
    YSmartPtr<YProxySettingsCustom> proxies = YMake<YProxySettingsCustom>();
    proxies->addProxy(
        YProxyInfo::proxyInfo(str("socks").get(), str("127.0.0.1").get(), refusedPort(), nullptr, nullptr)
            .get());
    YProxySettings::setCurrentSettings(proxies.get());

    YSmartPtr<SSHServerSettings> ssh = YMake<SSHServerSettings>(nullptr);
    ssh->setHost(str("   ").get());
    ssh->setPort(YNumber::numberWithInt(sshPort.port()).get());
    YSmartPtr<RFBServerSettings> settings = entryAt("127.0.0.1", 5900);
    YSmartPtr<HVRemoteConnector> connector = HVRemoteConnector::create(settings.get(), ssh.get(), nullptr, 0);
    // The TCP connection reaches the SSH port, where the SSH handshake fails (how depends on when
    // the hang-up is seen).
    LogCapture log;
    EXPECT_LT(connector->connect(nullptr, nullptr, true), 0);
    EXPECT_TRUE(log.contains("HVConnectorSSHTunnel", kYLogLevelWarn, "[ssh handshake] error"));
    EXPECT_EQ(connector->endpoint()->port(), sshPort.port());
    EXPECT_EQ(std::string(connector->endpoint()->host()->UTF8String()), "127.0.0.1");
    EXPECT_FALSE(connector->socketConnector()->proxy());
}

TEST(HVRemoteConnector, SocksFromTheEnvironmentCarriesTheConnection)
{
    HALVANE_REQUIRE_TOOL("microsocks");
    ProxyReset reset;
    BannerServer destination;
    TestDaemon microsocks("microsocks");
    ASSERT_EQ(startMicrosocks(microsocks), "");
    const std::string proxy = "127.0.0.1:" + std::to_string(microsocks.port());
    useEnvironmentProxies({{"all_proxy", "socks5h://tester:pass%20word@" + proxy}});

    YSmartPtr<HVRemoteConnector> connector =
        HVRemoteConnector::create(entryAt("127.0.0.1", destination.port()).get(), nullptr, nullptr, 0);
    std::string banner;
    ASSERT_EQ(connectAndReadBanner(connector.get(), &banner), 0);
    EXPECT_EQ(banner, kBanner);
    ASSERT_TRUE(connector->socketConnector()->proxy());
    EXPECT_EQ(connector->socketConnector()->proxy()->port(), microsocks.port());

    // The proxy refuses a wrong password; the direct road ignores the proxy.
    useEnvironmentProxies({{"all_proxy", "socks5://tester:wrong@" + proxy}});
    EXPECT_EQ(connector->connect(nullptr, nullptr, true), -701);
    EXPECT_EQ(connector->connectDirect(), 0);
    EXPECT_FALSE(connector->socketConnector()->proxy());
}

TEST(HVRemoteConnector, HTTPSProxyEntryServesTCPThroughConnect)
{
    HALVANE_REQUIRE_TOOL("tinyproxy");
    ProxyReset reset;
    BannerServer destination;
    TestDaemon tinyproxy("tinyproxy");
    ASSERT_EQ(startTinyproxy(tinyproxy, false), "");
    YSmartPtr<YProxySettingsCustom> proxies = YMake<YProxySettingsCustom>();
    proxies->addProxy(
        YProxyInfo::proxyInfo(str("https").get(), str("127.0.0.1").get(), tinyproxy.port(), nullptr, nullptr)
            .get());
    YProxySettings::setCurrentSettings(proxies.get());

    YSmartPtr<HVRemoteConnector> connector =
        HVRemoteConnector::create(entryAt("127.0.0.1", destination.port()).get(), nullptr, nullptr, 0);
    std::string banner;
    ASSERT_EQ(connectAndReadBanner(connector.get(), &banner), 0);
    EXPECT_EQ(banner, kBanner);
    EXPECT_TRUE(tinyproxy.waitForText(
        "tinyproxy.log", "CONNECT 127.0.0.1:" + std::to_string(destination.port()) + " HTTP/1.1"));

    // A proxy that wants credentials refuses the CONNECT.
    TestDaemon guarded("tinyproxy-auth");
    ASSERT_EQ(startTinyproxy(guarded, true), "");
    YSmartPtr<YProxySettingsCustom> guardedProxies = YMake<YProxySettingsCustom>();
    guardedProxies->addProxy(
        YProxyInfo::proxyInfo(str("https").get(), str("127.0.0.1").get(), guarded.port(), nullptr, nullptr)
            .get());
    YProxySettings::setCurrentSettings(guardedProxies.get());
    EXPECT_EQ(connector->connect(nullptr, nullptr, true), -700);
}

TEST(HVRemoteConnector, CancelEndsALookupInProgressAndStaysFinal)
{
    LookupTable names;
    YSmartPtr<HVRemoteConnector> connector =
        HVRemoteConnector::create(entryAt("block.test", 5900).get(), nullptr, nullptr, 0);
    LogCapture log;
    YResult result = 0;
    std::thread session([&] { result = connector->connect(nullptr, nullptr, true); });
    ASSERT_TRUE(names.waitUntilBlocked(5.0));
    connector->cancel();
    connector->cancel();
    names.releaseBlocked();
    session.join();
    EXPECT_EQ(result, kYResultCancelled);
    int cancelling = 0;
    for (const LogRecord& record : log.records())
        cancelling += record.message == "cancelling..";
    EXPECT_EQ(cancelling, 1);
    EXPECT_TRUE(connector->isCancelled());
    EXPECT_EQ(connector->connectDirect(), kYResultCancelled) << "a cancelled connector stays cancelled";
    EXPECT_EQ(connector->connectViaCloud(), kYResultCancelled);
}

} // namespace
