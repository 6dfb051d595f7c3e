#include "Engine/RFB/Decoders/RFBDecoderAppleCursor.h"

#include "Engine/RFB/Decoders/CursorDecoderTestSupport.h"
#include "RizuDuvadudova/YLog.h"
#include "Tests/Support/ExternalCommand.h"
#include "Tests/Support/ExternalTool.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>
#include <zlib.h>

namespace {

using Fixture = halvane::test::CursorFixture<RFBDecoderAppleCursor>;
using Bytes = std::vector<uint8_t>;
using halvane::test::LogCapture;

constexpr const char* kTag = "RFBDecoderAppleCursor";

Bytes operator+(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

Bytes u32(uint32_t value)
{
    return {static_cast<uint8_t>(value >> 24), static_cast<uint8_t>(value >> 16),
            static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)};
}

// The id, the compressed length and the zlib data of the raw bytes, as a server sends them.
Bytes serverCursor(uint32_t id, const Bytes& raw)
{
    uLongf length = compressBound(static_cast<uLong>(raw.size()));
    Bytes packed(length);
    EXPECT_EQ(compress(packed.data(), &length, raw.data(), static_cast<uLong>(raw.size())), Z_OK);
    packed.resize(length);
    return u32(id) + u32(static_cast<uint32_t>(packed.size())) + packed;
}

RFBDecoderAppleCursor* apple(const Fixture& f)
{
    return f.decoder.get();
}

TEST(RFBDecoderAppleCursor, BuiltInCursorsHaveTheirSizesAndHotspots)
{
    struct Row {
        uint32_t id;
        YIntSize size;
        YIntPoint hotspot;
    };
    const Row rows[] = {{0, {24, 24}, {4, 4}}, {1, {16, 16}, {4, 5}}, {2, {16, 16}, {4, 5}},
                        {3, {16, 16}, {1, 1}}, {4, {16, 16}, {1, 1}}, {5, {16, 16}, {1, 1}}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.id);
        // The rectangle does not matter for built-in cursors.
        Fixture f(kYBitmapFormatRGBA32, u32(row.id) + Bytes{0x99});
        ASSERT_EQ(f.decode(32, {9, 9, 3, 3}), kYResultOK);
        EXPECT_EQ(f.cursorSize(), row.size);
        EXPECT_EQ(f.decoder->hotspot(), row.hotspot);
        EXPECT_EQ(f.remaining(), 1u);
        // Every picture but the empty one puts an opaque pixel under its hotspot.
        uint32_t atHotspot = f.pixel(row.hotspot.x, row.hotspot.y);
        EXPECT_EQ(atHotspot >> 24, row.id == 2 ? 0u : 255u);

        YIntPoint hotspot;
        YSmartPtr<YBitmapGeneric> image = apple(f)->predefinedCursor(row.id, &hotspot);
        ASSERT_TRUE(image);
        EXPECT_EQ(image->pixelFormat(), kYBitmapFormatRGBA32);
        EXPECT_EQ(image->size(), row.size);
        EXPECT_EQ(hotspot, row.hotspot);
    }
    Fixture f(kYBitmapFormatRGBA32, {});
    YIntPoint hotspot{7, 7};
    EXPECT_FALSE(apple(f)->predefinedCursor(6, &hotspot));
    EXPECT_FALSE(apple(f)->predefinedCursor(-1, &hotspot));
    EXPECT_EQ(hotspot, (YIntPoint{7, 7}));
}

TEST(RFBDecoderAppleCursor, EmptyBuiltInCursorIsTransparentThroughout)
{
    Fixture f(kYBitmapFormatRGBA32, u32(2));
    ASSERT_EQ(f.decode(32, {0, 0, 0, 0}), kYResultOK);
    for (int64_t y = 0; y < 16; ++y)
        for (int64_t x = 0; x < 16; ++x)
            ASSERT_EQ(f.pixel(x, y), 0u) << x << "," << y;
}

