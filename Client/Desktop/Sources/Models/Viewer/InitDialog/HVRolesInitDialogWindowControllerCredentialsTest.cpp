// The connection dialog's credentials between request and answer, without a dialog: the name to
// propose next.

#include "Client/Desktop/Sources/Models/Viewer/InitDialog/HVRolesInitDialogWindowControllerCredentials.h"

#include "RizuDuvadudova/YMutableString.h"
#include "RizuDuvadudova/YStringShortcuts.h"

#include <gtest/gtest.h>

TEST(HVRolesInitDialogWindowControllerCredentials, ProposesTheLastNameAnsweredAndOnlyANonEmptyOne)
{
    HVRolesInitDialogWindowControllerCredentials credentials;
    EXPECT_FALSE(credentials.oldUsername());
    credentials.keepUsername(YStr("").get());
    credentials.keepUsername(nullptr);
    EXPECT_FALSE(credentials.oldUsername());

    // A copy: the requester's own field may change after the answer.
    YSmartPtr<YMutableString> typed = YMutableString::stringWithString(YStr("alice").get());
    credentials.keepUsername(typed.get());
    typed->appendString(YStr("-changed").get());
    ASSERT_TRUE(credentials.oldUsername());
    EXPECT_TRUE(credentials.oldUsername()->isEqualToString(YStr("alice").get()));

    credentials.keepUsername(YStr("").get());
    EXPECT_TRUE(credentials.oldUsername()->isEqualToString(YStr("alice").get()));
    credentials.keepUsername(YStr("bob").get());
    EXPECT_TRUE(credentials.oldUsername()->isEqualToString(YStr("bob").get()));
}
