#pragma once
// Tests that need an outside tool or peer skip with its name when it is missing, except under
// CI (CI=true), where the setup installs every peer and a missing one is a failure.

#include <gtest/gtest.h>

#include <string>

namespace halvane::test {

// The full path of an executable on PATH, or empty.
std::string findTool(const std::string& name);
bool runningUnderCI();

} // namespace halvane::test

#define HALVANE_REQUIRE_TOOL(name)                                                                           \
    do {                                                                                                     \
        if (::halvane::test::findTool(name).empty()) {                                                       \
            if (::halvane::test::runningUnderCI()) FAIL() << "required tool missing under CI: " << (name);   \
            GTEST_SKIP() << "tool missing: " << (name);                                                      \
        }                                                                                                    \
    } while (0)
