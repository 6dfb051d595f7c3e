// Secondary orders framed by their length and alternate secondary orders, from bytes laid out as
// MS-RDPEGDI describes them.

#include "RDP/update/RdpOrderReaders.h"
#include "RDP/update/RdpUpdateTestSupport.h"
#include "RizuDuvadudova/YLog.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

namespace {

using halvane::test::LogCapture;
using halvane::test::rdp::addU16;
using halvane::test::rdp::addU32;
using halvane::test::rdp::UpdateBytes;
using halvane::test::rdp::operator+;

// A secondary order: control 0x03, orderLength = body + 6 - 13 (its total counts 13 from control).
UpdateBytes secondaryOrder(uint8_t type, uint16_t extraFlags, const UpdateBytes& body)
{
    UpdateBytes b = {0x03};
    addU16(b, uint32_t(body.size() + 6 - 13) & 0xFFFF);
    addU16(b, extraFlags);
    b.push_back(type);
    return b + body;
}

class RdpSecondaryOrdersTest : public halvane::test::rdp::RdpUpdateTest {
protected:
    bool dispatch(UpdateBytes bytes)
    {
        YSmartPtr<wStream> s = YMake<wStream>();
        s->initWithBuffer(bytes.data(), bytes.size(), false);
        const bool ok = update_dispatch_order(update, s.get());
        used = ws_position(s.get());
        return ok;
    }
    rdpSecondaryRecords& r() { return update->secondaryRecords; }
    size_t used = 0;
};

TEST_F(RdpSecondaryOrdersTest, OrderLengthFramesEveryOrder)
{
    // Type 6 is read by nobody: orderLength 20 resumes 33 bytes after the control byte.
    UpdateBytes unknown = {0x03, 20, 0, 0, 0, 6};
    unknown.resize(40, 0xEE);
    ASSERT_TRUE(dispatch(unknown));
    EXPECT_EQ(used, 33u);
    // A CacheBitmap whose orderLength is shorter than its content still resumes by orderLength.
    UpdateBytes bitmap = {1, 0, 1, 1, 8};
    addU16(bitmap, 1);
    addU16(bitmap, 4);
    bitmap.push_back(0x55);
    UpdateBytes order = secondaryOrder(0, 0, bitmap);
    order[1] -= 1;
    order.push_back(0);
    int fired = 0;
    update->secondary.onCacheBitmap.add([&](void*, rdpCacheBitmapOrder* o) { fired += o->bitmapDataStream[0] == 0x55; });
    ASSERT_TRUE(dispatch(order));
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(used, order.size() - 2);
    // A length pointing before the header or past the data fails.
    EXPECT_FALSE(dispatch({0x03, 0xF0, 0xFF, 0, 0, 6}));
    EXPECT_FALSE(dispatch({0x03, 0x00, 0x00, 0, 0, 6}));
}

TEST_F(RdpSecondaryOrdersTest, CacheBitmapV2FlagsAndVariableLengths)
{
    // Extra flags: cache 1, 16 bits (id 4 << 3), height = width (0x80), do not cache (0x800).
    const uint16_t flags = 0x0001 | 4 << 3 | 0x0080 | 0x0800;
    UpdateBytes body = {0x81, 0x02, 0x41, 0x02};
    body.resize(body.size() + 0x102, 0x11);
    body.insert(body.begin() + 4, 0x05); // cacheIndex 5, replaced by 0x7FFF
    ASSERT_TRUE(dispatch(secondaryOrder(4, flags, body)));
    const rdpCacheBitmapV2Order& o = r().cacheBitmapV2;
    EXPECT_EQ(o.cacheId, 1u);
    EXPECT_EQ(o.bitmapBpp, 16u);
    EXPECT_EQ(o.bitmapWidth, 0x102u);
    EXPECT_EQ(o.bitmapHeight, 0x102u);
    EXPECT_EQ(o.bitmapLength, 0x102u);
    EXPECT_EQ(o.cacheIndex, 0x7FFFu);
    struct Case {
        UpdateBytes bytes;
        uint32_t value;
    };
    for (const Case& c : {Case{{0x81, 0x02, 0x03}, 0x10203}, Case{{0x05}, 5}, Case{{0xC1, 0, 0, 2}, 0x1000002}}) {
        UpdateBytes b = UpdateBytes{3, 3} + c.bytes + UpdateBytes{0};
        YSmartPtr<wStream> s = YMake<wStream>();
        s->initWithBuffer(b.data(), b.size(), false);
        rdpCacheBitmapV2Order v2{};
        // Lengths past the data fail; the value is read first.
        update_decode_cache_bitmap_rev2(s.get(), &v2, false, 0);
        EXPECT_EQ(v2.bitmapLength, c.value);
    }
}

TEST_F(RdpSecondaryOrdersTest, AnUncompressedTileWhoseLengthOverflowsItsFormTakesTheRestOfTheOrder)
{
    // As xrdp sends a 64 x 64 tile at 32 bits uncompressed: cache 2, 32 bits (id 6 << 3), height =
    // width, the length 16384 written as 0x4000 in the two-byte form (reads as 0), cache index 5.
    const uint16_t flags = 0x0002 | 6 << 3 | 0x0080;
    struct Case {
        uint8_t width;
        UpdateBytes length;
        size_t pixelBytes, wanted;
    } cases[] = {
        {64, {0x40, 0x00}, 16384, 16384},   // overflowed: the rest of the order
        {3, {0x24}, 36, 36},                // 3 x 3 x 4, given right
        {3, {0x01}, 36, 36},                // too short: the whole tile is there
        {3, {0x01}, 40, 1},                 // too short and the rest is no tile: kept
        {16, {0x40, 0x00}, 0x400, 0x400},   // 16 x 16 x 4 exactly
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.width) << " wide, " << c.pixelBytes << " bytes");
        UpdateBytes body = UpdateBytes{c.width} + c.length + UpdateBytes{0x05};
        body.resize(body.size() + c.pixelBytes, 0x5A);
        // A second order after it is read from its own start.
        UpdateBytes bytes = secondaryOrder(4, flags, body) + secondaryOrder(4, flags, UpdateBytes{1, 4, 6, 1, 2, 3, 4});
        YSmartPtr<wStream> s = YMake<wStream>();
        s->initWithBuffer(bytes.data(), bytes.size(), false);
        uint32_t lengths[2] = {}, indexes[2] = {};
        int seen = 0;
        update->secondary.onCacheBitmapV2.add([&](void*, rdpCacheBitmapV2Order* o) {
            if (seen < 2) {
                lengths[seen] = o->bitmapLength;
                indexes[seen] = o->cacheIndex;
            }
            ++seen;
        });
        ASSERT_TRUE(update_dispatch_order(update, s.get()));
        ASSERT_TRUE(update_dispatch_order(update, s.get()));
        update->secondary.onCacheBitmapV2.clear();
        EXPECT_EQ(seen, 2);
        EXPECT_EQ(lengths[0], c.wanted);
        EXPECT_EQ(indexes[0], 5u);
        EXPECT_EQ(lengths[1], 4u);
        EXPECT_EQ(indexes[1], 6u);
        EXPECT_EQ(ws_position(s.get()), bytes.size());
    }
}

