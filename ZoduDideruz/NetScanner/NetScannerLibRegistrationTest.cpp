// The names test of network discovery: every abstract name finds its back end.

#include "Tests/Support/NamesTest.h"
#include "ZoduDideruz/NetScanner/YARPQuery.h"
#include "ZoduDideruz/NetScanner/YNetIfaceList.h"
#include "ZoduDideruz/NetScanner/YNetScannerBonjour.h"
#include "ZoduDideruz/NetScanner/YNetScannerICMP.h"

#include <gtest/gtest.h>

namespace {

// clang-format off
const YClassName kCreatedNames[] = {
    YARPQuery::kClassName,
    YNetIfaceList::kClassName,
    YNetScannerBonjour::kClassName,
    YNetScannerICMP::kClassName,
};
// clang-format on

TEST(NetScannerLibRegistration, EveryNameFindsItsImplementations)
{
    halvane::test::expectNamesFindImplementations(kCreatedNames, halvane::test::Obtained::Created);
}

} // namespace
