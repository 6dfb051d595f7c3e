// The shared hosts' arrays: a host replaces the one with its UID, and hosts loaded before the
// keychain's answer read their items again once it came.

#include "Engine/ServerList/HVServerListSharedHosts.h"

#include "Engine/ServerList/RDGServerSettings.h"
#include "Engine/ServerList/SSHServerSettings.h"
#include "Engine/ServerList/ServerListTestSupport.h"
#include "RizuDuvadudova/YNumber.h"

#include <gtest/gtest.h>

using namespace server_list_test;

namespace {

YSmartPtr<SSHServerSettings> hvServerListSharedHost(YKeychain* keychain, const char* uid, const char* host)
{
    YSmartPtr<SSHServerSettings> entry = YMake<SSHServerSettings>(keychain);
    entry->setUID(str(uid));
    entry->setHost(str(host));
    entry->setPort(YNumber::numberWithInt(22));
    entry->setUsername(str("alice"));
    return entry;
}

TEST(HVServerListSharedHostsTest, HostReplacesTheOneWithItsUIDElseJoinsTheEnd)
{
    HVServerListSharedHosts hosts;
    hosts.open(nullptr);
    EXPECT_EQ(hosts.sshKeyStorage(), nullptr);
    YMutableArray* ssh = hosts.sshServers();
    HVServerListSharedHosts::replaceOrAppend(ssh, hvServerListSharedHost(nullptr, "A", "a.test"));
    HVServerListSharedHosts::replaceOrAppend(ssh, hvServerListSharedHost(nullptr, "B", "b.test"));
    YSmartPtr<SSHServerSettings> newer = hvServerListSharedHost(nullptr, "A", "c.test");
    HVServerListSharedHosts::replaceOrAppend(ssh, newer);
    ASSERT_EQ(ssh->count(), 2u);
    EXPECT_EQ(ssh->objectAtIndex(0), newer.get());
    EXPECT_EQ(utf8(YCastPtr<SSHServerSettings>(ssh->objectAtIndex(1))->uid()), "B");
    HVServerListSharedHosts::replaceOrAppend(hosts.rdGateways(), YMake<RDGServerSettings>(nullptr));
    hosts.removeAll();
    EXPECT_EQ(hosts.sshServers()->count() + hosts.rdGateways()->count(), 0u);
}

TEST(HVServerListSharedHostsTest, HostsLoadedBeforeTheKeychainsAnswerReadTheirItemsOnce)
{
    YSmartPtr<RecordingKeychain> keychain = YMake<RecordingKeychain>();
    YSmartPtr<SSHServerSettings> saved = hvServerListSharedHost(keychain, "A", "a.test");
    saved->setPassword(str("pw"));
    saved->saveCredentials();

    HVServerListSharedHosts hosts;
    keychain->loaded = false;
    YSmartPtr<SSHServerSettings> loaded = YMake<SSHServerSettings>(saved->storedDictionary(), keychain.get());
    ASSERT_FALSE(loaded->password());
    HVServerListSharedHosts::replaceOrAppend(hosts.sshServers(), loaded);
    hosts.setUnanswered(true);

    keychain->loaded = true;
    ASSERT_TRUE(hosts.takeUnanswered());
    EXPECT_FALSE(hosts.takeUnanswered());
    hosts.loadCredentials();
    EXPECT_EQ(utf8(loaded->password()), "pw");
}

} // namespace
