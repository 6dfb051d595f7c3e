// The cloud session's configuration: which addresses name no service, the identification it is
// configured with, and the sign-in it is handed. The session is never given a usable address
// and started together, so nothing leaves the machine.

#include "Engine/ServerList/HVServerListCloudSession.h"

#include "Engine/ServerList/ServerListTestSupport.h"
#include "RizuDuvadudova/YMutableDictionary.h"
#include "ZoduDideruz/HTTPProto/GS/HVGSConnection.h"

#include <gtest/gtest.h>

using namespace server_list_test;

namespace {

HVServerListCloudSession makeSession()
{
    HVServerListCloudSession session;
    session.open(str("com.example.app"), str("desktop"), str("1.2"));
    return session;
}

TEST(HVServerListCloudSessionTest, AddressesUnderInvalidNameNoService)
{
    struct Case {
        const char* address;
        bool placeholder;
    };
    for (const Case& c : {Case{nullptr, true}, Case{"https://invalid", true}, Case{"https://a.b.invalid/x", true},
                          Case{"https://invalid.example.com", false}, Case{"https://cloud.invalidx", false},
                          Case{"https://cloud.example.com", false}}) {
        HVServerListCloudSession session = makeSession();
        if (c.address) session.setServiceURL(str(c.address));
        // The built-in address (kept when none is given) is a placeholder too.
        EXPECT_EQ(session.serviceIsPlaceholder(), c.placeholder) << (c.address ? c.address : "built-in");
    }
}

TEST(HVServerListCloudSessionTest, ConfiguresWithTheIdentificationAndRefusedAddressStartsNothing)
{
    HVServerListCloudSession part = makeSession();
    YSmartPtr<HVGSConnection> session = YMake<HVGSConnection>(nullptr, nullptr);
    EXPECT_EQ(part.replaceSession(session).get(), nullptr);
    EXPECT_EQ(part.session(), session.get());

    part.setServiceURL(str("http://cloud.example.com"));
    EXPECT_FALSE(part.configure(session));
    part.setServiceURL(str("https://cloud.example.com"));
    ASSERT_TRUE(part.configure(session));
    EXPECT_EQ(utf8(session->productID()), "com.example.app");
    EXPECT_FALSE(part.isStarted());
    EXPECT_EQ(part.replaceSession(nullptr).get(), session.get());
}

TEST(HVServerListCloudSessionTest, HandsTokensElseTheLoginAndForgetsEarlierTokens)
{
    HVServerListCloudSession part = makeSession();
    // No service address is set, so starting registers nothing.
    YSmartPtr<HVGSConnection> session = YMake<HVGSConnection>(nullptr, nullptr);
    YSmartPtr<YMutableDictionary> tokens = YMutableDictionary::dictionary();
    tokens->setObjectForKey(str("access"), str("gsAccessToken"));
    tokens->setObjectForKey(str("refresh"), str("gsRefreshToken"));
    part.start(session, tokens);
    EXPECT_TRUE(part.isStarted());
    EXPECT_EQ(utf8(session->accessToken()), "access");
    EXPECT_EQ(utf8(session->refreshToken()), "refresh");

    YSmartPtr<YMutableDictionary> login = YMutableDictionary::dictionary();
    login->setObjectForKey(str("user@example.com"), str("gsLogin"));
    login->setObjectForKey(str("0123abcd"), str("gsPasswordMD5"));
    part.start(session, login);
    EXPECT_EQ(session->accessToken().get(), nullptr);
    EXPECT_EQ(session->refreshToken().get(), nullptr);
    EXPECT_EQ(utf8(session->passwordHash()), "0123abcd");

    part.stopStarted(session);
    EXPECT_FALSE(part.isStarted());
}

} // namespace
