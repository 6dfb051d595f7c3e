// Drawing orders decoded from crafted bytes laid out as MS-RDPEGDI describes them: primary orders
// with their field-flag reductions, bounds, deltas, brushes and lists; secondary orders framed by
// their length; alternate secondary orders; and every order cut short.

#include "RDP/update/RdpOrderReaders.h"
#include "RDP/update/RdpUpdateTestSupport.h"
#include "RizuDuvadudova/YLog.h"
#include "Tests/Support/ExternalCommand.h"
#include "Tests/Support/ExternalTool.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/SourcePath.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>

namespace {

using halvane::test::LogCapture;
using halvane::test::rdp::UpdateBytes;
using halvane::test::rdp::operator+;

// Runs crafted bytes through update_dispatch_order on the base fixture's update object. That
// object lives across the dispatch calls of a test, so the type, bounds and field values left by
// one order are where the next one starts, and many cases depend on it.
class RdpOrdersTest : public halvane::test::rdp::RdpUpdateTest {
protected:
    // Dispatches every order in bytes; false at the first failure. `used` is where the stream stopped.
    bool dispatch(UpdateBytes bytes, size_t orders = 1)
    {
        YSmartPtr<wStream> s = YMake<wStream>();
        // The vector is a by-value parameter, so it outlives the stream that reads from it and
        // holds exactly the bytes of the case.
        s->initWithBuffer(bytes.data(), bytes.size(), false);
        bool ok = true;
        for (size_t i = 0; i < orders && ok; ++i)
            ok = update_dispatch_order(update, s.get());
        // Recorded on failure too; after a success it shows whether the order consumed exactly its
        // own bytes.
        used = ws_position(s.get());
        return ok;
    }
    rdpPrimaryRecords& p() { return update->orders.primaryRecords; }
    size_t used = 0;
};

// Low byte first, as the stream expects: -20 becomes 0xEC, 0xFF. Only 16 bits are kept, so an
// unsigned value such as 0xFFF0 can be passed as well.
UpdateBytes ordersLE16(int32_t v) { return {uint8_t(v), uint8_t(v >> 8)}; }

TEST_F(RdpOrdersTest, OpaqueRectAbsoluteThenDeltaCoordinatesKeepTheOtherFields)
{
    int fired = 0;
    update->primary.onOpaqueRect.add([&](void*, rdpOpaqueRectOrder*) { ++fired; });
    // Standard + type change, type 10, all seven fields.
    UpdateBytes first = UpdateBytes{0x09, 10, 0x7F} + ordersLE16(100) + ordersLE16(-20) + ordersLE16(30) + ordersLE16(40) +
                        UpdateBytes{0x11, 0x22, 0x33};
    // The second order adds 0x10 to the control byte, so its two flagged coordinates are signed
    // single bytes: 100 + 5 = 105 and -20 + (-5) = -25. Its flags 0x03 leave out width, height and
    // colour, which must survive from the first order.
    ASSERT_TRUE(dispatch(first + UpdateBytes{0x19, 10, 0x03, 0x05, 0xFB}, 2));
    EXPECT_EQ(fired, 2);
    const rdpOpaqueRectOrder& o = p().opaqueRect;
    EXPECT_EQ(o.nLeftRect, 105);
    EXPECT_EQ(o.nTopRect, -25);
    EXPECT_EQ(o.nWidth, 30);
    EXPECT_EQ(o.nHeight, 40);
    EXPECT_EQ(o.color, 0x332211u);
    // A colour byte alone replaces only its own byte.
    ASSERT_TRUE(dispatch({0x01, 0x20, 0xAA}));
    // Flag 0x20 is the sixth field, the middle colour byte, so 0x332211 turns into 0x33AA11. The
    // control byte 0x01 has no type change, so the order is still an OpaqueRect.
    EXPECT_EQ(p().opaqueRect.color, 0x33AA11u);
}

TEST_F(RdpOrdersTest, FieldFlagBytesAreReducedByControlBits)
{
    // PatBlt has twelve fields and therefore two field-flag bytes; the second is sent here
    // although it is zero.
    ASSERT_TRUE(dispatch(UpdateBytes{0x09, 1, 0x01, 0x00} + ordersLE16(7)));
    EXPECT_EQ(p().patblt.nLeftRect, 7);
    // 0x40: one field-flags byte instead of two.
    ASSERT_TRUE(dispatch(UpdateBytes{0x49, 1, 0x02} + ordersLE16(9)));
    EXPECT_EQ(p().patblt.nTopRect, 9);
    // Control byte, type, one flag byte and a two-byte coordinate make five. If the dropped flag
    // byte were still read, the low byte of the coordinate would be taken for flags.
    EXPECT_EQ(used, 5u);
    // 0x40 and 0x80: none; every field stays and the type stays PatBlt.
    ASSERT_TRUE(dispatch({0xC1}));
    // The control byte is the whole order: with no type, no flags and no fields, it repeats the
    // previous PatBlt.
    EXPECT_EQ(used, 1u);
    EXPECT_EQ(p().patblt.nLeftRect, 7);
    EXPECT_EQ(p().orderInfo.orderType, 1u);
}

TEST_F(RdpOrdersTest, BoundsAbsoluteAndDeltaAreSetAroundTheOrderOnly)
{
    std::vector<std::string> seen;
    update->onSetBounds.add([&](void*, const rdpOrderBounds* b) {
        seen.push_back(b ? std::to_string(b->left) + "," + std::to_string(b->top) : "none");
    });
    update->primary.onDstBlt.add([&](void*, rdpDstBltOrder*) { seen.push_back("dstblt"); });
    // Flags 0x11: left absolute (the delta bit of the same edge is not read), then top absolute.
    ASSERT_TRUE(dispatch(UpdateBytes{0x0D, 0, 0x00, 0x13} + ordersLE16(300) + ordersLE16(40)));
    // Flags 0x10 with 0xFF lowers left by one.
    ASSERT_TRUE(dispatch({0x05, 0x00, 0x10, 0xFF}));
    // 0x20: zero bounds deltas, no bounds byte.
    ASSERT_TRUE(dispatch({0x25, 0x00}));
    // Each bounded order yields three entries: the rectangle, the order itself, then the null that
    // lifts the bounds. The last order sends no bounds data and still gets 299, which shows that
    // the earlier delta was stored and not just applied once.
    EXPECT_EQ(seen, (std::vector<std::string>{"300,40", "dstblt", "none", "299,40", "dstblt", "none", "299,40",
                                              "dstblt", "none"}));
}

TEST_F(RdpOrdersTest, BrushesCachedAndPatterned)
{
    // PatBlt with the brush bits from 0x80: x, y, style, hatch and the pattern.
    UpdateBytes patterned = {0x09, 1, 0x80, 0x0F, 1, 2, 0x03, 0xA5, 7, 6, 5, 4, 3, 2, 1};
    // Flags 0x80 and 0x0F select fields 8 to 12, the five brush fields; everything before them is
    // absent, so the brush bytes directly follow the flags.
    ASSERT_TRUE(dispatch(patterned));
    const rdpOrderBrush& b = p().patblt.brush;
    EXPECT_EQ(b.x, 1u);
    EXPECT_EQ(b.y, 2u);
    // An uncached brush uses its own pattern; only resolving through the brush cache would make
    // data point elsewhere.
    EXPECT_EQ(b.data, b.pattern);
    // The hatch byte comes first and the seven bytes after it are stored back to front, so the
    // last byte sent, 1, lands in row 1.
    EXPECT_EQ(std::vector<uint8_t>(b.pattern, b.pattern + 8), (std::vector<uint8_t>{0xA5, 1, 2, 3, 4, 5, 6, 7}));
    struct Case {
        uint8_t style;
        uint32_t bpp;
    };
    // Flags 0x00, 0x06 carry only style and hatch. Bit 7 of the style marks a cached brush, its
    // low bits select the depth, and the hatch byte 9 becomes the index. Low bits of zero must
    // still give a usable depth, 1.
    for (Case c : {Case{0x81, 1}, Case{0x84, 16}, Case{0x83, 8}, Case{0x86, 32}, Case{0x80, 1}}) {
        ASSERT_TRUE(dispatch({0x01, 0x00, 0x06, c.style, 9}));
        EXPECT_EQ(p().patblt.brush.bpp, c.bpp) << int(c.style);
        EXPECT_EQ(p().patblt.brush.index, 9u);
    }
}

TEST_F(RdpOrdersTest, DeltaValuesAndRectangleLists)
{
    struct Case {
        UpdateBytes bytes;
        int32_t value;
    };
    // Deltas are two's complement, extended from bit 6, with bit 7 announcing a second byte. 0x7F
    // is -1; 0xC0, 0x10 is -64 * 256 + 16 = -16368; 0x81, 0x00 is 1 * 256 = 256. The leading 0x00
    // is the presence byte, saying that all four values follow.
    for (const Case& c : {Case{{0x7F}, -1}, Case{{0x3F}, 63}, Case{{0xC0, 0x10}, -16368}, Case{{0x81, 0x00}, 256}}) {
        UpdateBytes b = UpdateBytes{0x00} + c.bytes + UpdateBytes{0x00, 0x00, 0x00};
        YSmartPtr<wStream> s = YMake<wStream>();
        s->initWithBuffer(b.data(), b.size(), false);
        // Left uninitialised on purpose of the check: left equals the bare delta only if the
        // decoder itself clears the origin in entry 0.
        rdpDeltaRect list[2];
        ASSERT_TRUE(update_decode_delta_rectangles(s.get(), list, 1));
        EXPECT_EQ(list[1].left, c.value);
    }
    // 0x03: first reads all four, second reads left and top and repeats width and height.
    UpdateBytes two = {0x03, 10, 20, 30, 40, 5, 6};
    YSmartPtr<wStream> s = YMake<wStream>();
    s->initWithBuffer(two.data(), two.size(), false);
    rdpDeltaRect list[3];
    // Each rectangle owns four presence bits, the first one in the high nibble, and a set bit
    // means the value is absent. 0x03 is thus 0 for the first and 3 for the second, whose position
    // is summed: 10 + 5 and 20 + 6.
    ASSERT_TRUE(update_decode_delta_rectangles(s.get(), list, 2));
    EXPECT_EQ(list[2].left, 15);
    EXPECT_EQ(list[2].top, 26);
    EXPECT_EQ(list[2].width, 30);
    EXPECT_EQ(list[2].height, 40);
    // 0x30: the first reads left and top only, width and height 0.
    UpdateBytes widthless = {0x30, 10, 20, 1, 2, 3, 4};
    s->initWithBuffer(widthless.data(), widthless.size(), false);
    // The array still holds width 30 and height 40 from the call before. The zeros expected below
    // must come from the cleared origin, which the first rectangle falls back on, and not from
    // what was left in the array.
    ASSERT_TRUE(update_decode_delta_rectangles(s.get(), list, 2));
    EXPECT_EQ(list[1].width, 0);
    EXPECT_EQ(list[1].height, 0);
    EXPECT_EQ(list[2].left, 11);
}

TEST_F(RdpOrdersTest, MultiOpaqueRectOfFiftyRectanglesDecodesFortyFive)
{
    uint32_t count = 0;
    update->primary.onMultiOpaqueRect.add([&](void*, rdpMultiOpaqueRectOrder* o) { count = o->numRectangles; });
    UpdateBytes list(25, 0x00); // 50 nibbles: every value present
    for (int i = 0; i < 50; ++i)
        list = list + UpdateBytes{1, 1, 2, 2};
    // Flags 0x80, 0x01 select fields 8 and 9, the count and the list. The list is preceded by its
    // byte length, here 25 + 50 * 4 = 225.
    UpdateBytes order = UpdateBytes{0x09, 18, 0x80, 0x01, 50} + ordersLE16(int32_t(list.size())) + list;
    ASSERT_TRUE(dispatch(order));
    // The 45 decoded rectangles take 25 + 180 = 205 bytes. The remaining 20 must be skipped by the
    // byte length, or the next order would start in the middle of this list.
    EXPECT_EQ(used, order.size());
    // Listeners see the count that was sent, not the number of entries filled.
    EXPECT_EQ(count, 50u);
    // Every step adds 1 to left, so entry 45 stands at 45, while the width stays the 2 that was
    // sent.
    EXPECT_EQ(p().multiOpaqueRect.rectangles[45].left, 45);
    EXPECT_EQ(p().multiOpaqueRect.rectangles[45].width, 2);
}

TEST_F(RdpOrdersTest, MemBltSplitsCacheIdAndColourIndexEveryOrder)
{
    // The cache field is little-endian 0x0102: the low byte 2 is the cache id and the high byte 1
    // the colour index.
    ASSERT_TRUE(dispatch(UpdateBytes{0x09, 13, 0x01, 0x01} + ordersLE16(0x0102) + ordersLE16(3)));
    EXPECT_EQ(p().memblt.cacheId, 2u);
    EXPECT_EQ(p().memblt.colorIndex, 1u);
    ASSERT_TRUE(dispatch(UpdateBytes{0x01, 0x00, 0x01} + ordersLE16(5)));
    EXPECT_EQ(p().memblt.cacheIndex, 5u);
    EXPECT_EQ(p().memblt.cacheId, 2u);
    // The split runs again on the stored field, which by now holds just 2, so its high byte is 0.
    // The colour index therefore lasts only for the order that carries it.
    EXPECT_EQ(p().memblt.colorIndex, 0u);
}

TEST_F(RdpOrdersTest, PolylinePointsAndPolygonBackMode)
{
    uint32_t points = 0;
    update->primary.onPolyline.add([&](void*, rdpPolylineOrder* o) { points = o->numPoints; });
    // Two points: (10, 0) with y absent (zero-bits 0x40), then (0, -10) with x absent (0x20).
    ASSERT_TRUE(dispatch(UpdateBytes{0x09, 22, 0x63} + ordersLE16(100) + ordersLE16(100) + UpdateBytes{2, 3, 0x60, 10, 0x76}));
    // After the two start coordinates come the count 2 and the byte length 3, covering one
    // presence byte and two deltas. Points use two presence bits each, so 0x60 reads as 01 for the
    // first and 10 for the second.
    EXPECT_EQ(points, 2u);
    const rdpPolylineOrder& o = p().polyline;
    EXPECT_EQ(o.points[0].x, 10);
    EXPECT_EQ(o.points[0].y, 0);
    // An absent step is 0 and the steps are not summed; with summing, x would be 10 here. 0x76 has
    // bit 6 set and 54 below it, so it is 54 - 64 = -10.
    EXPECT_EQ(o.points[1].x, 0);
    EXPECT_EQ(o.points[1].y, -10);
    // One byte fills two members: its top bit becomes backMode and is removed from bRop2, so 0x8D
    // leaves 0x0D.
    ASSERT_TRUE(dispatch({0x09, 21, 0x04, 0x00, 0x8D}));
    EXPECT_EQ(p().polygonCB.backMode, 1u);
    EXPECT_EQ(p().polygonCB.bRop2, 0x0Du);
}

TEST_F(RdpOrdersTest, GlyphOrdersCopyTheirDataAndFastGlyphDecodesItsGlyph)
{
    int glyphs = 0;
    update->primary.onFastGlyph.add([&](void*, rdpFastGlyphOrder*) { ++glyphs; });
    // cbData 1: the byte is copied, no glyph; nothing needs to follow, as for the last order.
    ASSERT_TRUE(dispatch({0x09, 24, 0x00, 0x40, 1, 0x77}));
    EXPECT_EQ(p().fastGlyph.cbData, 1u);
    EXPECT_EQ(p().fastGlyph.data[0], 0x77);
    // The order succeeds and fires without a glyph, so a listener has to test aj before using it.
    EXPECT_EQ(p().fastGlyph.glyph.aj, nullptr);
    EXPECT_EQ(used, 6u);
    // A glyph: index 3, x -2, y 0x123, 9 x 2, four bytes of bits.
    UpdateBytes data = {3, 0x42, 0x81, 0x23, 9, 2, 0xFF, 0x80, 0x7F, 0x00};
    ASSERT_TRUE(dispatch(UpdateBytes{0x01, 0x00, 0x40, uint8_t(data.size())} + data));
    const rdpGlyphEntry& g = p().fastGlyph.glyph;
    EXPECT_EQ(g.cacheIndex, 3u);
    // Glyph offsets use sign and magnitude, not the two's complement of the rectangle and point
    // deltas: 0x42 is a sign bit and 2, giving -2, where a delta would give 2 - 64 = -62.
    EXPECT_EQ(g.x, -2);
    // Bit 7 of 0x81 brings in a second byte: 1 * 256 + 0x23 = 0x123.
    EXPECT_EQ(g.y, 0x123);
    // Nine pixels need two bytes per row, and two rows make four.
    EXPECT_EQ(g.cb, 4u);
    EXPECT_EQ(g.aj[3], 0x00);
    EXPECT_EQ(glyphs, 2);
    // Without the data bit cbData becomes 0.
    ASSERT_TRUE(dispatch({0x01, 0x01, 0x00, 5}));
    EXPECT_EQ(p().fastGlyph.cbData, 0u);
    // GlyphIndex: x and y are unsigned 16-bit.
    ASSERT_TRUE(dispatch(UpdateBytes{0x09, 27, 0x00, 0x00, 0x38} + ordersLE16(0xFFF0) + ordersLE16(2) + UpdateBytes{2, 0xAB, 0xCD}));
    // The third flag byte 0x38 selects fields 20 to 22: x, y and the data. A signed read of x
    // would give -16.
    EXPECT_EQ(p().glyphIndex.x, 0xFFF0);
    EXPECT_EQ(p().glyphIndex.cbData, 2u);
}

TEST_F(RdpOrdersTest, InvalidTypesAndRecordlessTypes)
{
    // Created before the first dispatch so that the messages of each failing order are caught.
    LogCapture logs;
    // 0x1C is 28, one past GlyphIndex, the highest type used here.
    EXPECT_FALSE(dispatch({0x09, 0x1C}));
    EXPECT_TRUE(logs.contains("orders", kYLogLevelDebug, "Invalid Primary Drawing Order (0x1C)"));
    // Type 3 has no record and no field-flag bytes.
    EXPECT_TRUE(dispatch({0x09, 3}));
    // Only the control byte and the type are consumed; reading a flag byte for such a type would
    // shift the start of the next order.
    EXPECT_EQ(used, 2u);
    EXPECT_FALSE(dispatch({0x09, 0x00}));
    EXPECT_TRUE(logs.contains("orders", kYLogLevelDebug, "")); // something was said about the missing byte
    // Without this, messages of the earlier failures could satisfy the check that follows.
    logs.clear();
    // Flag 0x01 asks for a two-byte left edge but only one byte is there, so the message must name
    // that very field.
    EXPECT_FALSE(dispatch({0x09, 0x00, 0x01, 0x05}));
    EXPECT_TRUE(logs.contains("orders", kYLogLevelDebug, "update_read_dstblt_order: error reading dstblt->nLeftRect"));
}

// Every order, cut at every byte, fails without reading past its end.
TEST_F(RdpOrdersTest, EveryOrderCutShortFails)
{
    // The orders set many or all of their flags, so the cuts fall inside bounds, coordinates,
    // colours, brushes, point and rectangle lists and glyph data. The first one, for example, has
    // 4 header bytes, 8 of bounds, 8 of coordinates and 1 of bRop.
    const std::vector<UpdateBytes> orders = {
        UpdateBytes{0x0D, 0, 0x1F, 0x0F} + ordersLE16(1) + ordersLE16(2) + ordersLE16(3) + ordersLE16(4) + ordersLE16(1) + ordersLE16(2) + ordersLE16(3) + ordersLE16(4) + UpdateBytes{0xCC},
        UpdateBytes{0x09, 1, 0xFF, 0x0F} + ordersLE16(1) + ordersLE16(2) + ordersLE16(3) + ordersLE16(4) + UpdateBytes{0xF0, 1, 2, 3, 4, 5, 6, 0, 0, 0x81, 3, 1, 2, 3, 4, 5, 6, 7},
        UpdateBytes{0x09, 8, 0x7F} + ordersLE16(1) + ordersLE16(2) + ordersLE16(3) + ordersLE16(4) + ordersLE16(5) + UpdateBytes{1} + ordersLE16(2) + UpdateBytes{9, 9},
        UpdateBytes{0x09, 9, 0xFF, 0x03} + ordersLE16(1) + ordersLE16(2) + ordersLE16(3) + ordersLE16(4) + ordersLE16(5) + UpdateBytes{1, 2, 3, 4, 5, 6, 7, 8, 9},
        UpdateBytes{0x09, 14, 0xFF, 0xFF, 0x80} + ordersLE16(0x0102) + ordersLE16(2) + ordersLE16(3) + ordersLE16(4) + ordersLE16(5) + UpdateBytes{0xCC} + ordersLE16(6) + ordersLE16(7) + UpdateBytes{1, 2, 3, 4, 5, 6, 0, 0, 0x84, 1, 1, 2, 3, 4, 5, 6, 7} + ordersLE16(9),
        UpdateBytes{0x09, 17, 0xFF, 0x01} + ordersLE16(1) + ordersLE16(2) + ordersLE16(3) + ordersLE16(4) + UpdateBytes{0xCC} + ordersLE16(1) + ordersLE16(2) + UpdateBytes{2} + ordersLE16(10) + UpdateBytes{0x00, 1, 2, 3, 4, 0x81, 0, 2, 3, 4},
        UpdateBytes{0x09, 19, 0xFF, 0x7F} + UpdateBytes{1, 2, 3, 1, 2, 3, 4, 5, 6} + ordersLE16(1) + ordersLE16(2) + ordersLE16(3) + ordersLE16(4) + ordersLE16(5) + ordersLE16(6) + ordersLE16(7) + ordersLE16(8) + ordersLE16(9) + ordersLE16(10) + UpdateBytes{2, 0xAA, 0xBB},
        UpdateBytes{0x09, 20, 0x7F} + ordersLE16(1) + ordersLE16(2) + UpdateBytes{1, 2, 1, 2, 3, 2, 3, 0x00, 1, 2, 0x81, 0, 4},
        UpdateBytes{0x09, 24, 0x00, 0x40, 10, 3, 0x42, 0x81, 0x23, 9, 2, 0xFF, 0x80, 0x7F, 0x00},
        UpdateBytes{0x09, 26, 0xFF, 0x01} + ordersLE16(1) + ordersLE16(2) + ordersLE16(3) + ordersLE16(4) + UpdateBytes{1, 2, 1, 2, 3, 4, 5, 6, 0x80},
        UpdateBytes{0x09, 27, 0xFF, 0xFF, 0x3F} + UpdateBytes{1, 2, 3, 4, 1, 2, 3, 4, 5, 6} + ordersLE16(1) + ordersLE16(2) + ordersLE16(3) + ordersLE16(4) + ordersLE16(5) + ordersLE16(6) + ordersLE16(7) + ordersLE16(8) + UpdateBytes{1, 2, 3, 4, 1, 2, 3, 4, 5, 6, 7} + ordersLE16(9) + ordersLE16(9) + UpdateBytes{1, 0xEE},
    };
    for (const UpdateBytes& order : orders) {
        // The whole order has to pass first and use up its bytes; otherwise a failing cut could be
        // due to a malformed order and would prove nothing about the missing bytes.
        ASSERT_TRUE(dispatch(order)) << int(order[1]);
        EXPECT_EQ(used, order.size()) << int(order[1]);
        // The complete order has just left valid values in the persistent record. A reader that
        // runs out of bytes must still fail and not fall back on them. A cut of 0 gives an empty
        // stream, which fails at the control byte.
        for (size_t cut = 0; cut + 1 < order.size(); ++cut) {
            // Heap copy of exactly the cut size so AddressSanitizer sees any read past it.
            EXPECT_FALSE(dispatch(UpdateBytes(order.begin(), order.begin() + long(cut)))) << int(order[1]) << " at " << cut;
        }
    }
}

} // namespace

