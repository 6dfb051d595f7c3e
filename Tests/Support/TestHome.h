#pragma once
// Every test runs with HOME, the XDG folders and TMPDIR pointing into a temporary folder of its
// own, removed when the test ends, so no test reads or writes the user's files.

#include <gtest/gtest.h>

#include <string>

namespace halvane::test {

class TestHomeListener : public testing::EmptyTestEventListener {
public:
    void OnTestStart(const testing::TestInfo& info) override;
    void OnTestEnd(const testing::TestInfo& info) override;
};

// The current test's temporary home folder.
const std::string& testHome();
// The temporary folder the program started with, for what outlives one test.
std::string originalTemporaryFolder();

} // namespace halvane::test
