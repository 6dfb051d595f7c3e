// The last failure's text of an HVP session, without a connection.

#include "Engine/HVP/Session/HVRemoteConnectionHVPErrorDetail.h"

#include "RizuDuvadudova/YNumber.h"
#include "RizuDuvadudova/YStringShortcuts.h"

#include <gtest/gtest.h>

// A text as it is, any other object by its description, nothing without one.
TEST(HVRemoteConnectionHVPErrorDetail, TheFailuresTextIsItsDetail)
{
    HVRemoteConnectionHVPErrorDetail detail;
    EXPECT_EQ(detail.text(), nullptr);
    detail.set(YStr("file channel refused").get());
    ASSERT_TRUE(detail.text());
    EXPECT_STREQ(YUTF8OrEmpty(detail.text().get()), "file channel refused");
    YSmartPtr<YNumber> number = YNumber::numberWithInt(-9);
    detail.set(number.get());
    ASSERT_TRUE(detail.text());
    EXPECT_STREQ(YUTF8OrEmpty(detail.text().get()), YUTF8OrEmpty(number->description().get()));
    detail.set(nullptr);
    EXPECT_EQ(detail.text(), nullptr);
}
