// The names test of the OpenSSL module: every name its code asks the class factory for finds an
// implementation of that class once the registration functions have run.

#include "ZoduDideruz/SSLStream/OpenSSL/YOpenSSLHelper.h"
#include "ZoduDideruz/SSLStream/YSSLStream.h"
#include "ZoduDideruz/SSLStream/YSSLSystemTrust.h"

#include "Tests/Support/NamesTest.h"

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
    halvane::test::expectNamesAreRegistered(kCreatedNames, halvane::test::Obtained::Created);
}

} // namespace
