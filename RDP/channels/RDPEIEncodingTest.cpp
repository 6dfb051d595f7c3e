// The multitouch channel's variable-length integers, decoded by the Python decoder of
// Tests/RDPPeer written from the protocol's description, at every length boundary of each form.

#include "RDP/channels/RDPEIEncoding.h"

#include "Tests/Support/ExternalCommand.h"
#include "Tests/Support/SourcePath.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

struct RDPEIEncodingCase {
    const char* form;
    int64_t value;
};

Bytes rdpeiEncodingTestWrite(const RDPEIEncodingCase& c, bool* written)
{
    YSmartPtr<wStream> s = YMake<wStream>();
    s->initWithCapacity(16);
    const std::string form = c.form;
    if (form == "u16") *written = rdpei_write_2byte_unsigned(s.get(), uint32_t(c.value));
    if (form == "s16") *written = rdpei_write_2byte_signed(s.get(), int32_t(c.value));
    if (form == "u32") *written = rdpei_write_4byte_unsigned(s.get(), uint32_t(c.value));
    if (form == "s32") *written = rdpei_write_4byte_signed(s.get(), int32_t(c.value));
    if (form == "u64") *written = rdpei_write_8byte_unsigned(s.get(), uint64_t(c.value));
    return Bytes(s->data, s->data + ws_position(s.get()));
}

TEST(RDPEIEncodingTest, EveryFormDecodesBackAtItsLengthBoundaries)
{
    const RDPEIEncodingCase cases[] = {
        {"u16", 0}, {"u16", 126}, {"u16", 127}, {"u16", 128}, {"u16", 0x7FFF},
        {"s16", 0}, {"s16", 62}, {"s16", -62}, {"s16", 63}, {"s16", -63}, {"s16", 0x3FFF}, {"s16", -0x3FFF},
        {"u32", 0x3F}, {"u32", 0x40}, {"u32", 0x3FFF}, {"u32", 0x4000}, {"u32", 0x3FFFFF}, {"u32", 0x400000},
        {"u32", 0x3FFFFFFF},
        {"s32", -5}, {"s32", 0x1F}, {"s32", 0x20}, {"s32", -0x1FFF}, {"s32", 0x2000}, {"s32", 0x1FFFFF},
        {"s32", -0x200000}, {"s32", 0x1FFFFFFF}, {"s32", -0x1FFFFFFF},
        {"u64", 0x1F}, {"u64", 0x20}, {"u64", 0x1FFF}, {"u64", 0x2000}, {"u64", 300000}, {"u64", 0x1FFFFF},
        {"u64", 0x200000}, {"u64", 0x1FFFFFFF}, {"u64", 0x20000000}, {"u64", (int64_t(1) << 37) - 1},
        {"u64", int64_t(1) << 37}, {"u64", (int64_t(1) << 45) - 1}, {"u64", int64_t(1) << 45},
        {"u64", (int64_t(1) << 53) - 1},
    };
    std::string input;
    for (const RDPEIEncodingCase& c : cases) {
        bool written = false;
        const Bytes bytes = rdpeiEncodingTestWrite(c, &written);
        ASSERT_TRUE(written) << c.form << " " << c.value;
        input += std::string(c.form) + " " + halvane::test::hex(bytes.data(), bytes.size()) + "\n";
    }
    const std::string script = "/usr/bin/python3 " + halvane::test::sourcePath("Tests/RDPPeer/rdpei_pdus.py").string();
    std::istringstream decoded(halvane::test::runOnBytes(script + " ints", Bytes(input.begin(), input.end())));
    for (const RDPEIEncodingCase& c : cases) {
        std::string value;
        ASSERT_TRUE(decoded >> value) << "the decoder stopped at " << c.form << " " << c.value;
        EXPECT_EQ(value, std::to_string(c.value)) << c.form;
    }
}

TEST(RDPEIEncodingTest, TheChosenLengthsAndValuesBeyondAForm)
{
    struct Case {
        RDPEIEncodingCase value;
        Bytes bytes;
    };
    const Case cases[] = {
        {{"u16", 127}, {0x80, 0x7F}},
        {{"u16", 5}, {0x05}},
        {{"s32", -5}, {0x25}},
        {{"s16", -3}, {0x43}},
        {{"u64", 300000}, {0x44, 0x93, 0xE0}},
        {{"u64", 0}, {0x00}},
        {{"u32", 0x4000}, {0x80, 0x40, 0x00}},
    };
    for (const Case& c : cases) {
        bool written = false;
        EXPECT_EQ(rdpeiEncodingTestWrite(c.value, &written), c.bytes) << c.value.form << " " << c.value.value;
    }
    const RDPEIEncodingCase beyond[] = {
        {"u16", 0x8000}, {"s16", 0x4000}, {"s16", -0x4000}, {"u32", 0x40000000},
        {"s32", 0x20000000}, {"s32", -0x20000000}, {"u64", int64_t(1) << 53},
    };
    for (const RDPEIEncodingCase& c : beyond) {
        bool written = true;
        EXPECT_TRUE(rdpeiEncodingTestWrite(c, &written).empty()) << c.form << " " << c.value;
        EXPECT_FALSE(written);
    }
}

} // namespace