TEST_F(RdpSecondaryOrdersTest, ColourTablesGlyphsAndV3)
{
    UpdateBytes table = {7};
    addU16(table, 256);
    for (int i = 0; i < 256; ++i)
        table = table + UpdateBytes{uint8_t(i), 0x20, 0x30, 0};
    ASSERT_TRUE(dispatch(secondaryOrder(1, 0, table)));
    EXPECT_EQ(r().cacheColorTable.colorTable[1], 0x012030u);
    UpdateBytes short255 = {7, 255, 0};
    short255.resize(3 + 1020);
    EXPECT_FALSE(dispatch(secondaryOrder(1, 0, short255)));

    // First revision: two glyphs, then the Unicode bytes (flag 0x10).
    UpdateBytes glyphs = {2, 2};
    for (uint8_t index : {4, 9}) {
        addU16(glyphs, index);
        addU16(glyphs, 0xFFFF);
        addU16(glyphs, 1);
        addU16(glyphs, 9);
        addU16(glyphs, 2);
        glyphs = glyphs + UpdateBytes{index, 0x80, 0x01, 0x00};
    }
    glyphs = glyphs + UpdateBytes{'a', 0, 'b', 0};
    ASSERT_TRUE(dispatch(secondaryOrder(3, 0x0010, glyphs)));
    const rdpCacheGlyphOrder& g = r().cacheGlyph;
    ASSERT_EQ(g.cGlyphs, 2u);
    EXPECT_EQ(g.glyphData[1].cacheIndex, 9u);
    EXPECT_EQ(g.glyphData[1].x, -1);
    EXPECT_EQ(g.glyphData[1].cb, 4u);
    EXPECT_EQ(g.glyphData[1].aj[0], 9);
    // Second revision: cache 3, two glyphs in the extra flags; positions and sizes in 1 or 2 bytes.
    update->glyphV2 = true;
    UpdateBytes v2 = {7, 0x41, 0x80, 0x05, 8, 1, 0xAA, 0, 0, 0, 8, 0x02, 0x00, 1, 0x80, 0x03, 0xBB, 0, 0, 0};
    ASSERT_TRUE(dispatch(secondaryOrder(3, 0x0203, v2)));
    const rdpCacheGlyphV2Order& g2 = r().cacheGlyphV2;
    EXPECT_EQ(g2.cacheId, 3u);
    EXPECT_EQ(g2.glyphData[0].x, -1);
    EXPECT_EQ(g2.glyphData[0].y, 5);
    EXPECT_EQ(g2.glyphData[1].cy, 3u);
    EXPECT_EQ(g2.glyphData[1].aj[0], 0xBB);
    EXPECT_FALSE(dispatch(secondaryOrder(3, 0x0203, UpdateBytes(v2.begin(), v2.end() - 1))));

    UpdateBytes v3;
    addU16(v3, 12);
    addU32(v3, 1);
    addU32(v3, 2);
    v3 = v3 + UpdateBytes{32, 0, 0, 3};
    addU16(v3, 1);
    addU16(v3, 1);
    addU32(v3, 4);
    v3 = v3 + UpdateBytes{1, 2, 3, 4};
    ASSERT_TRUE(dispatch(secondaryOrder(8, 0x0002 | 6 << 3, v3)));
    EXPECT_EQ(r().cacheBitmapV3.bpp, 32u);
    EXPECT_EQ(r().cacheBitmapV3.bitmapData.data[3], 4);
}

