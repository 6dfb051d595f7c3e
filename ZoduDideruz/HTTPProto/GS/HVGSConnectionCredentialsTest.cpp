// What a register signs in with, the refresh of a refused access token, and sign-out.

#include "ZoduDideruz/HTTPProto/GS/HVGSConnectionCredentials.h"

#include "ZoduDideruz/HTTPProto/GS/GSTestSupport.h"

#include "RizuDuvadudova/YMutableDictionary.h"

namespace {

using namespace halvane::test::gs;

std::string credentialEntry(const YDictionary* body, const char* key)
{
    return utf8(body->stringForKey(str(key)));
}

TEST(HVGSConnectionCredentials, AnAccessTokenIsSentInsteadOfTheLoginAndAnIncompleteLoginNotAtAll)
{
    HVGSConnectionCredentials credentials;
    credentials.setLogin(str("ann@example.test"));
    EXPECT_FALSE(credentials.hasCredentials());
    YSmartPtr<YMutableDictionary> none = YMutableDictionary::dictionary();
    credentials.addTo(none);
    EXPECT_EQ(none->count(), 0);

    credentials.setPasswordHash(str("hash"));
    YSmartPtr<YMutableDictionary> login = YMutableDictionary::dictionary();
    credentials.addTo(login);
    EXPECT_EQ(credentialEntry(login, "login"), "ann@example.test");
    EXPECT_EQ(credentialEntry(login, "password"), "hash");

    credentials.setTokens(str("access"), str("refresh"));
    YSmartPtr<YMutableDictionary> token = YMutableDictionary::dictionary();
    credentials.addTo(token);
    EXPECT_EQ(token->count(), 1);
    EXPECT_EQ(credentialEntry(token, "access_token"), "access");
}

TEST(HVGSConnectionCredentials, ARefusedAccessTokenMovesAsideUntilNewTokensCome)
{
    HVGSConnectionCredentials credentials;
    credentials.setTokens(str("access"), nullptr);
    EXPECT_FALSE(credentials.canRefresh());
    credentials.setTokens(str("access"), str("refresh"));
    ASSERT_TRUE(credentials.canRefresh());
    credentials.expireAccessToken();
    EXPECT_FALSE(credentials.accessToken());
    EXPECT_EQ(utf8(credentials.expiredAccessToken()), "access");
    EXPECT_FALSE(credentials.canRefresh());
    credentials.setTokens(str("access-2"), str("refresh-2"));
    EXPECT_FALSE(credentials.expiredAccessToken());
    EXPECT_EQ(utf8(credentials.accessToken()), "access-2");
}

TEST(HVGSConnectionCredentials, SignOutForgetsTheAccountsDetailsAndAddresses)
{
    HVGSConnectionCredentials credentials;
    credentials.setLogin(str("ann@example.test"));
    EXPECT_EQ(utf8(credentials.userEmail()), "ann@example.test");
    YSmartPtr<YMutableDictionary> tokens = YMutableDictionary::dictionary();
    tokens->setObjectForKey(str("https://gs.example.test/token"), str("token"));
    tokens->setObjectForKey(str("https://gs.example.test/auth"), str("auth"));
    YSmartPtr<YMutableDictionary> user = YMutableDictionary::dictionary();
    user->setObjectForKey(str("ann@mail.example.test"), str("email"));
    credentials.setAccountInfo(tokens, user);
    EXPECT_EQ(utf8(credentials.userEmail()), "ann@mail.example.test");
    EXPECT_EQ(utf8(credentials.tokenAddress()), "https://gs.example.test/token");
    EXPECT_EQ(utf8(credentials.authAddress()), "https://gs.example.test/auth");

    credentials.setPasswordHash(str("hash"));
    credentials.setTokens(str("access"), str("refresh"));
    credentials.clear();
    EXPECT_FALSE(credentials.hasCredentials());
    EXPECT_FALSE(credentials.userEmail());
    EXPECT_FALSE(credentials.tokenAddress());
    EXPECT_FALSE(credentials.refreshToken());
}

} // namespace
