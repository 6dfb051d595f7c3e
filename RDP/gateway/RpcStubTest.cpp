/*
 * Checks rpc_stub_locate against fragments built in memory. One helper writes a well-formed
 * fragment with a real header; the first test expects exact offsets and lengths from such
 * fragments, the second damages them or picks an unsupported type and expects a refusal. Both run
 * a table of named cases, so a failure reports which case it came from.
 */
#include "RDP/gateway/RpcStub.h"

#include "RDP/gateway/RtsPdu.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A fragment of the type with `stub` bytes of stub, then, when `authLength` is not 0, `pad` pad
// bytes and the trailer (pad length at its third byte) with that many bytes of auth value.
std::vector<uint8_t> rpcStubTestFragment(uint8_t ptype, size_t headerLength, size_t stub, uint8_t pad,
                                         uint16_t authLength)
{
    // Without an auth length there is neither pad nor trailer, and the pad argument is ignored.
    size_t length = headerLength + stub + (authLength ? pad + 8 + authLength : 0);
    // The filler is not zero, so a pad length read from the wrong byte would be 171 and not pass
    // for an empty pad.
    std::vector<uint8_t> fragment(length, 0xAB);
    rpcCommonHeader header;
    header.ptype = ptype;
    header.pfcFlags = 0x03;
    header.fragLength = uint16_t(length);
    header.authLength = authLength;
    rpc_header_write(fragment.data(), header);
    if (authLength) fragment[headerLength + stub + pad + 2] = pad;
    return fragment;
}

} // namespace

// The request and the response with a trailer have the same layout of 88 bytes. Only the type
// differs, giving 40 bytes of stub with the pad and 37 without it.
TEST(RpcStub, StubLiesBetweenHeaderAndTrailer)
{
    struct Case {
        const char* name;
        std::vector<uint8_t> fragment;
        size_t offset;
        size_t length;
    } cases[] = {
        {"response, no trailer", rpcStubTestFragment(2, 24, 40, 0, 0), 24, 40},
        {"response, trailer and pad", rpcStubTestFragment(2, 24, 37, 3, 16), 24, 37},
        {"response, empty stub", rpcStubTestFragment(2, 24, 0, 0, 0), 24, 0},
        {"request keeps its pad", rpcStubTestFragment(0, 24, 37, 3, 16), 24, 40},
        {"RTS", rpcStubTestFragment(20, 20, 28, 0, 0), 20, 28},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        size_t offset = 0, length = 0;
        ASSERT_TRUE(rpc_stub_locate(k.fragment.data(), k.fragment.size(), &offset, &length));
        EXPECT_EQ(offset, k.offset);
        EXPECT_EQ(length, k.length);
    }
}

TEST(RpcStub, StubOutsideTheFragmentIsRefused)
{
    std::vector<uint8_t> padTooLong = rpcStubTestFragment(2, 24, 4, 0, 16);
    // The trailer starts at 28, so its third byte is at 30. A pad of 200 is larger than the 28
    // bytes before the trailer.
    padTooLong[24 + 4 + 2] = 200;
    std::vector<uint8_t> shortResponse = rpcStubTestFragment(2, 24, 0, 0, 0);
    shortResponse.resize(20);
    shortResponse[8] = 20; // a response too short for its own header
    // Cut to 30 bytes, the fragment leaves 14 after the common header, fewer than the 16 auth
    // bytes announced.
    std::vector<uint8_t> trailerOverHeader = rpcStubTestFragment(2, 24, 0, 0, 16);
    trailerOverHeader[8] = 30; // auth value and trailer reach into the header
    trailerOverHeader.resize(30);
    std::vector<uint8_t> beyondBytes = rpcStubTestFragment(2, 24, 8, 0, 0);
    beyondBytes.pop_back();
    struct Case {
        const char* name;
        std::vector<uint8_t> fragment;
    } cases[] = {
        {"pad past the stub", padTooLong},
        {"shorter than its header", shortResponse},
        {"trailer over the header", trailerOverHeader},
        {"fragment beyond the bytes", beyondBytes},
        {"bind acknowledgement", rpcStubTestFragment(12, 24, 8, 0, 0)},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // No case could yield 99, so the checks below show that a refusal leaves both outputs
        // untouched.
        size_t offset = 99, length = 99;
        EXPECT_FALSE(rpc_stub_locate(k.fragment.data(), k.fragment.size(), &offset, &length));
        EXPECT_EQ(offset, 99u);
        EXPECT_EQ(length, 99u);
    }
}
