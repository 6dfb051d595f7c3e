/*
 * Pins the core frame format to literal bytes, first writing frames with HVPFrameWrite and then
 * cutting them with HVPFrameCut. The bool in both calls picks the layout: true puts a varint
 * length before a varint type, false uses a four-byte header of little-endian 16-bit type and body
 * length. The cutting tests tell apart input that is merely unfinished (-6) from input that more
 * bytes could not mend (-1, -4, -10).
 */
#include "Engine/HVP/Protocol/HVPFrame.h"

#include "Engine/HVP/Protocol/HVP.h"

#include "RizuDuvadudova/Common/YWriteByteBuffer.h"
#include "RizuDuvadudova/YString.h"
#include "RizuDuvadudova/YStringShortcuts.h"
#include "Tests/Support/ExternalCommand.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Uses EXPECT because a gtest ASSERT cannot return from a function with a result; after a failed
// write the hex is still compared.
std::string HVPFrameTestHex(bool varint, uint32_t type, const HVPCoreRecord* record)
{
    YWriteByteBuffer out;
    EXPECT_EQ(HVPFrameWrite(&out, varint, type, record), 0);
    return halvane::test::hex(out.bytes(), out.length());
}

YResult HVPFrameTestCut(const std::vector<uint8_t>& bytes, bool varint, HVPFrame* frame)
{
    return HVPFrameCut(bytes.data(), bytes.size(), varint, frame);
}

} // namespace

TEST(HVPFrame, TheWireExamples)
{
    // Signed values are zigzag-coded before the 7-bit split: 300 becomes 600, written d8 04, and
    // -1 becomes 1.
    struct {
        int64_t value;
        const char* hex;
    } varints[] = {{0, "00"}, {1, "02"}, {2, "04"}, {14, "1c"}, {50, "64"}, {64, "8001"}, {101, "ca01"}, {300, "d804"}, {-1, "01"}};
    for (const auto& v : varints) {
        YWriteByteBuffer out;
        out.writeVarInt(v.value);
        EXPECT_EQ(halvane::test::hex(out.bytes(), out.length()), v.hex) << v.value;
    }
    HVPC_ClientHello hello;
    hello.version = {1, 4, 0};
    EXPECT_EQ(HVPFrameTestHex(false, kHVPCClientHello, &hello), "00000f00" + halvane::test::hex("HVP001.004.000", 14) + "00");
    EXPECT_EQ(HVPFrameTestHex(true, kHVPCStartTransport, nullptr), "0214");
    // Code 5 gives 0a and "x" gives 02 78, a body of three bytes; with the two type bytes ca 01
    // the length is 5, hence the leading 0a.
    HVPC_ServerError error;
    error.code = 5;
    error.text = YStr("x");
    EXPECT_EQ(HVPFrameTestHex(true, kHVPCServerError, &error), "0aca010a0278");
}

TEST(HVPFrame, CutsWholeFramesAndWaitsForTheRest)
{
    // The last 0x02 belongs to a following frame and must stay outside frameLength.
    const std::vector<uint8_t> error = {0x0A, 0xCA, 0x01, 0x0A, 0x02, 0x78, 0x02};
    HVPFrame frame;
    ASSERT_EQ(HVPFrameTestCut(error, true, &frame), 0);
    EXPECT_EQ(frame.type, 101u);
    EXPECT_EQ(frame.bodyLength, 3u);
    // The body points into the caller's bytes, so those must outlive the frame.
    EXPECT_EQ(frame.body, error.data() + 3);
    EXPECT_EQ(frame.frameLength, 6u);
    // Cut 2 ends inside the type varint and is still -6, because the length promises more bytes.
    for (size_t cut = 0; cut < 6; ++cut)
        EXPECT_EQ(HVPFrameTestCut(std::vector<uint8_t>(error.begin(), error.begin() + cut), true, &frame), -6) << cut;

    // Type 16, then length 2, which here counts the body alone.
    const std::vector<uint8_t> legacy = {0x10, 0x00, 0x02, 0x00, 0xAB, 0xCD};
    ASSERT_EQ(HVPFrameTestCut(legacy, false, &frame), 0);
    EXPECT_EQ(frame.type, 16u);
    EXPECT_EQ(frame.bodyLength, 2u);
    EXPECT_EQ(frame.frameLength, 6u);
    EXPECT_EQ(HVPFrameTestCut({0x10, 0x00, 0x02, 0x00, 0xAB}, false, &frame), -6);
    EXPECT_EQ(HVPFrameTestCut({0x10, 0x00, 0x02}, false, &frame), -6);
}

// The length varint may take all ten bytes when the tenth ends it; an unfinished one, a negative
// length or one over the cap is refused before anything is sized after it.
TEST(HVPFrame, LengthVarIntBounds)
{
    HVPFrame frame;
    std::vector<uint8_t> padded = {0x82, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x00, 0x14};
    ASSERT_EQ(HVPFrameTestCut(padded, true, &frame), 0);
    EXPECT_EQ(frame.type, 10u);
    EXPECT_EQ(frame.bodyLength, 0u);
    EXPECT_EQ(frame.frameLength, 11u);

    // Nine open bytes may still be ended by a tenth; ten may not, whatever follows.
    std::vector<uint8_t> open(10, 0x80);
    EXPECT_EQ(HVPFrameTestCut(open, true, &frame), -1);
    open.push_back(0);
    EXPECT_EQ(HVPFrameTestCut(open, true, &frame), -1);
    EXPECT_EQ(HVPFrameTestCut(std::vector<uint8_t>(9, 0x80), true, &frame), -6);

    EXPECT_EQ(HVPFrameTestCut({0x01, 0x00}, true, &frame), -4);                  // -1
    EXPECT_EQ(HVPFrameTestCut({0x82, 0x80, 0x80, 0x10}, true, &frame), -4);      // 16 MiB + 1
    // Length 2 is fully present, so waiting cannot finish the type.
    EXPECT_EQ(HVPFrameTestCut({0x04, 0x80, 0x80}, true, &frame), -10);           // type past the frame
}

TEST(HVPFrame, ALegacyBodyOverItsLimitIsRefusedNotCut)
{
    HVPC_AuthTypes large;
    large.bytes.assign(65535, 1); // with its count varint the body is 65,538 bytes
    YWriteByteBuffer out;
    EXPECT_EQ(HVPFrameWrite(&out, false, kHVPCAuthTypes, &large), -4);
    EXPECT_EQ(out.length(), 0u);
    EXPECT_EQ(HVPFrameWrite(&out, true, kHVPCAuthTypes, &large), 0);
    // Length varint, type, count varint and data; 65,539 zigzags to 131,078, which needs three
    // bytes.
    EXPECT_EQ(out.length(), 3u + 1 + 3 + 65535);
}
