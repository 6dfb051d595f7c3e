// The route without a session or a socket: what init keeps and how a reconnect renews the connector.

#include "Engine/RemoteConnection/HVRemoteConnectionRoute.h"

#include "Engine/Connectors/ConnectorsTestSupport.h"
#include "Engine/Connectors/HVRemoteConnector.h"
#include "Engine/RemoteConnection/HVRemoteConnectionInitArgs.h"
#include "Engine/ServerList/SSHServerSettings.h"

#include <gtest/gtest.h>

using namespace remote_connection_test;

namespace {

// Arguments without a server entry keep nothing, and with nothing kept there is no connector to
// renew.
TEST(HVRemoteConnectionRoute, WithoutAServerEntryNothingIsKept)
{
    HVRemoteConnectionRoute route;
    EXPECT_EQ(route.init(nullptr), kYResultInvalidArguments);
    YSmartPtr<HVRemoteConnectionInitArgs> args = YMake<HVRemoteConnectionInitArgs>();
    args->flags = kHVInitFlagClipboard;
    args->hostsTable = YMutableDictionary::dictionary();
    EXPECT_EQ(route.init(args.get()), kYResultInvalidArguments);
    EXPECT_FALSE(route.settings());
    EXPECT_FALSE(route.hostsTable());
    EXPECT_EQ(route.flags(), 0u);
    EXPECT_FALSE(route.connector());
    EXPECT_EQ(route.renewConnector(), kYResultFail);
    EXPECT_FALSE(route.connector());
}

// A reconnect cancels the old connector, which may still be blocked in a connect on the session
// thread, and makes one from the same settings copy, SSH host, hosts table and flags.
TEST(HVRemoteConnectionRoute, ARenewedConnectorTakesTheSameRoute)
{
    YSmartPtr<RFBServerSettings> entry = vncEntry("192.0.2.5");
    YSmartPtr<HVRemoteConnectionInitArgs> args = YMake<HVRemoteConnectionInitArgs>();
    args->settings = entry;
    args->sshServer = YMake<SSHServerSettings>(nullptr);
    args->hostsTable = YMutableDictionary::dictionary();
    args->flags = kHVInitFlagClipboard | kHVInitFlagNoSleepNotification;
    HVRemoteConnectionRoute route;
    ASSERT_EQ(route.init(args.get()), kYResultOK);
    ASSERT_TRUE(route.settings());
    EXPECT_NE(route.settings(), entry.get()) << "the route works on its own copy";
    EXPECT_EQ(route.sshHost(), args->sshServer.get());
    EXPECT_EQ(route.hostsTable(), args->hostsTable.get());

    YSmartPtr<HVRemoteConnector> first = route.connector();
    ASSERT_TRUE(first);
    EXPECT_FALSE(first->isCancelled());
    ASSERT_EQ(route.renewConnector(), kYResultOK);
    EXPECT_TRUE(first->isCancelled());
    ASSERT_TRUE(route.connector());
    EXPECT_NE(route.connector(), first.get());
    EXPECT_FALSE(route.connector()->isCancelled());
    EXPECT_EQ(route.connector()->flags(), args->flags);
    EXPECT_EQ(route.connector()->settings().get(), route.settings()) << "the same copy, not a new one";
    EXPECT_EQ(first->settings().get(), route.settings());
}

} // namespace
