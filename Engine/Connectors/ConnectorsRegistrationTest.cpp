// The names test of the connectors: every abstract name that code asks the class factory for finds
// an implementation of this module once the registration functions have run, and what it makes is
// of that class. Each class registered here adds its line to the table.

#include "Engine/Connectors/HVConnectorGS.h"
#include "Engine/Connectors/HVConnectorSSH.h"
#include "Tests/Support/NamesTest.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// clang-format off
const std::vector<YClassName> kRegisteredNames = {
    HVConnectorSSH::kClassName,
    HVConnectorGS::kClassName,
};
// clang-format on

TEST(ConnectorsRegistration, EveryAbstractNameFindsItsImplementations)
{
    halvane::test::expectNamesFindImplementations(kRegisteredNames, halvane::test::Obtained::Created);
}

} // namespace