TEST_F(RdpSecondaryOrdersTest, Brushes)
{
    // 1 bit per pixel: rows come bottom-up.
    ASSERT_TRUE(dispatch(secondaryOrder(7, 0, {2, 1, 8, 8, 0, 8, 0, 1, 2, 3, 4, 5, 6, 7})));
    EXPECT_EQ(r().cacheBrush.data[0], 7);
    EXPECT_EQ(r().cacheBrush.data[7], 0);
    EXPECT_EQ(r().cacheBrush.bpp, 1u);
    // Compressed 16-bit: index byte 0x1B picks entries 0, 1, 2, 3.
    UpdateBytes compressed = {2, 4, 8, 8, 0, 24, 0x1B};
    compressed.resize(7 + 15, 0);
    compressed = compressed + UpdateBytes{0x00, 0x10, 0x01, 0x11, 0x02, 0x22, 0x03, 0x33};
    ASSERT_TRUE(dispatch(secondaryOrder(7, 0, compressed)));
    const uint8_t* row7 = r().cacheBrush.data + 7 * 16;
    EXPECT_EQ(UpdateBytes(row7, row7 + 8), (UpdateBytes{0x00, 0x10, 0x01, 0x11, 0x02, 0x22, 0x03, 0x33}));
    // 24 bits of length 28 is read uncompressed: 8 rows of 24 bytes.
    UpdateBytes raw = {2, 5, 8, 8, 0, 28};
    for (int row = 0; row < 8; ++row)
        raw.resize(raw.size() + 24, uint8_t(row));
    ASSERT_TRUE(dispatch(secondaryOrder(7, 0, raw)));
    EXPECT_EQ(r().cacheBrush.data[0], 7);
    // cx 16 reads nothing; 1 bpp of length 7 is logged; both succeed.
    LogCapture logs;
    ASSERT_TRUE(dispatch(secondaryOrder(7, 0, {2, 4, 16, 8, 0, 24})));
    ASSERT_TRUE(dispatch(secondaryOrder(7, 0, {2, 1, 8, 8, 0, 7})));
    EXPECT_TRUE(logs.contains("orders", kYLogLevelDebug, "incompatible 1bpp brush of length:7"));
}

