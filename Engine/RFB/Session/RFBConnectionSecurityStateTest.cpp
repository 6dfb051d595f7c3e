// The VNC session's security state on its own: only Apple's encrypting types say that the input
// is encrypted.

#include "Engine/RFB/Session/RFBConnectionSecurityState.h"

#include <gtest/gtest.h>

TEST(RFBConnectionSecurityState, OnlyApplesEncryptingTypesEncryptTheInput)
{
    struct Case {
        int32_t type;
        bool encrypted;
    };
    for (const Case& c : {Case{-1, false}, Case{1, false}, Case{2, false}, Case{19, false}, Case{30, true},
                          Case{32, true}, Case{33, false}}) {
        SCOPED_TRACE(c.type);
        RFBConnectionSecurityState security;
        security.setChosenType(c.type);
        EXPECT_EQ(security.chosenType(), c.type);
        EXPECT_EQ(security.isInputEncrypted(), c.encrypted);
    }
}
