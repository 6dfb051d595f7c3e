#pragma once
// The encoder tests' two views of a stream: the hex of what a writer puts into a fresh one, and a
// stream over bytes given in hex for a reader.

#include "RDP/portability/wStream.h"

#include "Tests/Support/ExternalCommand.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace stream_for_tests {

inline std::string written(const std::function<void(wStream*)>& write)
{
    wStream s;
    EXPECT_TRUE(s.initWithCapacity(64));
    write(&s);
    return halvane::test::hex(s.data, ws_position(&s));
}

struct Reading {
    wStream stream;
    std::vector<uint8_t> bytes;
    explicit Reading(const std::string& text) : bytes(halvane::test::fromHex(text))
    {
        stream.initWithBuffer(bytes.data(), bytes.size(), false);
    }
    uint64_t position() const { return ws_position(&stream); }
};

} // namespace stream_for_tests
