// The names test of the viewer's layers: every abstract name its users ask the class factory for
// finds an implementation of that name once the registration functions have run. Each
// registered class adds its line.

#include "Engine/ViewerScene/MHVPRenderer.h"
#include "Tests/Support/NamesTest.h"

#include <gtest/gtest.h>

namespace {

// clang-format off
const YClassName kCreatedNames[] = {
    MHVPRenderer::kClassName,
};
// clang-format on

TEST(ViewerLayersRegistration, EveryNameFindsItsImplementations)
{
    halvane::test::expectNamesFindImplementations(kCreatedNames, halvane::test::Obtained::Created);
}

} // namespace
