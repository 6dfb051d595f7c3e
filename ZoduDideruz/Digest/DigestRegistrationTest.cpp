// The names test of the digest module: every name its code asks the class factory for finds an
// implementation once the registration functions have run. Each registered class adds its line.

#include "Tests/Support/NamesTest.h"
#include "ZoduDideruz/Digest/YCRC.h"

#include <gtest/gtest.h>

namespace {

// clang-format off
const YClassName kSharedNames[] = {
    YCRC::kClassName,
};
// clang-format on

TEST(DigestRegistration, EveryNameFindsItsImplementation)
{
    halvane::test::expectNamesAreRegistered(kSharedNames, halvane::test::Obtained::Shared);
}

} // namespace
