// The names test of the printer services: every name their callers ask the class factory for
// finds an implementation once the registration functions have run, and a job is new each time.

#include "RizuDuvadudova/YClassFactory.h"
#include "Tests/Support/NamesTest.h"
#include "ZoduDideruz/SystemPrinters/YSystemPrinterEnumerator.h"
#include "ZoduDideruz/SystemPrinters/YSystemPrinterJob.h"

#include <gtest/gtest.h>

namespace {

const YClassName kCreatedNames[] = {
    YSystemPrinterEnumerator::kClassName,
    YSystemPrinterJob::kClassName,
};

TEST(SystemPrintersRegistration, EveryNameFindsItsImplementation)
{
    halvane::test::expectNamesFindImplementations(kCreatedNames, halvane::test::Obtained::Created);
    YSmartPtr<YObject> first = YClassFactory::sharedFactory()->createInstance(true, YSystemPrinterJob::kClassName);
    YSmartPtr<YObject> second = YClassFactory::sharedFactory()->createInstance(true, YSystemPrinterJob::kClassName);
    ASSERT_TRUE(first && second);
    EXPECT_NE(first.get(), second.get());
}

} // namespace
