// The names test of the clipboard: every abstract name that code asks the class factory for finds
// an implementation of this module once the registration functions have run, and what it makes is
// of that class. Each class registered here adds its line to the table.

#include "Engine/Clipboard/HVPasteboardManager.h"
#include "Tests/Support/NamesTest.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// clang-format off
const std::vector<YClassName> kSharedNames = {
    HVPasteboardManager::kClassName,
};
// clang-format on

TEST(ClipboardRegistration, EveryAbstractNameFindsItsImplementations)
{
    halvane::test::expectNamesFindImplementations(kSharedNames, halvane::test::Obtained::Shared);
}

} // namespace
