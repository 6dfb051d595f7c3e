// The push token's update, sent once.

#include "ZoduDideruz/HTTPProto/GS/HVGSConnectionPushToken.h"

#include "ZoduDideruz/HTTPProto/GS/GSTestSupport.h"

#include "RizuDuvadudova/YNumber.h"

namespace {

using namespace halvane::test::gs;

TEST(HVGSConnectionPushToken, IsDueOnlyOnceSetAndUntilItsBodyIsTaken)
{
    HVGSConnectionPushToken push;
    EXPECT_FALSE(push.isDue());
    push.set(str("token"), 7);
    ASSERT_TRUE(push.isDue());
    YSmartPtr<YMutableDictionary> body = push.takeUpdateBody();
    EXPECT_FALSE(push.isDue());
    EXPECT_EQ(utf8(body->stringForKey(str("push_token"))), "token");
    ASSERT_TRUE(body->numberForKey(str("notification_types")));
    EXPECT_EQ(body->numberForKey(str("notification_types"))->unsignedLongLongValue(), 7u);
    EXPECT_FALSE(utf8(body->stringForKey(str("locale"))).empty());
    // A new token later in the session waits for the next session.
    push.set(str("token-2"), 1);
    EXPECT_FALSE(push.isDue());
}

} // namespace