namespace {

using OrderFields = std::map<std::string, int64_t>;

// Adds the brush under prefixed names, so they cannot collide with the order's own fields in the
// same map.
void ordersAddBrush(OrderFields& f, const rdpOrderBrush& b)
{
    f.insert({{"brush_x", b.x}, {"brush_y", b.y}, {"brush_style", b.style}, {"brush_hatch", b.hatch},
              {"brush_bpp", b.bpp}, {"brush_index", b.index}});
    // Rows are read from pattern, which is part of the record, because data may point at something
    // other than these eight bytes.
    for (int row = 0; row < 8; ++row) f["brush_row" + std::to_string(row)] = b.pattern[row];
}

template <class Order> void ordersAddRects(OrderFields& f, const Order& o)
{
    // Starts at 1 since entry 0 is the origin, and runs to the capacity and not to numRectangles,
    // which may be larger than the array. Entries beyond the order's own count are included too,
    // with whatever they hold.
    for (uint32_t i = 1; i <= kRdpDeltaRectCapacity; ++i) {
        const std::string r = "r" + std::to_string(i) + "_";
        f.insert({{r + "left", o.rectangles[i].left}, {r + "top", o.rectangles[i].top},
                  {r + "width", o.rectangles[i].width}, {r + "height", o.rectangles[i].height}});
    }
}

void ordersAddPoints(OrderFields& f, const rdpDeltaPoint* points, uint32_t count)
{
    // A record without a point list has a null pointer and adds no fields. Names count from 1, so
    // points[0] becomes p1_x and p1_y.
    for (uint32_t i = 0; points && i < count; ++i) {
        f["p" + std::to_string(i + 1) + "_x"] = points[i].x;
        f["p" + std::to_string(i + 1) + "_y"] = points[i].y;
    }
}

// Builds the key from the member's own name, so the two cannot drift apart. int64_t holds both the
// signed coordinates and the full unsigned 32-bit range without changing a value.
#define ORDER_FIELD(record, name) {#name, int64_t(record.name)}

// The decoded record of a primary type by its field names.
OrderFields ordersRecordFields(const rdpPrimaryRecords& p, uint32_t type)
{
    OrderFields f;
    // A case may list only part of its record. If the script starts to print a further name, that
    // member has to be added here, or the lookup in the test below fails.
    switch (type) {
    case 0: {
        const auto& o = p.dstblt;
        f = {ORDER_FIELD(o, nLeftRect), ORDER_FIELD(o, nTopRect), ORDER_FIELD(o, nWidth), ORDER_FIELD(o, nHeight),
             ORDER_FIELD(o, bRop)};
        break;
    }
    case 1: {
        const auto& o = p.patblt;
        f = {ORDER_FIELD(o, nLeftRect), ORDER_FIELD(o, nHeight),   ORDER_FIELD(o, bRop),
             ORDER_FIELD(o, backColor), ORDER_FIELD(o, foreColor)};
        ordersAddBrush(f, o.brush);
        break;
    }
    case 2: {
        const auto& o = p.scrblt;
        f = {ORDER_FIELD(o, nLeftRect), ORDER_FIELD(o, nXSrc), ORDER_FIELD(o, nYSrc), ORDER_FIELD(o, bRop)};
        break;
    }
    case 7: {
        const auto& o = p.drawNineGrid;
        f = {ORDER_FIELD(o, srcLeft), ORDER_FIELD(o, srcRight), ORDER_FIELD(o, srcBottom), ORDER_FIELD(o, bitmapId)};
        break;
    }
    case 8: {
        const auto& o = p.multiDrawNineGrid;
        f = {ORDER_FIELD(o, srcLeft), ORDER_FIELD(o, bitmapId), ORDER_FIELD(o, nDeltaEntries)};
        break;
    }
    case 9: {
        const auto& o = p.lineTo;
        f = {ORDER_FIELD(o, backMode), ORDER_FIELD(o, nXStart),   ORDER_FIELD(o, nYStart), ORDER_FIELD(o, nXEnd),
             ORDER_FIELD(o, nYEnd),    ORDER_FIELD(o, backColor), ORDER_FIELD(o, bRop2),   ORDER_FIELD(o, penWidth),
             ORDER_FIELD(o, penColor)};
        break;
    }
    case 10: {
        const auto& o = p.opaqueRect;
        f = {ORDER_FIELD(o, nLeftRect), ORDER_FIELD(o, nTopRect), ORDER_FIELD(o, nWidth), ORDER_FIELD(o, nHeight),
             ORDER_FIELD(o, color)};
        break;
    }
    case 11: {
        const auto& o = p.saveBitmap;
        f = {ORDER_FIELD(o, savedBitmapPosition), ORDER_FIELD(o, nLeftRect), ORDER_FIELD(o, nRightRect),
             ORDER_FIELD(o, operation)};
        break;
    }
    case 13: {
        const auto& o = p.memblt;
        f = {ORDER_FIELD(o, cacheId), ORDER_FIELD(o, colorIndex), ORDER_FIELD(o, nLeftRect),
             ORDER_FIELD(o, nXSrc),   ORDER_FIELD(o, nYSrc),      ORDER_FIELD(o, cacheIndex)};
        break;
    }
    case 14: {
        const auto& o = p.mem3blt;
        f = {ORDER_FIELD(o, cacheId),   ORDER_FIELD(o, nLeftRect), ORDER_FIELD(o, bRop),
             ORDER_FIELD(o, backColor), ORDER_FIELD(o, foreColor), ORDER_FIELD(o, cacheIndex)};
        break;
    }
    case 15:
        f = {ORDER_FIELD(p.multiDstblt, numRectangles)};
        ordersAddRects(f, p.multiDstblt);
        break;
    case 16:
        f = {ORDER_FIELD(p.multiPatblt, bRop), ORDER_FIELD(p.multiPatblt, foreColor),
             ORDER_FIELD(p.multiPatblt, numRectangles)};
        ordersAddRects(f, p.multiPatblt);
        break;
    case 17:
        f = {ORDER_FIELD(p.multiScrblt, nXSrc), ORDER_FIELD(p.multiScrblt, nYSrc),
             ORDER_FIELD(p.multiScrblt, numRectangles)};
        ordersAddRects(f, p.multiScrblt);
        break;
    case 18:
        f = {ORDER_FIELD(p.multiOpaqueRect, numRectangles), ORDER_FIELD(p.multiOpaqueRect, color)};
        ordersAddRects(f, p.multiOpaqueRect);
        break;
    case 19: {
        const auto& o = p.fastIndex;
        f = {ORDER_FIELD(o, cacheId), ORDER_FIELD(o, ulCharInc), ORDER_FIELD(o, flAccel),  ORDER_FIELD(o, bkLeft),
             ORDER_FIELD(o, bkRight), ORDER_FIELD(o, opTop),     ORDER_FIELD(o, opBottom), ORDER_FIELD(o, x),
             ORDER_FIELD(o, y),       ORDER_FIELD(o, cbData)};
        break;
    }
    case 20: {
        const auto& o = p.polygonSC;
        f = {ORDER_FIELD(o, xStart),     ORDER_FIELD(o, yStart),   ORDER_FIELD(o, bRop2),
             ORDER_FIELD(o, fillMode),   ORDER_FIELD(o, brushColor), ORDER_FIELD(o, numPoints)};
        ordersAddPoints(f, o.points, o.numPoints);
        break;
    }
    case 21: {
        const auto& o = p.polygonCB;
        f = {ORDER_FIELD(o, xStart),   ORDER_FIELD(o, yStart),    ORDER_FIELD(o, bRop2),
             ORDER_FIELD(o, fillMode), ORDER_FIELD(o, backColor), ORDER_FIELD(o, numPoints)};
        ordersAddPoints(f, o.points, o.numPoints);
        break;
    }
    case 22: {
        const auto& o = p.polyline;
        f = {ORDER_FIELD(o, xStart), ORDER_FIELD(o, yStart), ORDER_FIELD(o, bRop2), ORDER_FIELD(o, penColor),
             ORDER_FIELD(o, numPoints)};
        ordersAddPoints(f, o.points, o.numPoints);
        break;
    }
    case 24: {
        const auto& o = p.fastGlyph;
        // Just the first data byte is compared; the decoded glyph members show whether the bytes
        // after it were understood.
        f = {ORDER_FIELD(o, cacheId),        ORDER_FIELD(o, cbData),  {"data0", o.data[0]},
             {"glyph_cacheIndex", o.glyph.cacheIndex}, {"glyph_x", o.glyph.x}, {"glyph_y", o.glyph.y},
             {"glyph_cx", o.glyph.cx},       {"glyph_cy", o.glyph.cy}, {"glyph_cb", o.glyph.cb}};
        break;
    }
    case 25: {
        const auto& o = p.ellipseSC;
        f = {ORDER_FIELD(o, leftRect), ORDER_FIELD(o, topRect),  ORDER_FIELD(o, rightRect), ORDER_FIELD(o, bottomRect),
             ORDER_FIELD(o, bRop2),    ORDER_FIELD(o, fillMode), ORDER_FIELD(o, color)};
        break;
    }
    case 26: {
        const auto& o = p.ellipseCB;
        f = {ORDER_FIELD(o, leftRect), ORDER_FIELD(o, bottomRect), ORDER_FIELD(o, backColor),
             ORDER_FIELD(o, foreColor)};
        ordersAddBrush(f, o.brush);
        break;
    }
    case 27: {
        const auto& o = p.glyphIndex;
        f = {ORDER_FIELD(o, cacheId),  ORDER_FIELD(o, flAccel), ORDER_FIELD(o, fOpRedundant), ORDER_FIELD(o, backColor),
             ORDER_FIELD(o, opBottom), ORDER_FIELD(o, x),       ORDER_FIELD(o, y),            ORDER_FIELD(o, cbData),
             {"data0", o.data[0]}};
        break;
    }
    // Leaves the map empty, so a printed field of an unlisted type is reported as missing.
    default: break;
    }
    return f;
}

#undef ORDER_FIELD

TEST_F(RdpOrdersTest, EveryPrimaryTypeFromTheSenderDecodesToTheRecordItMeant)
{
    HALVANE_REQUIRE_TOOL("python3");
    const std::string script = halvane::test::sourcePath("Tests/RDPPeer/drawing_orders.py").string();
    // The script prints one order per line: a word, the type number, the bytes in hex, then
    // name=value pairs for what the record should hold.
    std::istringstream lines(halvane::test::runOnBytes("/usr/bin/python3 " + script + " records", {}));
    std::map<uint32_t, int> fired;
    rdpUpdatePrimary& l = update->primary;
    // The inner lambda takes auto* and so fits the record type of every list. It copies type,
    // since the parameter is gone by the time a list fires, but refers to fired, which lives as
    // long as the test body.
    auto count = [&fired](uint32_t type) { return [&fired, type](void*, auto*) { ++fired[type]; }; };
    l.onDstBlt.add(count(0)), l.onPatBlt.add(count(1)), l.onScrBlt.add(count(2)), l.onDrawNineGrid.add(count(7));
    l.onMultiDrawNineGrid.add(count(8)), l.onLineTo.add(count(9)), l.onOpaqueRect.add(count(10));
    l.onSaveBitmap.add(count(11)), l.onMemBlt.add(count(13)), l.onMem3Blt.add(count(14));
    l.onMultiDstBlt.add(count(15)), l.onMultiPatBlt.add(count(16)), l.onMultiScrBlt.add(count(17));
    l.onMultiOpaqueRect.add(count(18)), l.onFastIndex.add(count(19)), l.onPolygonSC.add(count(20));
    l.onPolygonCB.add(count(21)), l.onPolyline.add(count(22)), l.onFastGlyph.add(count(24));
    l.onEllipseSC.add(count(25)), l.onEllipseCB.add(count(26)), l.onGlyphIndex.add(count(27));
    std::string line;
    int orders = 0;
    std::map<uint32_t, int> sent;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string word, hexBytes;
        uint32_t type = 0;
        // The first word is read only to get past it. The pairs stay in the stream for the loop
        // further down.
        words >> word >> type >> hexBytes;
        const UpdateBytes bytes = halvane::test::fromHex(hexBytes);
        ++orders, ++sent[type];
        // Reading through operator[] also creates a zero entry, so a type that never fires appears
        // in the map as 0.
        const int before = fired[type];
        // All lines go through the same update object, so records carry over and the lines must be
        // dispatched in the order printed.
        ASSERT_TRUE(dispatch(bytes)) << line;
        EXPECT_EQ(used, bytes.size()) << line;
        // An order that decodes but is not delivered, or is delivered twice, fails here with the
        // line that caused it.
        EXPECT_EQ(fired[type], before + 1) << line;
        const OrderFields held = ordersRecordFields(p(), type);
        for (std::string pair; words >> pair;) {
            const size_t eq = pair.find('=');
            const std::string name = pair.substr(0, eq);
            // Stops the test on an unknown name, because held.at would throw on the next line.
            ASSERT_EQ(held.count(name), 1u) << type << " has no field " << name;
            EXPECT_EQ(held.at(name), std::stoll(pair.substr(eq + 1))) << type << " " << name << "\n" << line;
        }
    }
    // Matches the 22 listeners added above, and also catches a script that printed nothing, in
    // which case the loop would have checked nothing.
    EXPECT_EQ(sent.size(), 22u) << "every primary type";
    // Compares whole maps, so an order that also fired the list of another type is noticed even
    // though its own count was right.
    EXPECT_EQ(fired, sent);
    // More orders than types means that at least one type was sent again, onto a record that
    // already held values.
    EXPECT_GT(orders, 22);
}

} // namespace
