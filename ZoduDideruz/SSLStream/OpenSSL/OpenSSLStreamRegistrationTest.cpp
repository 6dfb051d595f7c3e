// The names test of the OpenSSL module: every name its code asks the class factory for finds an
// implementation of that class once the registration functions have run.

#include "ZoduDideruz/SSLStream/OpenSSL/YOpenSSLHelper.h"
#include "ZoduDideruz/SSLStream/YSSLStream.h"
#include "ZoduDideruz/SSLStream/YSSLSystemTrust.h"

#include "RizuDuvadudova/YClassFactory.h"

#include <gtest/gtest.h>

namespace {

// clang-format off
const YClassName kCreatedNames[] = {
    YSSLStream::kClassName,
    YSSLSystemTrust::kClassName,
    YOpenSSLHelper::kClassName,
};
// clang-format on

TEST(OpenSSLStreamRegistration, EveryNameFindsItsImplementation)
{
    YSmartPtr<YClassFactory> factory = YClassFactory::sharedFactory();
    for (YClassName name : kCreatedNames) {
        SCOPED_TRACE(name);
        EXPECT_GE(factory->implementationCount(true, name) + (factory->indexOfClass(true, name) != YNotFound),
                  1);
        YSmartPtr<YObject> made = factory->createInstance(true, name);
        ASSERT_TRUE(made);
        EXPECT_NE(made->cast(name), nullptr);
    }
}

} // namespace
