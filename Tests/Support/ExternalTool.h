#pragma once
// Tests that need an outside tool, peer or privilege skip with its name when it is missing,
// except under CI (CI=true), where the setup provides every one and a missing one is a failure.
// Every skip goes through HALVANE_REQUIRE, so none can hide under CI.

#include <gtest/gtest.h>

#include <string>

namespace halvane::test {

// The full path of an executable on PATH, or empty.
std::string findTool(const std::string& name);
bool runningUnderCI();
// The program `halvane` the tests run: the one HALVANE_PROGRAM names (the optimized tree's, so that
// the program users start is the one tested), else the one of the build folder the test program
// runs from (empty when unknown).
std::string halvaneProgramPath();

} // namespace halvane::test

// Skips the test (fails it under CI) when the condition does not hold; the reason may be a
// stream expression ("program not built: " << path).
#define HALVANE_REQUIRE(condition, reason)                                                                   \
    do {                                                                                                     \
        if (!(condition)) {                                                                                  \
            if (::halvane::test::runningUnderCI()) FAIL() << "required under CI: " << reason;                \
            GTEST_SKIP() << reason;                                                                          \
        }                                                                                                    \
    } while (0)

#define HALVANE_REQUIRE_TOOL(name)                                                                           \
    HALVANE_REQUIRE(!::halvane::test::findTool(name).empty(), "tool missing: " << (name))
