// The names test of the remote-connection framework: every abstract name that code asks the
// class factory for finds an implementation of this module once the registration functions have
// run, and what it makes is of that class. Each class registered here adds its line to the table.

#include "Engine/RemoteConnection/HVConnectorGS.h"
#include "Engine/RemoteConnection/HVConnectorSSH.h"
#include "Engine/RemoteConnection/HVPasteboardManager.h"
#include "Tests/Support/NamesTest.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// clang-format off
const std::vector<YClassName> kRegisteredNames = {
    HVConnectorSSH::kClassName,
    HVConnectorGS::kClassName,
};
const std::vector<YClassName> kSharedNames = {
    HVPasteboardManager::kClassName,
};
// clang-format on

TEST(RemoteConnectionRegistration, EveryAbstractNameFindsItsImplementations)
{
    halvane::test::expectNamesFindImplementations(kRegisteredNames, halvane::test::Obtained::Created);
    halvane::test::expectNamesFindImplementations(kSharedNames, halvane::test::Obtained::Shared);
}

} // namespace
