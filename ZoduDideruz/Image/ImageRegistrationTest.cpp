// The names test of the image module: every name its code asks the class factory for finds an
// implementation once the registration functions have run. Each registered class adds its line.

#include "Tests/Support/NamesTest.h"
#include "ZoduDideruz/Image/YImageDecoder.h"
#include "ZoduDideruz/Image/YImageEncoder.h"

#include <gtest/gtest.h>

namespace {

// clang-format off
const YClassName kCreatedNames[] = {
    YImageDecoder::kClassName,
    YImageEncoder::kClassName,
};
// clang-format on

TEST(ImageRegistration, EveryNameFindsItsImplementation)
{
    halvane::test::expectNamesFindImplementations(kCreatedNames, halvane::test::Obtained::Created);
}

} // namespace
