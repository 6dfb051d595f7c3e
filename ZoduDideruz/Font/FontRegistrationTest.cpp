// The names test of the font module: every name its code asks the class factory for finds an
// implementation once the registration functions have run. Each registered class adds its line.

#include "Tests/Support/NamesTest.h"
#include "ZoduDideruz/Bitmap/YFont.h"

#include <gtest/gtest.h>

namespace {

// clang-format off
const YClassName kCreatedNames[] = {
    YFont::kClassName,
};
// clang-format on

TEST(FontRegistration, EveryNameFindsItsImplementation)
{
    halvane::test::expectNamesFindImplementations(kCreatedNames, halvane::test::Obtained::Created);
}

} // namespace