TEST(RFBDecoderAppleCursor, UnknownBuiltInIdGivesTheArrow)
{
    LogCapture log;
    Fixture f(kYBitmapFormatRGBA32, u32(7));
    ASSERT_EQ(f.decode(32, {0, 0, 0, 0}), kYResultOK);
    EXPECT_EQ(f.cursorSize(), (YIntSize{24, 24}));
    EXPECT_EQ(f.decoder->hotspot(), (YIntPoint{4, 4}));
    EXPECT_TRUE(log.contains(kTag, kYLogLevelInfo, "unknown predefined cursor, using arrow cursor."));
    EXPECT_TRUE(log.contains(kTag, kYLogLevelDebug, "using predefined 0."));
}

TEST(RFBDecoderAppleCursor, ServerCursorIsCachedAndReusedWithoutData)
{
    HALVANE_REQUIRE_TOOL("python3");
    // The rectangle as the layout gives it, built by Python's own zlib: id 1001, 2 x 2 pixels of
    // 32 bits, then four alpha bytes.
    const char* script =
        "import sys, zlib, struct\n"
        "raw = struct.pack(\"<4I\", 0x112233, 0x445566, 0x778899, 0xAABBCC) + bytes([255, 128, 0, 1])\n"
        "data = zlib.compress(raw)\n"
        "sys.stdout.write((struct.pack(\">II\", 1001, len(data)) + data).hex())\n";
    Bytes first = halvane::test::fromHex(halvane::test::trimmed(halvane::test::runPython(script, {})));
    ASSERT_FALSE(first.empty());
    // Then the same id with an all-zero rectangle and nothing after it but a marker.
    Fixture f(kYBitmapFormatRGBA32, first + u32(1001) + Bytes{0x99});
    LogCapture log;
    ASSERT_EQ(f.decode(32, {3, 1, 2, 2}), kYResultOK);
    EXPECT_TRUE(log.contains(kTag, kYLogLevelDebug, "caching cursor data with id 1001."));
    EXPECT_EQ(f.decoder->hotspot(), (YIntPoint{3, 1}));
    const uint32_t expected[] = {0xFF112233u, 0x80445566u, 0x00778899u, 0x01AABBCCu};
    EXPECT_EQ(f.pixel(0, 0), expected[0]);
    EXPECT_EQ(f.pixel(1, 0), expected[1]);
    EXPECT_EQ(f.pixel(0, 1), expected[2]);
    EXPECT_EQ(f.pixel(1, 1), expected[3]);

    // Something else in between, so the reuse has to redraw.
    ASSERT_EQ(apple(f)->cursorCache()->count(), 1u);
    EXPECT_EQ(f.decode(32, {0, 0, 0, 0}), kYResultOK);
    EXPECT_TRUE(log.contains(kTag, kYLogLevelDebug, "using cached cursor data."));
    EXPECT_EQ(f.cursorSize(), (YIntSize{2, 2}));
    EXPECT_EQ(f.decoder->hotspot(), (YIntPoint{3, 1}));
    EXPECT_EQ(f.pixel(1, 1), expected[3]);
    EXPECT_EQ(f.remaining(), 1u); // nothing read after the id
}

TEST(RFBDecoderAppleCursor, SendingAnIdAgainWithDataReplacesTheCacheEntry)
{
    Bytes one = Bytes{1, 2, 3, 4} + Bytes{0xFF};
    Bytes two = Bytes{5, 6, 7, 8} + Bytes{0x10};
    Fixture f(kYBitmapFormatRGBA32, serverCursor(1500, one) + serverCursor(1500, two) + u32(1500));
    ASSERT_EQ(f.decode(32, {1, 1, 1, 1}), kYResultOK);
    ASSERT_EQ(f.decode(32, {2, 2, 1, 1}), kYResultOK);
    ASSERT_EQ(f.decode(32, {0, 0, 0, 0}), kYResultOK);
    EXPECT_EQ(apple(f)->cursorCache()->count(), 1u);
    EXPECT_EQ(f.pixel(0, 0), 0x10070605u);
    EXPECT_EQ(f.decoder->hotspot(), (YIntPoint{2, 2}));
}

