// The client core's authentication on its own: which credential types it sends, the answer to a
// challenge (a refused one is answered empty, an accepted one with the credentials block followed
// by the client's public value), and the token kept only from a result that has one.

#include "Engine/HVP/Client/HVPClientImplAuth.h"

#include "RizuDuvadudova/YStringShortcuts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The Mersenne prime 2^127 - 1 with generator 2 and a public value below it.
HVPC_AuthChallenge HVPClientImplAuthTestChallenge()
{
    HVPC_AuthChallenge challenge;
    challenge.generator = 2;
    challenge.prime.assign(16, 0xFF);
    challenge.prime[0] = 0x7F;
    challenge.serverPublicValue.assign(16, 0x07);
    challenge.serverPublicValue[0] = 0x12;
    return challenge;
}

YSmartPtr<HVPClientAuthCredentials> HVPClientImplAuthTestCredentials(int32_t type)
{
    YSmartPtr<HVPClientAuthCredentials> credentials = YMake<HVPClientAuthCredentials>();
    credentials->type = type;
    credentials->login = YStr("user");
    credentials->secret = YStr("secret");
    const std::string token(40, 't');
    credentials->token = YData::dataWithBytes(token.data(), token.size());
    return credentials;
}

} // namespace

TEST(HVPClientImplAuth, OnlyTheTypesTheClientSpeaksAreSent)
{
    std::vector<int32_t> known;
    for (int32_t type = -2; type <= 11; ++type)
        if (HVPClientImplAuth::isKnownType(type)) known.push_back(type);
    EXPECT_EQ(known, (std::vector<int32_t>{0, 2, 3, 5, 6, 8, 9}));

    HVPClientImplAuth auth;
    YSmartPtr<HVPClientAuthCredentials> given = HVPClientImplAuthTestCredentials(6);
    EXPECT_EQ(auth.setCredentials(given.get()), 6);
}

TEST(HVPClientImplAuth, AChallengeIsAlwaysAnswered)
{
    const HVPC_AuthChallenge accepted = HVPClientImplAuthTestChallenge();
    HVPC_AuthChallenge refused = accepted;
    refused.prime.back() = 0xFE; // even

    for (int32_t type : {6, HVPClientImplAuth::kTokenType}) {
        HVPClientImplAuth auth;
        auth.setCredentials(HVPClientImplAuthTestCredentials(type).get());
        HVPC_AuthResponse response;
        auth.respond(accepted, &response);
        ASSERT_GT(response.bytes.size(), accepted.prime.size()) << "type " << type;
        EXPECT_EQ((response.bytes.size() - accepted.prime.size()) % HVPClientAuthDH2::kBlockUnit, 0u)
            << "whole blocks of credentials, then the public value";

        response.bytes.assign(3, 0xAA);
        auth.respond(refused, &response);
        EXPECT_TRUE(response.bytes.empty()) << "answered empty, type " << type;
    }

    HVPClientImplAuth without;
    HVPC_AuthResponse response;
    without.respond(accepted, &response);
    EXPECT_FALSE(response.bytes.empty()) << "no credentials: an empty login and secret";
}

TEST(HVPClientImplAuth, TheTokenComesOnlyFromAResultThatHasOne)
{
    HVPClientImplAuth auth;
    EXPECT_EQ(auth.token(), nullptr);
    HVPC_AuthResult result;
    result.hasToken = true;
    result.token = {1, 2, 3};
    auth.keepToken(result);
    ASSERT_NE(auth.token(), nullptr);
    EXPECT_EQ(auth.token()->length(), 3u);

    HVPC_AuthResult without;
    without.hasToken = false;
    without.token = {9};
    auth.keepToken(without);
    ASSERT_NE(auth.token(), nullptr) << "the earlier token stays";
    EXPECT_EQ(static_cast<const uint8_t*>(auth.token()->bytes())[0], 1);
}
