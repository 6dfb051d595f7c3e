#pragma once
// Helpers of the cipher tests: runs an outside tool on bytes and reads what it prints.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace crypto_test {

// Writes the bytes to a temporary file, runs the command with the file's path appended and
// returns its standard output (empty when it could not run).
inline std::string runOnBytes(const std::string& command, const std::vector<uint8_t>& bytes)
{
    char path[] = "/tmp/halvane-crypto-XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0) return {};
    const bool written = bytes.empty() || write(fd, bytes.data(), bytes.size()) == ssize_t(bytes.size());
    close(fd);
    std::string output;
    if (written) {
        FILE* pipe = popen((command + " " + path).c_str(), "r");
        if (pipe) {
            char buffer[4096];
            size_t n;
            while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
                output.append(buffer, n);
            pclose(pipe);
        }
    }
    unlink(path);
    return output;
}

// Runs a Python 3 script (the system's, which has the Debian modules) with the path of a file
// holding the bytes as sys.argv[1]. The script must not contain single quotes.
inline std::string runPython(const std::string& script, const std::vector<uint8_t>& bytes)
{
    return runOnBytes("/usr/bin/python3 -c '" + script + "'", bytes);
}

inline std::string trimmed(std::string text)
{
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ' || text.back() == '\r'))
        text.pop_back();
    return text;
}

inline std::string hex(const void* bytes, size_t length)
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

inline std::vector<uint8_t> fromHex(const std::string& text)
{
    std::vector<uint8_t> bytes;
    for (size_t i = 0; i + 1 < text.size(); i += 2)
        bytes.push_back(static_cast<uint8_t>(std::stoi(text.substr(i, 2), nullptr, 16)));
    return bytes;
}

// Deterministic bytes that are not all alike.
inline std::vector<uint8_t> patternBytes(size_t length, uint32_t seed = 1)
{
    std::vector<uint8_t> bytes(length);
    uint32_t x = seed * 2654435761u + 12345u;
    for (uint8_t& b : bytes) {
        x = x * 1103515245u + 12345u;
        b = static_cast<uint8_t>(x >> 16);
    }
    return bytes;
}

} // namespace crypto_test
