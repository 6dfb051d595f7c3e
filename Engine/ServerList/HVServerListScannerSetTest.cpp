// The addresses learnt for the computers the scanners announced: kept apart from the ones handed
// in, and a change reported only when they differ from those kept.

#include "Engine/ServerList/HVServerListScannerSet.h"

#include "Engine/ServerList/ServerListTestSupport.h"
#include "RizuDuvadudova/YArray.h"

#include <gtest/gtest.h>

using namespace server_list_test;

namespace {

TEST(HVServerListScannerSetTest, LearntAddressesChangeOnlyWhenTheyDiffer)
{
    YSmartPtr<YMutableDictionary> before = YMutableDictionary::dictionary();
    before->setObjectForKey(YArray::arrayWithObject(str("192.168.1.5")), str("office.local"));
    HVServerListScannerSet scanners;
    scanners.open(before);
    before->removeAllObjects();
    EXPECT_EQ(scanners.hostAddresses()->count(), 1);

    EXPECT_FALSE(scanners.learnHostAddresses(str("office.local"), YArray::arrayWithObject(str("192.168.1.5"))));
    EXPECT_TRUE(scanners.learnHostAddresses(str("office.local"), YArray::arrayWithObject(str("192.168.1.9"))));
    EXPECT_TRUE(scanners.learnHostAddresses(str("lab"), YArray::arrayWithObject(str("10.0.0.2"))));
    EXPECT_EQ(utf8(YCastPtr<YArray>(scanners.hostAddresses()->objectForKey(str("office.local")).get())
                       ->stringAtIndex(0)),
              "192.168.1.9");
    EXPECT_EQ(scanners.hostAddresses()->count(), 2);

    HVServerListScannerSet fresh;
    fresh.open(nullptr);
    EXPECT_EQ(fresh.hostAddresses()->count(), 0);
    EXPECT_EQ(fresh.groups()->count(), 0u);
    EXPECT_EQ(fresh.nearby(), nullptr);
    EXPECT_EQ(fresh.cloud(), nullptr);
    fresh.detachAll();
}

} // namespace
