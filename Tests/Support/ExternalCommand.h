#pragma once
// Helpers of the tests that use an outside tool as a second opinion: run it on bytes and read
// what it prints, and the hex and pattern bytes those comparisons are written in.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace halvane::test {

// The standard output of a shell command (empty when it could not run).
std::string commandOutput(const std::string& command);

// Runs one test case of this very test program in a process of its own, as a whole program
// (not as the shard that ctest gave this run), up to `runs` times: empty when every run passed,
// otherwise which run failed and what it printed.
std::string freshRunsFailure(const std::string& testCase, int runs);

// Writes the bytes to a temporary file, runs the command with the file's path appended and
// returns its standard output (empty when it could not run).
std::string runOnBytes(const std::string& command, const std::vector<uint8_t>& bytes);

// Runs a Python 3 script (the system's, which has the Debian modules) with the path of a file
// holding the bytes as sys.argv[1]. The script must not contain single quotes.
std::string runPython(const std::string& script, const std::vector<uint8_t>& bytes);

// The text without trailing line ends and spaces.
std::string trimmed(std::string text);

// Lower-case hex of the bytes, and back.
std::string hex(const void* bytes, size_t length);
std::vector<uint8_t> fromHex(const std::string& text);

// Deterministic bytes that are not all alike.
std::vector<uint8_t> patternBytes(size_t length, uint32_t seed = 1);

} // namespace halvane::test

// Older spelling of the cipher tests, still used by some of them.
namespace crypto_test = halvane::test;
