#include "ZoduDideruz/SSH/YSSHCheckPrivateKeyText.h"

#include "RizuDuvadudova/YResult.h"

#include <gtest/gtest.h>

namespace {

TEST(YSSHCheckPrivateKeyText, AcceptsTheFourHeaderLinesInAnyCase)
{
    struct Case {
        const char* text;
        YResult expected;
    };
    const Case cases[] = {
        {"-----BEGIN RSA PRIVATE KEY-----\nMIIE...\n-----END RSA PRIVATE KEY-----\n", 0},
        {"-----BEGIN ENCRYPTED PRIVATE KEY-----\nMIIF\n", 0},
        {"-----BEGIN PRIVATE KEY-----\nMC4C\n", 0},
        {"-----BEGIN OPENSSH PRIVATE KEY-----\nb3Bl\n", 0},
        {"  leading text\n-----begin openssh private key-----\n", 0},
        {"-----Begin Rsa Private Key-----", 0},
        {"-----BEGIN PUBLIC KEY-----\nMIIB\n", -1},
        {"ssh-ed25519 AAAAC3NzaC1lZDI1NTE5 user@host\n", -1},
        {"-----BEGIN DSA PRIVATE KEY-----\n", -1},
        {"BEGIN RSA PRIVATE KEY", -1},
        {"", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(YSSHCheckPrivateKeyText(YString::stringWithUTF8String(c.text).get()), c.expected);
    }
    EXPECT_EQ(YSSHCheckPrivateKeyText(nullptr), -1);
}

} // namespace
