#include "Engine/RemoteConnection/HVHyperConnection.h"

#include "RizuDuvadudova/YMutableData.h"
#include "RizuDuvadudova/YStringShortcuts.h"

#include <gtest/gtest.h>

#include <string>

// In tcp mode a channel socket is a fresh TCP socket of the agent's address family with
// keep-alive on (an IPv6 one binds the IPv6 loopback); the other modes make none here.
TEST(HVHyperConnection, ChannelSocketsFollowTheMode)
{
    YSmartPtr<HVHyperConnection> hub = YMake<HVHyperConnection>();
    hub->setMode(HVHyperConnection::kModeTCP);
    hub->setRemoteEndpoint(YSocketEndpoint::endpointWithString(YStr("::1").get(), 5900).get());
    YSmartPtr<YSocket> socket = hub->newChannelSocket();
    ASSERT_TRUE(socket);
    EXPECT_TRUE(socket->keepAlive());
    EXPECT_EQ(socket->bind(YSocketEndpoint::endpointWithString(YStr("::1").get(), 0).get()), 0);
    for (int32_t mode : {HVHyperConnection::kModeYUDP, HVHyperConnection::kModeTunnel, HVHyperConnection::kModeWSLocal}) {
        hub->setMode(mode);
        EXPECT_FALSE(hub->newChannelSocket()) << mode;
        EXPECT_EQ(hub->transportQuery(), 0);
    }
}

// The key is copied: a later change of the caller's bytes does not reach it.
TEST(HVHyperConnection, StreamKeyIsKeptAsGiven)
{
    YSmartPtr<HVHyperConnection> hub = YMake<HVHyperConnection>();
    EXPECT_FALSE(hub->streamKey());
    YSmartPtr<YMutableData> key = YMutableData::dataWithBytes("0123456789abcdef", 16);
    hub->setStreamKey(key.get());
    static_cast<uint8_t*>(key->mutableBytes())[0] = 'X';
    ASSERT_TRUE(hub->streamKey());
    EXPECT_EQ(std::string(static_cast<const char*>(hub->streamKey()->bytes()), 16), "0123456789abcdef");
}
