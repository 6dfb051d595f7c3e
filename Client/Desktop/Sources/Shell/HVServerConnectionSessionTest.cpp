// The session a server connection holds: made with its information record for an entry that a
// protocol takes, nothing held for one that none takes, and released with its interfaces while
// the record stays for the statistics until the next session's replaces it.

#include "Client/Desktop/Sources/Shell/HVServerConnectionSession.h"

#include "Client/Desktop/Sources/Shell/SessionFeaturesTestSupport.h"
#include "Engine/RemoteConnection/HVRemoteConnection.h"
#include "Engine/RemoteConnection/HVRemoteConnectionInfo.h"
#include "Engine/RemoteConnection/HVRemoteConnectionInitArgs.h"
#include "Engine/ServerList/RFBServerSettings.h"
#include "RizuDuvadudova/YStringShortcuts.h"

#include <gtest/gtest.h>

using halvane::test::shell::FeaturesSession;

namespace {

YSmartPtr<HVRemoteConnectionInitArgs> serverConnectionSessionArgs(const char* type)
{
    YSmartPtr<HVRemoteConnectionInitArgs> args = YMake<HVRemoteConnectionInitArgs>();
    args->settings = RFBServerSettings::settingsWithType(YStr(type), YStr("Office"), YStr("127.0.0.1"));
    return args;
}

} // namespace

TEST(ServerConnectionSession, MadeWithItsRecordAndReleasedWithItsInterfaces)
{
    FeaturesSession::install();
    HVServerConnectionSession part;
    EXPECT_FALSE(part.create(serverConnectionSessionArgs("connectionTypeNobodyTakes")));
    EXPECT_FALSE(part.connection());
    EXPECT_FALSE(part.info());
    EXPECT_FALSE(part.release());

    ASSERT_TRUE(part.create(serverConnectionSessionArgs(FeaturesSession::kType)));
    HVRemoteConnection* first = part.connection();
    ASSERT_TRUE(FeaturesSession::of(first));
    HVRemoteConnectionInfo* firstInfo = part.info();
    ASSERT_TRUE(firstInfo);
    part.interfaces().take(first);
    EXPECT_TRUE(part.interfaces().clipboardOperations());

    YSmartPtr<HVRemoteConnection> released = part.release();
    EXPECT_EQ(released.get(), first);
    EXPECT_FALSE(part.connection());
    EXPECT_FALSE(part.interfaces().clipboardOperations());
    EXPECT_FALSE(part.fileTransfer().controller());
    EXPECT_EQ(part.info(), firstInfo);

    // An entry nobody takes leaves the last record; a new session brings its own, which stays
    // when that session is let go without a start.
    EXPECT_FALSE(part.create(serverConnectionSessionArgs("connectionTypeNobodyTakes")));
    EXPECT_EQ(part.info(), firstInfo);
    ASSERT_TRUE(part.create(serverConnectionSessionArgs(FeaturesSession::kType)));
    EXPECT_NE(part.connection(), first);
    HVRemoteConnectionInfo* secondInfo = part.info();
    EXPECT_NE(secondInfo, firstInfo);
    part.forget();
    EXPECT_FALSE(part.connection());
    EXPECT_EQ(part.info(), secondInfo);
}
