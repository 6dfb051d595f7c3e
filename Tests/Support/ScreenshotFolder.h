#pragma once
// Test support: where tests keep the pictures they make for review.

#include <string>

namespace halvane::test {

// The folder screenshots/ beside the running test program, made on first use.
std::string screenshotFolder();

} // namespace halvane::test
