/*
 * Runs shell commands and collects what they print, with small helpers for feeding them bytes and
 * comparing results. commandOutput is the base: runOnBytes adds a temporary file, runPython builds
 * on that, and freshRunsFailure starts the running test program again. Exit statuses are dropped,
 * so callers judge by the text alone.
 */
#include "Tests/Support/ExternalCommand.h"

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace halvane::test {

std::string commandOutput(const std::string& command)
{
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return output;
    char buffer[65536];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        output.append(buffer, n);
    pclose(pipe);
    return output;
}

std::string runOnBytes(const std::string& command, const std::vector<uint8_t>& bytes)
{
    char path[] = "/tmp/halvane-test-XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0) return {};
    // An empty input skips the write and still counts as written, so the command gets an empty
    // file. A short write counts as a failure and the command is not run.
    const bool written = bytes.empty() || write(fd, bytes.data(), bytes.size()) == ssize_t(bytes.size());
    close(fd);
    const std::string output = written ? commandOutput(command + " " + path) : std::string();
    unlink(path);
    return output;
}

std::string freshRunsFailure(const std::string& testCase, int runs)
{
    char self[4096] = {};
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0) return "this test program's path could not be read";
    for (int start = 0; start < runs; ++start) {
        const std::string output = commandOutput("env -u GTEST_TOTAL_SHARDS -u GTEST_SHARD_INDEX '" +
                                                 std::string(self, size_t(length)) + "' --gtest_filter=" + testCase +
                                                 " 2>&1");
        // A filter that matches no test also ends without a failure but reports 0 tests, so asking
        // for this text catches a misspelt case name too.
        if (output.find("[  PASSED  ] 1 test") == std::string::npos)
            return "start " + std::to_string(start + 1) + "\n" + output;
    }
    return std::string();
}

std::string runPython(const std::string& script, const std::vector<uint8_t>& bytes)
{
    return runOnBytes("/usr/bin/python3 -c '" + script + "'", bytes);
}

std::string trimmed(std::string text)
{
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ' || text.back() == '\r'))
        text.pop_back();
    return text;
}

std::string hex(const void* bytes, size_t length)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (size_t i = 0; i < length; ++i) {
        const uint8_t b = static_cast<const uint8_t*>(bytes)[i];
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

std::vector<uint8_t> fromHex(const std::string& text)
{
    std::vector<uint8_t> bytes;
    // Digits are taken in pairs and a last odd one is left out: "abc" gives the single byte 0xab.
    for (size_t i = 0; i + 1 < text.size(); i += 2)
        bytes.push_back(static_cast<uint8_t>(std::stoi(text.substr(i, 2), nullptr, 16)));
    return bytes;
}

std::vector<uint8_t> patternBytes(size_t length, uint32_t seed)
{
    std::vector<uint8_t> bytes(length);
    uint32_t x = seed * 2654435761u + 12345u;
    for (uint8_t& b : bytes) {
        // Unsigned arithmetic wraps, so a seed gives the same bytes on every run. The byte comes
        // from bits 16 to 23, since the lowest bits of such a generator repeat after short cycles.
        x = x * 1103515245u + 12345u;
        b = static_cast<uint8_t>(x >> 16);
    }
    return bytes;
}

} // namespace halvane::test
