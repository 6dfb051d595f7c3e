// What a hub connection established: the names of its modes, and the tunnel's info kept as first
// given while the client's threads read it.

#include "Engine/Hub/HVHyperTransport.h"

#include "Engine/Hub/HVHyperConnection.h"
#include "RizuDuvadudova/YStringShortcuts.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

TEST(HVHyperTransport, EachModeHasItsNameAndAnUnknownOneIsUnknown)
{
    struct Case {
        int32_t mode;
        const char* name;
        const char* transport;
    };
    const Case cases[] = {
        {HVHyperConnection::kModeUnknown, "Unknown", "unknown"}, {HVHyperConnection::kModeTCP, "TCP", "tcp"},
        {HVHyperConnection::kModeYUDP, "YUDP", "yudp"},          {HVHyperConnection::kModeTunnel, "Tunnel", "tunnel"},
        {HVHyperConnection::kModeWSLocal, "WSLocal", "wslocal"}, {99, "Unknown", "unknown"},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(HVHyperTransport::modeName(c.mode), c.name) << c.mode;
        EXPECT_STREQ(HVHyperTransport::transportName(c.mode), c.transport) << c.mode;
    }
}

TEST(HVHyperTransport, TheFirstTunnelInfoIsKeptWhileAnotherThreadReadsIt)
{
    HVHyperTransport transport;
    EXPECT_FALSE(transport.tunnelInfo());
    transport.takeTunnelInfo(nullptr);
    YSmartPtr<YDictionary> first = YDictionary::dictionaryWithObjectForKey(YStr("one"), YStr("host"));
    YSmartPtr<YDictionary> second = YDictionary::dictionaryWithObjectForKey(YStr("two"), YStr("host"));
    std::thread reader([&] {
        for (int i = 0; i < 1000; ++i) {
            YSmartPtr<YDictionary> seen = transport.tunnelInfo();
            if (seen) EXPECT_EQ(seen.get(), first.get());
            transport.mode();
        }
    });
    transport.takeTunnelInfo(first);
    transport.setMode(HVHyperConnection::kModeTunnel);
    transport.takeTunnelInfo(second);
    reader.join();
    EXPECT_EQ(transport.tunnelInfo().get(), first.get());
    EXPECT_EQ(transport.mode(), HVHyperConnection::kModeTunnel);
}
