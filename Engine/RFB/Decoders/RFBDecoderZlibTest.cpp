#include "Engine/RFB/Decoders/RFBDecoderZlib.h"

#include "Engine/RFB/Decoders/CompressedDecoderTestSupport.h"

#include <gtest/gtest.h>

namespace {

using halvane::test::Bytes;
using halvane::test::CountingLayer;
using halvane::test::DecoderFixture;
using halvane::test::decodeWith;
using halvane::test::pythonStream;

TEST(RFBDecoderZlib, ThirtyTwoBitRowsContinueOneStream)
{
    HALVANE_REQUIRE_TOOL("python3");
    // Two rectangles on one stream: the second has no stream header of its own.
    Bytes stream = pythonStream(R"(
zlen("s", bytes(range(0, 24)))
zlen("s", bytes(range(100, 116)))
)");
    DecoderFixture f(6, kYBitmapFormatRGBA32, 8, 8, stream);
    ASSERT_EQ(f.decode(32, {1, 1, 3, 2}), kYResultOK);
    EXPECT_EQ(f.pixel(1, 1), 0x03020100u);
    EXPECT_EQ(f.pixel(3, 2), 0x17161514u);
    EXPECT_EQ(f.pixel(4, 1), 0xEEEEEEEEu);
    ASSERT_EQ(f.decode(32, {0, 5, 2, 2}), kYResultOK);
    EXPECT_EQ(f.pixel(0, 5), 0x67666564u);
    EXPECT_EQ(f.pixel(1, 6), 0x73727170u);
    EXPECT_EQ(f.remaining(), 0u);
}

TEST(RFBDecoderZlib, WholeWidthRowsInflateTogether)
{
    HALVANE_REQUIRE_TOOL("python3");
    // Full-width rectangles (rows back to back in the bitmap): the whole picture, then one whose
    // data stops inside its second row, which keeps what came.
    Bytes stream = pythonStream(R"(
zlen("s", bytes(range(0, 96)))
zlen("s", bytes([7]) * 40)
)");
    DecoderFixture f(6, kYBitmapFormatRGBA32, 8, 6, stream);
    ASSERT_EQ(f.framebuffer->rowBytes(), 32);
    ASSERT_EQ(f.decode(32, {0, 0, 8, 3}), kYResultOK);
    EXPECT_EQ(f.pixel(0, 0), 0x03020100u);
    EXPECT_EQ(f.pixel(7, 2), 0x5F5E5D5Cu);
    ASSERT_EQ(f.decode(32, {0, 3, 8, 3}), kYResultOK);
    EXPECT_EQ(f.pixel(7, 3), 0x07070707u);
    EXPECT_EQ(f.pixel(1, 4), 0x07070707u);
    EXPECT_EQ(f.pixel(2, 4), 0xEEEEEEEEu);
    EXPECT_EQ(f.remaining(), 0u);
}

TEST(RFBDecoderZlib, InputAfterTheLastRowIsDropped)
{
    HALVANE_REQUIRE_TOOL("python3");
    // Each first rectangle carries more than its rows; the next one must start clean.
    struct Case {
        uint8_t bits;
        YBitmapPixelFormat format;
        uint32_t expected;
    };
    const Case cases[] = {{16, kYBitmapFormatRGB565, 0x0B0A},
                          {8, kYBitmapFormatRGB565, YPixelBGR233To565(10)},
                          {16, kYBitmapFormatRGBA32, YPixel565To32(0x0B0A)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bits);
        Bytes stream = pythonStream(R"(
zlen("s", bytes(range(1, 40)))
zlen("s", bytes([10, 11, 12, 13]))
)");
        DecoderFixture f(6, c.format, 8, 8, stream);
        ASSERT_EQ(f.decode(c.bits, {0, 0, 2, 2}), kYResultOK);
        ASSERT_EQ(f.decode(c.bits, {4, 4, 2, 1}), kYResultOK);
        EXPECT_EQ(f.pixel(4, 4), c.expected);
        EXPECT_EQ(f.remaining(), 0u);
    }
}

TEST(RFBDecoderZlib, EncodingsRunIndependentStreams)
{
    HALVANE_REQUIRE_TOOL("python3");
    // 6, 1000, 1001 and 1002 interleaved, each on a stream of its own.
    Bytes stream = pythonStream(R"(
zlen("six", bytes([1, 2, 3, 4]))
zlen("mono", bytes([0x80]))
zlen("grey", bytes([0xF0]))
zlen("c15", bytes([0x7C, 0x00]))
zlen("six", bytes([5, 6, 7, 8]))
zlen("mono", bytes([0x00]))
)");
    DecoderFixture f(6, kYBitmapFormatRGBA32, 8, 8, stream);
    YSmartPtr<RFBDecoder> mono = halvane::test::decoderBeside(f, 1000);
    YSmartPtr<RFBDecoder> grey = halvane::test::decoderBeside(f, 1001);
    YSmartPtr<RFBDecoder> colour = halvane::test::decoderBeside(f, 1002);
    ASSERT_EQ(f.decode(32, {0, 0, 1, 1}), kYResultOK);
    ASSERT_EQ(decodeWith(mono.get(), 32, {1, 0, 1, 1}), kYResultOK);
    ASSERT_EQ(decodeWith(grey.get(), 32, {2, 0, 1, 1}), kYResultOK);
    ASSERT_EQ(decodeWith(colour.get(), 32, {3, 0, 1, 1}), kYResultOK);
    ASSERT_EQ(f.decode(32, {0, 1, 1, 1}), kYResultOK);
    ASSERT_EQ(decodeWith(mono.get(), 32, {1, 1, 1, 1}), kYResultOK);
    EXPECT_EQ(f.pixel(0, 0), 0x04030201u);
    EXPECT_EQ(f.pixel(1, 0), 0xFFFFFFFFu);
    EXPECT_EQ(f.pixel(2, 0), 0xFFF0F0F0u);
    EXPECT_EQ(f.pixel(3, 0), 0xFF0000F8u); // big-endian 0x7C00: full red
    EXPECT_EQ(f.pixel(0, 1), 0x08070605u);
    EXPECT_EQ(f.pixel(1, 1), 0xFF000000u);
}

TEST(RFBDecoderZlib, MonoAndGreyOfWidthOneUseOneByteARow)
{
    HALVANE_REQUIRE_TOOL("python3");
    Bytes stream = pythonStream(R"(
zlen("mono", bytes([0x80, 0x7F, 0x80]))
)");
    DecoderFixture f(1000, kYBitmapFormatRGBA32, 4, 4, stream);
    ASSERT_EQ(f.decode(32, {0, 0, 1, 3}), kYResultOK);
    EXPECT_EQ(f.pixel(0, 0), 0xFFFFFFFFu);
    EXPECT_EQ(f.pixel(0, 1), 0xFF000000u);
    EXPECT_EQ(f.pixel(0, 2), 0xFFFFFFFFu);
    EXPECT_EQ(f.remaining(), 0u);

    Bytes greyStream = pythonStream(R"(
zlen("grey", bytes([0x1F, 0x80]))
)");
    DecoderFixture g(1001, kYBitmapFormatRGBA32, 4, 4, greyStream);
    ASSERT_EQ(g.decode(32, {0, 0, 1, 2}), kYResultOK);
    EXPECT_EQ(g.pixel(0, 0), 0xFF101010u);
    EXPECT_EQ(g.pixel(0, 1), 0xFF808080u);
    EXPECT_EQ(g.remaining(), 0u);
}

TEST(RFBDecoderZlib, Color15FollowsTheFormulaOn565AndWidensOn32Bit)
{
    HALVANE_REQUIRE_TOOL("python3");
    // Big-endian 0-R5-G5-B5 values; the formula is computed here from the value read little-endian.
    const uint16_t values[] = {0x7C00, 0x03E0, 0x001F, 0x5295, 0x0001};
    std::string list;
    for (uint16_t v : values)
        list += std::to_string(v) + ",";
    Bytes stream = pythonStream("zlen(\"c\", b\"\".join(struct.pack(\">H\", v) for v in [" + list + "]))");
    DecoderFixture f(1002, kYBitmapFormatRGB565, 8, 2, stream);
    ASSERT_EQ(f.decode(16, {0, 0, 5, 1}), kYResultOK);
    for (int i = 0; i < 5; ++i) {
        const uint16_t le = static_cast<uint16_t>((values[i] >> 8) | (values[i] << 8));
        const uint16_t expected =
            static_cast<uint16_t>(((le << 9) & 0xFE00) | ((le >> 13) << 6) | ((le >> 8) & 0x1F));
        EXPECT_EQ(f.pixel(i, 0), expected) << i;
    }
    DecoderFixture wide(1002, kYBitmapFormatBGRA32, 8, 2, stream);
    ASSERT_EQ(wide.decode(32, {0, 0, 5, 1}), kYResultOK);
    for (int i = 0; i < 5; ++i) {
        const uint32_t r = (values[i] >> 10) & 31, g = (values[i] >> 5) & 31, b = values[i] & 31;
        EXPECT_EQ(wide.pixel(i, 0), (b << 3) | (g << 3) << 8 | (r << 3) << 16 | 0xFF000000u) << i;
    }
    EXPECT_EQ(wide.pixel(5, 0), 0xEEEEEEEEu);
}

// SolMonoZip: x is the part count, y + width * 65536 the uncompressed size. One rectangle of
// every kind, with a multi-row mask read as one run of bits.
TEST(RFBDecoderZlib, SolMonoZipDrawsEachKind)
{
    HALVANE_REQUIRE_TOOL("python3");
    Bytes stream = pythonStream(R"(
p = bytearray()
def part(x, y, w, h, kind): p.extend(struct.pack(">HHHHI", x, y, w, h, kind))
part(0, 0, 2, 1, 0); p.extend(struct.pack("<II", 0x11, 0x22))
part(2, 0, 2, 2, 0xFFFF0005); p.extend(struct.pack("<I", 0x33))
part(0, 2, 3, 3, 0xFFFF0002); p.extend(struct.pack("<H", 0b101010001) + bytes(14))
p.extend(struct.pack("<IIII", 0x41, 0x42, 0x43, 0x44))
part(4, 0, 3, 2, 0xFFFF0003); p.extend(bytes([0b100001]) + bytes(7)); p.extend(struct.pack("<II", 0x50, 0x51))
part(0, 0, 9, 9, 0x12345678)
d = zlib.compress(bytes(p))
u32(len(d)); raw(d)
)");
    // Parts of 12 + 8, 12 + 4, 12 + 16 + 16 and 12 + 8 + 8 bytes, then the unknown one's header.
    const int64_t size = 20 + 16 + 44 + 28 + 12;
    DecoderFixture f(-65528, kYBitmapFormatRGBA32, 8, 8, stream);
    ASSERT_EQ(f.decode(32, {5, size, 0, 1}), kYResultOK);
    EXPECT_EQ(f.pixel(0, 0), 0x11u);
    EXPECT_EQ(f.pixel(1, 0), 0x22u);
    EXPECT_EQ(f.pixel(3, 1), 0x33u);
    // Mask bits 0, 4, 6, 8 of the 3 x 3 part take the four colours in order.
    EXPECT_EQ(f.pixel(0, 2), 0x41u);
    EXPECT_EQ(f.pixel(1, 2), 0xEEEEEEEEu);
    EXPECT_EQ(f.pixel(1, 3), 0x42u);
    EXPECT_EQ(f.pixel(0, 4), 0x43u);
    EXPECT_EQ(f.pixel(2, 4), 0x44u);
    // Two colours: bits 0 and 5 set.
    EXPECT_EQ(f.pixel(4, 0), 0x51u);
    EXPECT_EQ(f.pixel(5, 0), 0x50u);
    EXPECT_EQ(f.pixel(6, 1), 0x51u);
    EXPECT_EQ(f.pixel(4, 1), 0x50u);
    EXPECT_EQ(f.pixel(7, 7), 0xEEEEEEEEu);
    EXPECT_EQ(f.remaining(), 0u);
}

TEST(RFBDecoderZlib, SolMonoZipEdgesDrawNothing)
{
    HALVANE_REQUIRE_TOOL("python3");
    Bytes stream = pythonStream(R"(
p = struct.pack(">HHHHI", 0, 0, 1, 1, 0xFFFF0005) + struct.pack("<I", 0x77)
for i in range(2):
    d = zlib.compress(p); u32(len(d)); raw(d)
)");
    DecoderFixture f(-65528, kYBitmapFormatRGBA32, 4, 4, stream);
    // No parts: the data is read and nothing drawn.
    ASSERT_EQ(f.decode(32, {0, 16, 0, 0}), kYResultOK);
    EXPECT_EQ(f.pixel(0, 0), 0xEEEEEEEEu);
    // Output larger than announced: dropped with success.
    ASSERT_EQ(f.decode(32, {1, 8, 0, 0}), kYResultOK);
    EXPECT_EQ(f.pixel(0, 0), 0xEEEEEEEEu);
    EXPECT_EQ(f.remaining(), 0u);
}

TEST(RFBDecoderZlib, SolMonoZipRefusesMasksAndColoursPastTheData)
{
    HALVANE_REQUIRE_TOOL("python3");
    // A list part whose mask has more set bits than colours follow, a two-colour part without its
    // second colour, a raw part that runs short, and a header cut short.
    const char* bodies[] = {
        ("struct.pack(\">HHHHI\", 0, 0, 4, 1, 0xFFFF0002) + bytes([15]) + bytes(7) + "
         "struct.pack(\"<III\", 1, 2, 3)"),
        "struct.pack(\">HHHHI\", 0, 0, 4, 1, 0xFFFF0003) + bytes(8) + struct.pack(\"<I\", 1)",
        "struct.pack(\">HHHHI\", 0, 0, 4, 1, 0xFFFF0002) + bytes(4)",
        "struct.pack(\">HHHHI\", 0, 0, 2, 2, 0) + bytes(12)",
        "struct.pack(\">HHHH\", 0, 0, 2, 2)",
    };
    for (const char* body : bodies) {
        SCOPED_TRACE(body);
        Bytes stream =
            pythonStream(std::string("p = ") + body + "\nd = zlib.compress(p); u32(len(d)); raw(d)");
        DecoderFixture f(-65528, kYBitmapFormatRGBA32, 4, 4, stream);
        EXPECT_EQ(f.decode(32, {1, 256, 0, 0}), kYResultFBInvalidMessageFormat);
        EXPECT_EQ(f.pixel(0, 0), 0xEEEEEEEEu);
    }
}

TEST(RFBDecoderZlib, DirectRowsHoldTheLayerLockAndReleaseIt)
{
    HALVANE_REQUIRE_TOOL("python3");
    Bytes stream = pythonStream(R"(
zlen("s", bytes(range(0, 16)))
d = z("s", bytes(range(0, 64)))[:20]
u32(len(d)); raw(d)
)");
    DecoderFixture f(6, kYBitmapFormatRGBA32, 8, 8, stream);
    auto counting = YMake<CountingLayer>(f.framebuffer.get());
    ASSERT_EQ(f.decoder->setup(f.source.get(), counting.get()), kYResultOK);
    ASSERT_EQ(f.decode(32, {0, 0, 2, 2}), kYResultOK);
    EXPECT_EQ(counting->locks, 1);
    EXPECT_EQ(counting->depth, 0);
    // Cut short inside the stream: the rows that came stay and the lock is released.
    EXPECT_EQ(f.decode(32, {0, 0, 4, 4}), kYResultOK);
    EXPECT_EQ(counting->locks, 2);
    EXPECT_EQ(counting->depth, 0);
    EXPECT_EQ(f.pixel(0, 0), 0x03020100u);
}

TEST(RFBDecoderZlib, BadInputFailsCleanly)
{
    HALVANE_REQUIRE_TOOL("python3");
    struct Case {
        int32_t encoding;
        const char* script;
        YIntRect rect;
        YResult expected;
    };
    const Case cases[] = {
        // Not zlib at all, on each mode.
        {6, "u32(6); raw(b\"garbage\"[:6])", {0, 0, 2, 2}, kYResultZLibError},
        {1000, "u32(6); raw(b\"garbage\"[:6])", {0, 0, 8, 2}, kYResultZLibError},
        {1001, "u32(6); raw(b\"garbage\"[:6])", {0, 0, 2, 2}, kYResultZLibError},
        {1002, "u32(6); raw(b\"garbage\"[:6])", {0, 0, 2, 2}, kYResultZLibError},
        {-65528, "u32(6); raw(b\"garbage\"[:6])", {1, 64, 0, 0}, kYResultZLibError},
        // Too little data for the picture.
        {1000, "zlen(\"s\", bytes(1))", {0, 0, 8, 2}, kYResultZLibBufError},
        {1002, "zlen(\"s\", bytes(2))", {0, 0, 2, 2}, kYResultZLibBufError},
        {6, "zlen(\"s\", bytes(2))", {0, 0, 2, 2}, kYResultOK},
        // The compressed bytes themselves end early (the network source's code).
        {6, "u32(100); raw(bytes(10))", {0, 0, 2, 2}, kYResultEOF},
        // Direct rows outside the bitmap are refused before anything is read.
        {6, "zlen(\"s\", bytes(16))", {7, 7, 2, 2}, kYResultFBInvalidMessageFormat},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.encoding) + " " + c.script);
        DecoderFixture f(c.encoding, kYBitmapFormatRGB565, 8, 8, pythonStream(c.script));
        EXPECT_EQ(f.decode(16, c.rect), c.expected);
    }
}

} // namespace
