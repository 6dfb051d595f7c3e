// The SSH host and RD gateway of a server connection without a server list: the entry's own
// host, none for a named one (its own keys are no fallback), and nothing kept from an earlier
// entry.

#include "Client/Desktop/Sources/Shell/HVServerConnectionTunnel.h"

#include "Engine/ServerList/RFBServerSettings.h"
#include "Engine/ServerList/SSHServerSettings.h"
#include "RizuDuvadudova/YStringShortcuts.h"

#include <gtest/gtest.h>

TEST(ServerConnectionTunnel, ANamedHostNeedsTheListAndNothingIsKeptFromAnEarlierEntry)
{
    YSmartPtr<RFBServerSettings> entry =
        RFBServerSettings::settingsWithType(YStr("connectionTypeVNC"), YStr("Own"), YStr("10.0.0.1"));
    entry->setUseSSHTunnel(true);
    entry->setSSHTunnelHost(YStr("127.0.0.3").get());
    HVServerConnectionTunnel tunnel;
    tunnel.resolve(entry.get(), nullptr);
    ASSERT_TRUE(tunnel.sshServer());
    EXPECT_STREQ(tunnel.sshServer()->host()->UTF8String(), "127.0.0.3");
    EXPECT_FALSE(tunnel.rdGateway());

    entry->setValueForKey(YStr("some-host"), YStr("ssh.tunnelUID").get());
    entry->setValueForKey(YStr("some-gateway"), YStr("rdpTsg.UID").get());
    tunnel.resolve(entry.get(), nullptr);
    EXPECT_FALSE(tunnel.sshServer());
    EXPECT_FALSE(tunnel.rdGateway());

    entry->setValueForKey(nullptr, YStr("ssh.tunnelUID").get());
    entry->setValueForKey(nullptr, YStr("rdpTsg.UID").get());
    tunnel.resolve(entry.get(), nullptr);
    ASSERT_TRUE(tunnel.sshServer());
    tunnel.resolve(nullptr, nullptr);
    EXPECT_FALSE(tunnel.sshServer());
}
