#include "ZoduDideruz/RandomStream/YRandomStream.h"

#include "RizuDuvadudova/YClassFactory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <vector>

namespace {

// The names test of the module: every name its code asks the class factory for finds an
// implementation once the registration functions have run.
TEST(RandomStreamRegistration, EveryNameFindsItsImplementation)
{
    const YClassName names[] = {YRandomStream::kClassName};
    for (YClassName name : names) {
        SCOPED_TRACE(name);
        EXPECT_GE(YClassFactory::sharedFactory()->implementationCount(true, name), 1);
        YSmartPtr<YObject> made = YClassFactory::sharedFactory()->createInstance(true, name, 0);
        ASSERT_TRUE(made);
        EXPECT_NE(made->cast(name), nullptr);
    }
}

TEST(YRandomStream, ReadsFillTheLengthAskedFor)
{
    YSmartPtr<YRandomStream> random = YRandomStream::randomStream();
    ASSERT_TRUE(random);
    EXPECT_EQ(random->waitForBytes(0), 0);
    for (uint64_t length : {uint64_t(1), uint64_t(16), uint64_t(300), uint64_t(70000)}) {
        std::vector<uint8_t> bytes(length, 0);
        uint64_t count = 0;
        ASSERT_EQ(random->read(bytes.data(), length, &count), 0);
        EXPECT_EQ(count, length);
        if (length >= 300) {
            std::set<uint8_t> distinct(bytes.begin(), bytes.end());
            EXPECT_GT(distinct.size(), 100u);
        }
    }
    // Two reads of 16 bytes differ.
    uint8_t a[16], b[16];
    ASSERT_EQ(random->readFully(a, 16, nullptr), 0);
    ASSERT_EQ(random->readFully(b, 16, nullptr), 0);
    EXPECT_NE(std::vector<uint8_t>(a, a + 16), std::vector<uint8_t>(b, b + 16));
}

} // namespace
