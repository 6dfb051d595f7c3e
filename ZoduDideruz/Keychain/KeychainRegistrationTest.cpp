// The names test of the keychain: every name its code asks the class factory for finds an
// implementation once the registration functions have run. Each registered class adds its line.

#include "Tests/Support/NamesTest.h"
#include "ZoduDideruz/Keychain/YKeychain.h"

#include <gtest/gtest.h>

namespace {

// clang-format off
const YClassName kSharedNames[] = {
    YKeychain::kClassName,
};
// clang-format on

TEST(KeychainRegistration, EveryNameFindsItsImplementation)
{
    halvane::test::expectNamesFindImplementations(kSharedNames, halvane::test::Obtained::Shared);
}

} // namespace
