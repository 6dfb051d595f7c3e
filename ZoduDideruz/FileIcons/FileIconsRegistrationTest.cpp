// The names test of the file icons: "YFileIconExtractor" finds its implementation once the
// registration functions have run, and each request makes a new extractor.

#include "RizuDuvadudova/YClassFactory.h"
#include "Tests/Support/NamesTest.h"
#include "ZoduDideruz/FileIcons/YFileIconExtractorMac.h"

#include <gtest/gtest.h>

namespace {

const YClassName kCreatedNames[] = {
    YFileIconExtractor::kClassName,
};

TEST(FileIconsRegistration, EveryNameFindsItsImplementation)
{
    halvane::test::expectNamesFindImplementations(kCreatedNames, halvane::test::Obtained::Created);
    YClassFactory* factory = YClassFactory::sharedFactory();
    YSmartPtr<YObject> first = factory->createInstance(true, YFileIconExtractor::kClassName);
    YSmartPtr<YObject> second = factory->createInstance(true, YFileIconExtractor::kClassName);
    ASSERT_TRUE(first && second);
    EXPECT_NE(first.get(), second.get());
    EXPECT_TRUE(YCastPtr<YFileIconExtractorMac>(first.get()));
}

} // namespace
