// The names test of the decoders: the abstract decoder name finds every registered decoder, and
// each makes an object of that name.

#include "Engine/RFB/Decoders/RFBDecoder.h"
#include "Tests/Support/NamesTest.h"

#include <gtest/gtest.h>

namespace {

// clang-format off
const YClassName kCreatedNames[] = {
    RFBDecoder::kClassName,
};
// clang-format on

TEST(RFBDecodersRegistration, EveryNameFindsItsImplementations)
{
    halvane::test::expectNamesFindImplementations(kCreatedNames, halvane::test::Obtained::Created, 4);
}

} // namespace