TEST(RFBDecoderAppleCursor, ShortDataLeavesTheRestTransparent)
{
    // 2 x 2 whose data holds only the first two pixels: no alpha arrives, the rest stays zero.
    Bytes partial = Bytes{0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88};
    Fixture f(kYBitmapFormatRGBA32, serverCursor(1002, partial));
    ASSERT_EQ(f.decode(32, {0, 0, 2, 2}), kYResultOK);
    EXPECT_EQ(f.pixel(0, 0), 0x00332211u);
    EXPECT_EQ(f.pixel(1, 0), 0x00776655u);
    EXPECT_EQ(f.pixel(0, 1), 0u);
    EXPECT_EQ(f.pixel(1, 1), 0u);
}

TEST(RFBDecoderAppleCursor, CursorsWithoutUsableDataFallBackToTheArrow)
{
    LogCapture log;
    // An uncached id with an all-zero rectangle: its data is read and dropped.
    Fixture uncached(kYBitmapFormatRGBA32, u32(1003) + u32(3) + Bytes{1, 2, 3, 0x99});
    ASSERT_EQ(uncached.decode(32, {0, 0, 0, 0}), kYResultOK);
    EXPECT_EQ(uncached.cursorSize(), (YIntSize{24, 24}));
    EXPECT_EQ(uncached.remaining(), 1u);
    EXPECT_TRUE(log.contains(kTag, kYLogLevelInfo, "uncached cursor with id 1003"));
    EXPECT_EQ(apple(uncached)->cursorCache()->count(), 0u);

    // A server cursor with no data.
    Fixture empty(kYBitmapFormatRGBA32, u32(1004) + u32(0) + Bytes{0x99});
    ASSERT_EQ(empty.decode(32, {5, 5, 4, 4}), kYResultOK);
    EXPECT_EQ(empty.cursorSize(), (YIntSize{24, 24}));
    EXPECT_EQ(empty.decoder->hotspot(), (YIntPoint{4, 4}));
    EXPECT_EQ(empty.remaining(), 1u);
    EXPECT_EQ(apple(empty)->cursorCache()->count(), 0u);
}

TEST(RFBDecoderAppleCursor, BadDataFailsWithTheStreamStillAligned)
{
    halvane::test::ConsoleCapture console;
    // Not zlib data: -1 with the inflate error printed, every byte of it read, nothing cached.
    Fixture corrupt(kYBitmapFormatRGBA32, u32(1005) + u32(4) + Bytes{0xDE, 0xAD, 0xBE, 0xEF, 0x99});
    EXPECT_EQ(corrupt.decode(32, {0, 0, 2, 2}), kYResultFail);
    EXPECT_EQ(corrupt.remaining(), 1u);
    EXPECT_EQ(apple(corrupt)->cursorCache()->count(), 0u);
    EXPECT_NE(console.text().find("inflate error: -3."), std::string::npos) << console.text();

    // 65535 x 65535: refused after its data is skipped; the old cursor stays.
    Fixture huge(kYBitmapFormatRGBA32, u32(1) + u32(1006) + u32(3) + Bytes{1, 2, 3, 0x99});
    ASSERT_EQ(huge.decode(32, {0, 0, 0, 0}), kYResultOK);
    EXPECT_EQ(huge.decode(32, {0, 0, 65535, 65535}), kYResultFBInvalidMessageFormat);
    EXPECT_EQ(huge.cursorSize(), (YIntSize{16, 16}));
    EXPECT_EQ(huge.remaining(), 1u);

    // The stream ending inside the id, the length or the data.
    for (const Bytes& cut : {Bytes{0, 0}, u32(1007) + Bytes{0}, u32(1007) + u32(10) + Bytes{0x78}}) {
        Fixture f(kYBitmapFormatRGBA32, cut);
        EXPECT_EQ(f.decode(32, {0, 0, 1, 1}), kYResultEOF);
    }
}

} // namespace