TEST_F(RdpSecondaryOrdersTest, AlternateSecondaryOrders)
{
    std::vector<std::string> seen;
    update->onSwitchSurface.add([&](void*, uint32_t id) { seen.push_back("switch " + std::to_string(id)); });
    update->altsec.onCreateOffscreenBitmap.add([&](void*, rdpCreateOffscreenBitmapOrder* o) {
        std::string e = "create " + std::to_string(o->id);
        for (uint32_t i = 0; i < o->deleteList.cIndices; ++i)
            e += " -" + std::to_string(o->deleteList.indices[i]);
        seen.push_back(e);
    });
    update->altsec.onGdiPlusEnd.add([&](void*, rdpGdiPlusOrder* o) { seen.push_back("gdi+ end " + std::to_string(o->cbSize)); });
    update->altsec.onFrameMarker.add([&](void*, rdpFrameMarkerOrder* o) { seen.push_back("frame " + std::to_string(o->action)); });
    ASSERT_TRUE(dispatch({0x00, 0x07, 0x00}));
    ASSERT_TRUE(dispatch({0x04, 0x05, 0x80, 64, 0, 32, 0, 2, 0, 3, 0, 4, 0}));
    ASSERT_TRUE(dispatch({0x1C, 0, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3, 4}));
    ASSERT_TRUE(dispatch({0x34, 1, 0, 0, 0}));
    EXPECT_EQ(seen, (std::vector<std::string>{"switch 7", "create 5 -3 -4", "gdi+ end 4", "frame 1"}));
    // Stream bitmaps and GDI+ records are skipped whole.
    ASSERT_TRUE(dispatch({0x08, 0x00, 8, 1, 0, 8, 0, 8, 0, 16, 0, 2, 0, 0xAA, 0xBB}));
    EXPECT_EQ(used, 15u);
    EXPECT_FALSE(dispatch({0x08, 0x00, 8, 1, 0, 8, 0, 8, 0, 16, 0, 3, 0, 0xAA, 0xBB}));
    // Types above 13 succeed without reading.
    ASSERT_TRUE(dispatch({0x3C, 0xEE}));
    EXPECT_EQ(used, 1u);
    // Cut create-offscreen orders fail.
    EXPECT_FALSE(dispatch({0x04, 0x05, 0x80, 64, 0, 32, 0, 2, 0, 3, 0, 4}));
    EXPECT_FALSE(dispatch({0x04, 0x05, 0x00, 64, 0, 32}));
}

// Desktop composition cannot be framed: the orders of its update end with it.
TEST_F(RdpSecondaryOrdersTest, DesktopCompositionEndsTheOrdersOfItsUpdate)
{
    int dstblts = 0;
    update->primary.onDstBlt.add([&](void*, rdpDstBltOrder*) { ++dstblts; });
    update->dispatchOrder = [this](wStream* s) { return update_dispatch_order(update, s); };
    UpdateBytes pdu;
    addU16(pdu, 0);
    addU16(pdu, 0);
    addU16(pdu, 3);
    addU16(pdu, 0);
    pdu = pdu + UpdateBytes{0x09, 0, 0x00, 0x32, 0xAB, 0xCD, 0x01, 0x00};
    YSmartPtr<wStream> s = YMake<wStream>();
    s->initWithBuffer(pdu.data(), pdu.size(), false);
    ASSERT_TRUE(update_process_update_pdu(update, s.get()));
    EXPECT_EQ(dstblts, 1);
}

} // namespace
