#pragma once
// The bytes the YUDP transfer tests and their peer program send, and SHA-256 through OpenSSL as
// the check that both ends hold the same bytes. No test framework here: the peer program uses it.

#include "RizuDuvadudova/YInputStream.h"
#include "RizuDuvadudova/YOutputStream.h"
#include "RizuDuvadudova/YResult.h"

#include <openssl/evp.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace halvane::test::yudp {

inline std::string sha256(const void* bytes, size_t length)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    EVP_Digest(bytes, length, digest, &size, EVP_sha256(), nullptr);
    static const char* hexDigits = "0123456789abcdef";
    std::string out;
    for (unsigned int i = 0; i < size; ++i) {
        out += hexDigits[digest[i] >> 4];
        out += hexDigits[digest[i] & 15];
    }
    return out;
}

inline std::vector<uint8_t> transferBytes(size_t count, uint32_t seed)
{
    std::vector<uint8_t> out(count);
    uint32_t state = seed * 2654435761u + 1;
    for (size_t i = 0; i < count; ++i) {
        state = state * 1103515245u + 12345u;
        out[i] = uint8_t(state >> 16);
    }
    return out;
}

// Writes every byte in pieces of up to 64 KiB; the first failure.
inline YResult writeAll(YOutputStream* stream, const std::vector<uint8_t>& bytes)
{
    for (size_t at = 0; at < bytes.size();) {
        const size_t piece = std::min<size_t>(65536, bytes.size() - at);
        const YResult result = stream->write(bytes.data() + at, piece);
        if (result != kYResultOK) return result;
        at += piece;
    }
    return kYResultOK;
}

// Reads until `count` bytes came; stops at a failure or after `seconds` without any byte.
inline std::vector<uint8_t> readAll(YInputStream* stream, size_t count, double seconds = 30.0)
{
    std::vector<uint8_t> out;
    std::vector<uint8_t> buffer(65536);
    while (out.size() < count) {
        uint64_t got = 0;
        const YResult result = stream->read(buffer.data(), std::min(buffer.size(), count - out.size()), &got);
        if (result == kYResultOK && got > 0) {
            out.insert(out.end(), buffer.begin(), buffer.begin() + long(got));
            continue;
        }
        if (result != kYResultOK && result != kYResultSocketEmpty) break;
        if (stream->waitForBytes(seconds) != kYResultOK) break;
    }
    return out;
}

} // namespace halvane::test::yudp
