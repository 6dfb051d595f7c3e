#include "Engine/RFB/Decoders/RFBDecoderZlibHex.h"

#include "Engine/RFB/Decoders/CompressedDecoderTestSupport.h"

#include <gtest/gtest.h>

namespace {

using halvane::test::Bytes;
using halvane::test::DecoderFixture;
using halvane::test::pythonStream;

// The prelude's helpers plus tile(s, name, data): subencoding, u16 length, data deflated on the
// named stream.
const std::string kTiles = R"(
def tile(s, name, data):
    d = z(name, data)
    u8(s); u16(len(d)); raw(d)
def px(v): return struct.pack("<I", v)
)";

TEST(RFBDecoderZlibHex, PlainRawAndCompressedTilesShareTheirColours)
{
    HALVANE_REQUIRE_TOOL("python3");
    // 48 x 16: a plain tile setting the background, a compressed Hextile tile that sets only the
    // foreground and one sub-rectangle (its background is the plain tile's), a ZlibRaw tile.
    // Then a tile with bits 5 and 6 both set, which is ZlibRaw, on the same raw stream.
    Bytes stream = pythonStream(kTiles + R"(
u8(2); raw(px(0x0A0B0C0D))
tile(0x40 | 4 | 8, "hex", px(0x01020304) + bytes([1, 0x11, 0x00]))
tile(0x20, "raw", b"".join(px(0x100 + i) for i in range(256)))
tile(0x60, "raw", b"".join(px(0x200 + i) for i in range(4)))
)");
    DecoderFixture f(8, kYBitmapFormatRGBA32, 64, 32, stream);
    ASSERT_EQ(f.decode(32, {0, 0, 48, 16}), kYResultOK);
    EXPECT_EQ(f.pixel(0, 0), 0x0A0B0C0Du);
    EXPECT_EQ(f.pixel(15, 15), 0x0A0B0C0Du);
    EXPECT_EQ(f.pixel(16, 0), 0x0A0B0C0Du);
    EXPECT_EQ(f.pixel(17, 1), 0x01020304u);
    EXPECT_EQ(f.pixel(18, 1), 0x0A0B0C0Du);
    EXPECT_EQ(f.pixel(32, 0), 0x100u);
    EXPECT_EQ(f.pixel(47, 15), 0x1FFu);
    ASSERT_EQ(f.decode(32, {0, 20, 2, 2}), kYResultOK);
    EXPECT_EQ(f.pixel(0, 20), 0x200u);
    EXPECT_EQ(f.pixel(1, 21), 0x203u);
    auto* hex = YCastPtr<RFBDecoderZlibHex>(f.decoder.get());
    EXPECT_EQ(hex->background(), 0x0A0B0C0Du);
    EXPECT_EQ(hex->foreground(), 0x01020304u);
    EXPECT_EQ(f.remaining(), 0u);
}

TEST(RFBDecoderZlibHex, SixteenBitTilesOnTheirStreams)
{
    HALVANE_REQUIRE_TOOL("python3");
    Bytes stream = pythonStream(kTiles + R"(
tile(0x40 | 2 | 8 | 16, "hex", struct.pack("<H", 0x1234) + bytes([1]) + struct.pack("<H", 0xBEEF) + bytes([0x00, 0x00]))
tile(0x40 | 8, "hex", bytes([1, 0x11, 0x00]))
)");
    DecoderFixture f(8, kYBitmapFormatRGB565, 32, 16, stream);
    ASSERT_EQ(f.decode(16, {0, 0, 4, 4}), kYResultOK);
    ASSERT_EQ(f.decode(16, {8, 8, 4, 4}), kYResultOK);
    EXPECT_EQ(f.pixel(0, 0), 0xBEEFu);
    EXPECT_EQ(f.pixel(1, 1), 0x1234u);
    EXPECT_EQ(f.pixel(8, 8), 0x1234u);
    EXPECT_EQ(f.pixel(9, 9), 0xBEEFu); // the coloured sub-rectangle became the foreground
    EXPECT_EQ(f.remaining(), 0u);
}

TEST(RFBDecoderZlibHex, BadTilesFail)
{
    HALVANE_REQUIRE_TOOL("python3");
    struct Case {
        const char* script;
        YResult expected;
    };
    const Case cases[] = {
        // Raw pixels inflating to less than the 2 x 2 tile needs.
        {"tile(0x20, \"raw\", bytes(10))", kYResultFBInvalidMessageFormat},
        // A compressed body shorter than its flags say: three sub-rectangles announced, one there.
        {"tile(0x40 | 8, \"hex\", bytes([3, 0, 0]))", kYResultFBInvalidMessageFormat},
        {"tile(0x40 | 2, \"hex\", bytes(2))", kYResultFBInvalidMessageFormat},
        // Not zlib data.
        {"u8(0x20); u16(4); raw(b\"junk\")", kYResultZLibError},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        DecoderFixture f(8, kYBitmapFormatRGBA32, 8, 8, pythonStream(kTiles + c.script));
        EXPECT_EQ(f.decode(32, {0, 0, 2, 2}), c.expected);
    }
}

} // namespace
