// The cloud keychain's password in the list's keychain: kept, read, removed, refused, and read
// before the keychain had its store's answer.

#include "Engine/ServerList/HVServerListKeychains.h"

#include "Engine/ServerList/HVServerList.h"
#include "Engine/ServerList/ServerListTestSupport.h"
#include "RizuDuvadudova/YStringShortcuts.h"
#include "ZoduDideruz/HTTPProto/CloudKeychain/YKeychainCloud.h"

#include <gtest/gtest.h>

using namespace server_list_test;

namespace {

TEST(HVServerListKeychainsTest, PasswordIsKeptReadAndRemovedInItsItem)
{
    YSmartPtr<RecordingKeychain> keychain = YMake<RecordingKeychain>();
    HVServerListKeychains keychains;
    keychains.open(keychain);
    ASSERT_EQ(keychains.keychain(), keychain.get());
    ASSERT_NE(keychains.cloudKeychain(), nullptr);
    EXPECT_EQ(keychains.storedCloudKeychainPassword().get(), nullptr);

    ASSERT_EQ(keychains.keepCloudKeychainPassword(str("sécret")), kYResultOK);
    EXPECT_EQ(utf8(keychains.storedCloudKeychainPassword()), "sécret");
    EXPECT_NE(keychain->passwordForService(YStr(kHVServerListCloudKeychainService)).get(), nullptr);

    EXPECT_EQ(keychains.removeCloudKeychainPassword(), kYResultOK);
    EXPECT_EQ(keychains.storedCloudKeychainPassword().get(), nullptr);
    EXPECT_FALSE(keychains.cloudKeychain()->hasPassword());

    keychain->refusesWrites = true;
    EXPECT_LT(keychains.keepCloudKeychainPassword(str("other")), 0);
    EXPECT_EQ(keychains.storedCloudKeychainPassword().get(), nullptr);
}

TEST(HVServerListKeychainsTest, ReadBeforeTheKeychainsAnswerIsRemembered)
{
    YSmartPtr<RecordingKeychain> keychain = YMake<RecordingKeychain>();
    HVServerListKeychains keychains;
    keychains.open(keychain);
    ASSERT_EQ(keychains.keepCloudKeychainPassword(str("pw")), kYResultOK);
    keychain->loaded = false;
    EXPECT_EQ(keychains.storedCloudKeychainPassword().get(), nullptr);
    EXPECT_TRUE(keychains.isCloudKeychainPasswordUnanswered());
    keychain->loaded = true;
    EXPECT_EQ(utf8(keychains.storedCloudKeychainPassword()), "pw");
    EXPECT_FALSE(keychains.isCloudKeychainPasswordUnanswered());
}

} // namespace
