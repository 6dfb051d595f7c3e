// What a server connection was made for: the entry and its list as given, the SSH host resolved
// from the list anew for each session (one removed between sessions is gone from the next), and
// the list's settings store, else the application's.

#include "Client/Desktop/Sources/Shell/HVServerConnectionEntry.h"

#include "Engine/ServerList/HVServerList.h"
#include "Engine/ServerList/RFBServerSettings.h"
#include "Engine/ServerList/SSHServerSettings.h"
#include "Engine/ServerList/ServerListTestSupport.h"
#include "Engine/ServerList/Sidebar/NetScannerSidebarTestSupport.h"
#include "RizuDuvadudova/YStringShortcuts.h"
#include "ZoduDideruz/AppServices/YAppSettings.h"

#include <gtest/gtest.h>

TEST(ServerConnectionEntry, TheHostIsResolvedFromTheListAsItIsForEachSession)
{
    YSmartPtr<server_list_test::RecordingKeychain> keychain = YMake<server_list_test::RecordingKeychain>();
    YSmartPtr<HVServerList> list = sidebar_test::makeServerList(keychain.get());
    list->start();
    YSmartPtr<SSHServerSettings> host = YMake<SSHServerSettings>(keychain.get());
    host->setHost(YStr("127.0.0.2"));
    list->saveSSHServer(host.get());
    YSmartPtr<RFBServerSettings> settings =
        RFBServerSettings::settingsWithType(YStr("connectionTypeVNC"), YStr("Desk"), YStr("10.0.0.1"));
    settings->setValueForKey(host->uid(), YStr("ssh.tunnelUID").get());

    HVServerConnectionEntry entry(settings.get(), list.get());
    EXPECT_EQ(entry.settings(), settings.get());
    EXPECT_EQ(entry.serverList(), list.get());
    EXPECT_EQ(entry.appSettings().get(), list->appSettings().get());
    EXPECT_FALSE(entry.sshServer());
    entry.resolveTunnel();
    ASSERT_TRUE(entry.sshServer());
    EXPECT_TRUE(entry.sshServer()->uid()->isEqualToString(host->uid().get()));
    list->removeSSHServer(host->uid());
    entry.resolveTunnel();
    EXPECT_FALSE(entry.sshServer());
    EXPECT_FALSE(entry.rdGateway());

    HVServerConnectionEntry alone(nullptr, nullptr);
    EXPECT_EQ(alone.appSettings().get(), YAppSettings::sharedSettings().get());
    alone.resolveTunnel();
    EXPECT_FALSE(alone.sshServer());
}
