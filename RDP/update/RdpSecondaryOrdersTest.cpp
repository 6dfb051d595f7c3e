// Secondary orders framed by their length and alternate secondary orders, from bytes laid out as
// MS-RDPEGDI describes them, and from the independent sender of Tests/RDPPeer/secondary_orders.py.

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
#include <vector>

namespace {

using halvane::test::LogCapture;
using halvane::test::rdp::addU16;
using halvane::test::rdp::addU32;
using halvane::test::rdp::UpdateBytes;
using halvane::test::rdp::operator+;

// A secondary order: control 0x03, orderLength = body + 6 - 13 (its total counts 13 from control).
UpdateBytes secondaryOrder(uint8_t type, uint16_t extraFlags, const UpdateBytes& body)
{
    // Bodies shorter than seven bytes give a negative orderLength, which the mask keeps as its
    // 16-bit two's complement. A body of 6 bytes gives 6 + 6 - 13 = -1, sent as 0xFF 0xFF, and the
    // reader gets back to 12 bytes by adding 13.
    UpdateBytes b = {0x03};
    addU16(b, uint32_t(body.size() + 6 - 13) & 0xFFFF);
    addU16(b, extraFlags);
    b.push_back(type);
    return b + body;
}

class RdpSecondaryOrdersTest : public halvane::test::rdp::RdpUpdateTest {
protected:
    // Runs one order from a fresh stream over its own copy of the bytes. The position is stored in
    // used even when the order fails, and the bytes are gone once the call returns.
    bool dispatch(UpdateBytes bytes)
    {
        YSmartPtr<wStream> s = YMake<wStream>();
        s->initWithBuffer(bytes.data(), bytes.size(), false);
        const bool ok = update_dispatch_order(update, s.get());
        used = ws_position(s.get());
        return ok;
    }
    rdpSecondaryRecords& r() { return update->orders.secondaryRecords; }
    size_t used = 0;
};

TEST_F(RdpSecondaryOrdersTest, OrderLengthFramesEveryOrder)
{
    // Type 6 is read by nobody: orderLength 20 resumes 33 bytes after the control byte.
    UpdateBytes unknown = {0x03, 20, 0, 0, 0, 6};
    unknown.resize(40, 0xEE);
    // 20 + 13 = 33, so 7 of the 40 bytes are left over and must stay unread.
    ASSERT_TRUE(dispatch(unknown));
    EXPECT_EQ(used, 33u);
    // A CacheBitmap whose orderLength is shorter than its content still resumes by orderLength.
    UpdateBytes bitmap = {1, 0, 1, 1, 8};
    addU16(bitmap, 1);
    addU16(bitmap, 4);
    bitmap.push_back(0x55);
    UpdateBytes order = secondaryOrder(0, 0, bitmap);
    // The body has 10 bytes, so orderLength was 3 for a 16-byte order. Lowered to 2, it frames
    // only 15 bytes and leaves the data byte 0x55 just outside the frame.
    order[1] -= 1;
    order.push_back(0);
    int fired = 0;
    // Adds 1 only when the data byte is the expected one, so fired == 1 below proves both that the
    // handler ran once and that the byte past the frame was still read.
    update->secondary.onCacheBitmap.add([&](void*, rdpCacheBitmapOrder* o) { fired += o->bitmapDataStream[0] == 0x55; });
    ASSERT_TRUE(dispatch(order));
    EXPECT_EQ(fired, 1);
    // The order now has 17 bytes with the extra zero, and 2 + 13 = 15 is where the next one
    // starts, even though the content was read up to 16.
    EXPECT_EQ(used, order.size() - 2);
    // A length pointing before the header or past the data fails.
    EXPECT_FALSE(dispatch({0x03, 0xF0, 0xFF, 0, 0, 6}));
    // Zero asks for 13 bytes where only 6 exist. The 0xFFF0 before it counts as -16, so the order
    // would end at -3, ahead of its own control byte.
    EXPECT_FALSE(dispatch({0x03, 0x00, 0x00, 0, 0, 6}));
}

TEST_F(RdpSecondaryOrdersTest, CacheBitmapV2FlagsAndVariableLengths)
{
    // Extra flags: cache 1, 16 bits (id 4 << 3), height = width (0x80), do not cache (0x800).
    const uint16_t flags = 0x0001 | 4 << 3 | 0x0080 | 0x0800;
    // Width 0x81 0x02: the top bit announces a second byte, and the other seven bits are the high
    // part, giving 0x102. Length 0x41 0x02: the top two bits give the number of further bytes,
    // here one, and the rest again makes 0x102. No height is sent, because the flags say it equals
    // the width.
    UpdateBytes body = {0x81, 0x02, 0x41, 0x02};
    body.resize(body.size() + 0x102, 0x11);
    // The index belongs between the length and the pixels, so it is inserted at offset 4 after the
    // pixels have been appended.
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
    // The top two bits of the first byte count the bytes that follow. 0x81 has two, giving 1 << 16
    // | 2 << 8 | 3 = 0x10203; 0x05 has none; 0xC1 has three, giving 1 << 24 | 2 = 0x1000002.
    for (const Case& c : {Case{{0x81, 0x02, 0x03}, 0x10203}, Case{{0x05}, 5}, Case{{0xC1, 0, 0, 2}, 0x1000002}}) {
        // With flags 0 both width and height are present, so two threes go before the length, and
        // the last zero is the cache index. No pixels follow.
        UpdateBytes b = UpdateBytes{3, 3} + c.bytes + UpdateBytes{0};
        YSmartPtr<wStream> s = YMake<wStream>();
        s->initWithBuffer(b.data(), b.size(), false);
        rdpCacheBitmapV2Order v2{};
        // Lengths past the data fail; the value is read first.
        update_decode_cache_bitmap_rev2(s.get(), &v2, false, 0);
        EXPECT_EQ(v2.bitmapLength, c.value);
    }
}

// The two-byte form has 14 bits for the value, so 16383 is its largest length. In 16384 the one
// set bit falls on the bits that count further bytes, and the value left is 0. The reader then has
// to take the length from what remains in the order, but only if that is exactly width x height x
// 4 bytes.
TEST_F(RdpSecondaryOrdersTest, AnUncompressedTileWhoseLengthOverflowsItsFormTakesTheRestOfTheOrder)
{
    // As xrdp sends a 64 x 64 tile at 32 bits uncompressed: cache 2, 32 bits (id 6 << 3), height =
    // width, the length 16384 written as 0x4000 in the two-byte form (reads as 0), cache index 5.
    const uint16_t flags = 0x0002 | 6 << 3 | 0x0080;
    // length is the field as encoded on the wire, pixelBytes is how much pixel data really
    // follows, and wanted is the bitmapLength the handler should be given.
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
        // Width, length and index only: the height is left out because flag 0x80 makes it equal to
        // the width.
        UpdateBytes body = UpdateBytes{c.width} + c.length + UpdateBytes{0x05};
        body.resize(body.size() + c.pixelBytes, 0x5A);
        // A second order after it is read from its own start.
        UpdateBytes bytes = secondaryOrder(4, flags, body) + secondaryOrder(4, flags, UpdateBytes{1, 4, 6, 1, 2, 3, 4});
        // Both orders share one stream here, unlike in dispatch(), so the second is found only if
        // the first ended at the right byte.
        YSmartPtr<wStream> s = YMake<wStream>();
        s->initWithBuffer(bytes.data(), bytes.size(), false);
        uint32_t lengths[2] = {}, indexes[2] = {};
        int seen = 0;
        // The values are saved while the handler runs, since both orders are dispatched before
        // anything is checked. The seen < 2 test keeps an unexpected third call from writing past
        // the arrays, while the count still shows it.
        update->secondary.onCacheBitmapV2.add([&](void*, rdpCacheBitmapV2Order* o) {
            if (seen < 2) {
                lengths[seen] = o->bitmapLength;
                indexes[seen] = o->cacheIndex;
            }
            ++seen;
        });
        ASSERT_TRUE(update_dispatch_order(update, s.get()));
        ASSERT_TRUE(update_dispatch_order(update, s.get()));
        // The handler refers to locals of this iteration, so it must be removed before they go out
        // of scope and the next case adds its own.
        update->secondary.onCacheBitmapV2.clear();
        EXPECT_EQ(seen, 2);
        EXPECT_EQ(lengths[0], c.wanted);
        EXPECT_EQ(indexes[0], 5u);
        EXPECT_EQ(lengths[1], 4u);
        EXPECT_EQ(indexes[1], 6u);
        // The second order has a body of 7 bytes and so an orderLength of 0. Ending at the last
        // byte shows that neither order was read short or long.
        EXPECT_EQ(ws_position(s.get()), bytes.size());
    }
}

TEST_F(RdpSecondaryOrdersTest, ColourTablesGlyphsAndV3)
{
    // Cache index 7, then the 16-bit colour count, then four bytes for each colour.
    UpdateBytes table = {7};
    addU16(table, 256);
    for (int i = 0; i < 256; ++i)
        table = table + UpdateBytes{uint8_t(i), 0x20, 0x30, 0};
    ASSERT_TRUE(dispatch(secondaryOrder(1, 0, table)));
    // Entry 1 was sent as 0x01, 0x20, 0x30, 0, so the first byte of an entry lands in bits 16 to
    // 23 and the fourth is dropped.
    EXPECT_EQ(r().cacheColorTable.colorTable[1], 0x012030u);
    UpdateBytes short255 = {7, 255, 0};
    // 255 entries need 255 x 4 = 1020 bytes and all of them are there, so the failure comes from
    // the count not being 256 and not from missing data.
    short255.resize(3 + 1020);
    EXPECT_FALSE(dispatch(secondaryOrder(1, 0, short255)));

    // First revision: two glyphs, then the Unicode bytes (flag 0x10).
    UpdateBytes glyphs = {2, 2};
    // Each glyph has index, x, y, width and height as 16-bit values, then its bits. Nine pixels
    // need 2 bytes a row, so two rows make 4 bytes. The first of them repeats the index, which
    // lets the check on aj[0] tell the two glyphs apart.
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
    update->orders.glyphV2 = true;
    // First glyph: index 7, x 0x41 with the sign bit 0x40 set is -1, y 0x80 0x05 is the two-byte
    // form of 5, size 8 x 1, and one byte of bits padded to 4. Second glyph: index 8, x 2, y 0,
    // width 1, height 0x80 0x03 for 3, and three bytes of bits padded to 4.
    UpdateBytes v2 = {7, 0x41, 0x80, 0x05, 8, 1, 0xAA, 0, 0, 0, 8, 0x02, 0x00, 1, 0x80, 0x03, 0xBB, 0, 0, 0};
    // Both revisions arrive as order type 3, and glyphV2 selects how it is read. In 0x0203 the low
    // bits hold cache 3 and the high byte the count of 2.
    ASSERT_TRUE(dispatch(secondaryOrder(3, 0x0203, v2)));
    const rdpCacheGlyphV2Order& g2 = r().cacheGlyphV2;
    EXPECT_EQ(g2.cacheId, 3u);
    EXPECT_EQ(g2.glyphData[0].x, -1);
    EXPECT_EQ(g2.glyphData[0].y, 5);
    EXPECT_EQ(g2.glyphData[1].cy, 3u);
    EXPECT_EQ(g2.glyphData[1].aj[0], 0xBB);
    // The byte cut off is only padding of the second glyph, yet it is part of the order and the
    // read must fail without it.
    EXPECT_FALSE(dispatch(secondaryOrder(3, 0x0203, UpdateBytes(v2.begin(), v2.end() - 1))));

    UpdateBytes v3;
    addU16(v3, 12);
    addU32(v3, 1);
    addU32(v3, 2);
    // 32 bits per pixel, two reserved bytes, then codec 3. Width, height and the 32-bit data
    // length come next.
    v3 = v3 + UpdateBytes{32, 0, 0, 3};
    addU16(v3, 1);
    addU16(v3, 1);
    addU32(v3, 4);
    v3 = v3 + UpdateBytes{1, 2, 3, 4};
    // The low bits of the flags name cache 2 and the id 6 stands for 32 bits, as in the second
    // revision.
    ASSERT_TRUE(dispatch(secondaryOrder(8, 0x0002 | 6 << 3, v3)));
    EXPECT_EQ(r().cacheBitmapV3.bpp, 32u);
    EXPECT_EQ(r().cacheBitmapV3.bitmapData.data[3], 4);
}

TEST_F(RdpSecondaryOrdersTest, Brushes)
{
    // 1 bit per pixel: rows come bottom-up.
    ASSERT_TRUE(dispatch(secondaryOrder(7, 0, {2, 1, 8, 8, 0, 8, 0, 1, 2, 3, 4, 5, 6, 7})));
    // The header takes six bytes: cache entry 2, format 1, 8 x 8, style 0 and the byte count 8.
    // Row 0 of the record is the last byte sent, 7.
    EXPECT_EQ(r().cacheBrush.data[0], 7);
    EXPECT_EQ(r().cacheBrush.data[7], 0);
    EXPECT_EQ(r().cacheBrush.bpp, 1u);
    // Compressed 16-bit: index byte 0x1B picks entries 0, 1, 2, 3.
    UpdateBytes compressed = {2, 4, 8, 8, 0, 24, 0x1B};
    // Two bits for each of 64 pixels make 16 index bytes, of which 0x1B is the first. Four palette
    // entries of 2 bytes follow, so the count is 16 + 8 = 24.
    compressed.resize(7 + 15, 0);
    compressed = compressed + UpdateBytes{0x00, 0x10, 0x01, 0x11, 0x02, 0x22, 0x03, 0x33};
    ASSERT_TRUE(dispatch(secondaryOrder(7, 0, compressed)));
    // A row is 8 pixels x 2 bytes = 16 bytes. Index bytes also come bottom row first, so 0x1B,
    // binary 00 01 10 11, colours the first four pixels of row 7.
    const uint8_t* row7 = r().cacheBrush.data + 7 * 16;
    EXPECT_EQ(UpdateBytes(row7, row7 + 8), (UpdateBytes{0x00, 0x10, 0x01, 0x11, 0x02, 0x22, 0x03, 0x33}));
    // 24 bits of length 28 is read uncompressed: 8 rows of 24 bytes.
    UpdateBytes raw = {2, 5, 8, 8, 0, 28};
    // 28 would be the compressed size, 16 index bytes and four entries of 3 bytes, but 8 x 24 =
    // 192 bytes are supplied. Each row is filled with its own number, so the flip shows in
    // data[0].
    for (int row = 0; row < 8; ++row)
        raw.resize(raw.size() + 24, uint8_t(row));
    ASSERT_TRUE(dispatch(secondaryOrder(7, 0, raw)));
    EXPECT_EQ(r().cacheBrush.data[0], 7);
    // cx 16 reads nothing; 1 bpp of length 7 is logged; both succeed.
    LogCapture logs;
    // Both bodies stop after the six header bytes, so neither brush has any pixel data to read.
    ASSERT_TRUE(dispatch(secondaryOrder(7, 0, {2, 4, 16, 8, 0, 24})));
    ASSERT_TRUE(dispatch(secondaryOrder(7, 0, {2, 1, 8, 8, 0, 7})));
    EXPECT_TRUE(logs.contains("orders", kYLogLevelDebug, "incompatible 1bpp brush of length:7"));
}

TEST_F(RdpSecondaryOrdersTest, AlternateSecondaryOrders)
{
    // Handlers append what they get as text, so the single comparison below checks the values,
    // their order, and that no listed handler ran an extra time.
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
    // The type sits above the two low bits of the control byte: 0x04 is type 1. In 0x8005 the top
    // bit announces a delete list and the rest is id 5. After the size 64 x 32 come the count 2
    // and the indices 3 and 4.
    ASSERT_TRUE(dispatch({0x04, 0x05, 0x80, 64, 0, 32, 0, 2, 0, 3, 0, 4, 0}));
    // 0x1C is type 7. One padding byte, the 16-bit size 4 and two 32-bit totals come before the 4
    // data bytes.
    ASSERT_TRUE(dispatch({0x1C, 0, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3, 4}));
    ASSERT_TRUE(dispatch({0x34, 1, 0, 0, 0}));
    EXPECT_EQ(seen, (std::vector<std::string>{"switch 7", "create 5 -3 -4", "gdi+ end 4", "frame 1"}));
    // Stream bitmaps and GDI+ records are skipped whole.
    ASSERT_TRUE(dispatch({0x08, 0x00, 8, 1, 0, 8, 0, 8, 0, 16, 0, 2, 0, 0xAA, 0xBB}));
    // 13 bytes of header and a block of 2. The call below raises the block size to 3 over the same
    // two bytes, which must fail.
    EXPECT_EQ(used, 15u);
    EXPECT_FALSE(dispatch({0x08, 0x00, 8, 1, 0, 8, 0, 8, 0, 16, 0, 3, 0, 0xAA, 0xBB}));
    // Types above 13 succeed without reading.
    ASSERT_TRUE(dispatch({0x3C, 0xEE}));
    // 0x3C is type 15. Only the control byte is consumed, so 0xEE would be taken as the start of
    // the next order.
    EXPECT_EQ(used, 1u);
    // Cut create-offscreen orders fail.
    EXPECT_FALSE(dispatch({0x04, 0x05, 0x80, 64, 0, 32, 0, 2, 0, 3, 0, 4}));
    // The order above loses half of its last delete index. This one has the top bit of its id
    // clear, so it has no list, and is cut inside the height.
    EXPECT_FALSE(dispatch({0x04, 0x05, 0x00, 64, 0, 32}));
}

// Desktop composition cannot be framed: the orders of its update end with it.
TEST_F(RdpSecondaryOrdersTest, DesktopCompositionEndsTheOrdersOfItsUpdate)
{
    int dstblts = 0;
    update->primary.onDstBlt.add([&](void*, rdpDstBltOrder*) { ++dstblts; });
    // Orders inside the PDU go through the same entry point that the other tests call directly.
    update->dispatchOrder = [this](wStream* s) { return update_dispatch_order(update, s); };
    UpdateBytes pdu;
    addU16(pdu, 0);
    addU16(pdu, 0);
    // Three orders are announced, but the processing must succeed after reading fewer.
    addU16(pdu, 3);
    addU16(pdu, 0);
    // 0x09 0 0x00 is a DstBlt that names its type and changes no field. 0x32 is type 12, desktop
    // composition, with 0xAB 0xCD as its content. The final 0x01 0x00 would repeat the DstBlt, so
    // a count of 2 would mean that reading had gone on past the composition order.
    pdu = pdu + UpdateBytes{0x09, 0, 0x00, 0x32, 0xAB, 0xCD, 0x01, 0x00};
    YSmartPtr<wStream> s = YMake<wStream>();
    s->initWithBuffer(pdu.data(), pdu.size(), false);
    ASSERT_TRUE(update_process_update_pdu(update, s.get()));
    EXPECT_EQ(dstblts, 1);
}

// The sender's orders: the kind the receiver should hold, the bytes, the fields by name.
struct SecondarySenderOrder {
    // Selects the record to compare and the counter expected to rise. "none" marks an order that
    // should reach no handler.
    std::string kind;
    UpdateBytes bytes;
    // Values stay text: decimal for numbers, and '#' with hex digits for bytes, just as the
    // functions below print the receiver's records.
    std::map<std::string, std::string> fields;
    // The start of the script's line, used to name the order when a check fails.
    std::string line;
};

std::vector<SecondarySenderOrder> secondarySenderOrders()
{
    const std::string script = halvane::test::sourcePath("Tests/RDPPeer/secondary_orders.py").string();
    std::istringstream lines(halvane::test::runOnBytes("/usr/bin/python3 " + script + " records", {}));
    std::vector<SecondarySenderOrder> orders;
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::string word, hexBytes;
        SecondarySenderOrder o;
        // Each line holds a leading word that is not kept, the kind, the bytes in hex and then the
        // name=value pairs.
        words >> word >> o.kind >> hexBytes;
        o.bytes = halvane::test::fromHex(hexBytes);
        o.line = line.substr(0, 160);
        for (std::string pair; words >> pair;) {
            // Splits at the first '='. With nothing after it the value is empty, which is also how
            // an empty delete list is printed on the receiver's side.
            const size_t eq = pair.find('=');
            o.fields[pair.substr(0, eq)] = pair.substr(eq + 1);
        }
        orders.push_back(std::move(o));
    }
    return orders;
}

std::string secondarySenderHex(const uint8_t* bytes, size_t length)
{
    return "#" + halvane::test::hex(bytes, length);
}

using SecondarySenderFields = std::map<std::string, std::string>;

// The member's name becomes the key, so renaming a record member also changes the name the script
// has to send. A bool such as compressed prints as 0 or 1.
#define SECONDARY_SENDER_FIELD(record, name) {#name, std::to_string(record.name)}

void secondarySenderGlyphFields(SecondarySenderFields& f, const rdpGlyphEntry* glyphs, uint32_t count)
{
    // The count comes from the decoded record, so the loop stops at 256 whatever it says.
    for (uint32_t i = 0; i < count && i < 256; ++i) {
        const rdpGlyphEntry& g = glyphs[i];
        // Glyphs are numbered from 1: the second one's index is g2_index.
        const std::string n = "g" + std::to_string(i + 1) + "_";
        f.insert({{n + "index", std::to_string(g.cacheIndex)}, {n + "x", std::to_string(g.x)},
                  {n + "y", std::to_string(g.y)}, {n + "cx", std::to_string(g.cx)}, {n + "cy", std::to_string(g.cy)},
                  {n + "cb", std::to_string(g.cb)}, {n + "bits", secondarySenderHex(g.aj, g.cb)}});
    }
}

SecondarySenderFields secondarySenderBitmapFields(const rdpSecondaryRecords& r, const std::string& kind)
{
    if (kind == "cacheBitmap") {
        const rdpCacheBitmapOrder& o = r.cacheBitmap;
        // The eight header bytes are listed even for an uncompressed bitmap. That does no harm, as
        // only fields named by the sender are compared.
        return {SECONDARY_SENDER_FIELD(o, cacheId),      SECONDARY_SENDER_FIELD(o, bitmapWidth), SECONDARY_SENDER_FIELD(o, bitmapHeight),
                SECONDARY_SENDER_FIELD(o, bitmapBpp),    SECONDARY_SENDER_FIELD(o, bitmapLength), SECONDARY_SENDER_FIELD(o, cacheIndex),
                SECONDARY_SENDER_FIELD(o, compressed),   {"header", secondarySenderHex(o.bitmapComprHdr, 8)},
                {"data", secondarySenderHex(o.bitmapDataStream, o.bitmapLength)}};
    }
    if (kind == "cacheBitmapV2") {
        const rdpCacheBitmapV2Order& o = r.cacheBitmapV2;
        return {SECONDARY_SENDER_FIELD(o, cacheId),      SECONDARY_SENDER_FIELD(o, bitmapFlags),
                SECONDARY_SENDER_FIELD(o, key1),         SECONDARY_SENDER_FIELD(o, key2),
                SECONDARY_SENDER_FIELD(o, bitmapBpp),    SECONDARY_SENDER_FIELD(o, bitmapWidth),
                SECONDARY_SENDER_FIELD(o, bitmapHeight), SECONDARY_SENDER_FIELD(o, bitmapLength),
                SECONDARY_SENDER_FIELD(o, cacheIndex),   SECONDARY_SENDER_FIELD(o, compressed),
                SECONDARY_SENDER_FIELD(o, cbCompFirstRowSize), SECONDARY_SENDER_FIELD(o, cbCompMainBodySize),
                SECONDARY_SENDER_FIELD(o, cbScanWidth),  SECONDARY_SENDER_FIELD(o, cbUncompressedSize),
                {"data", secondarySenderHex(o.bitmapDataStream, o.bitmapLength)}};
    }
    const rdpCacheBitmapV3Order& o = r.cacheBitmapV3;
    const rdpBitmapDataEx& d = o.bitmapData;
    // The order and its bitmap data each have a bpp, and a map holds a key once, so the inner one
    // is listed as dataBpp.
    return {SECONDARY_SENDER_FIELD(o, cacheId), SECONDARY_SENDER_FIELD(o, bpp),      SECONDARY_SENDER_FIELD(o, bitmapFlags),
            SECONDARY_SENDER_FIELD(o, cacheIndex), SECONDARY_SENDER_FIELD(o, key1),  SECONDARY_SENDER_FIELD(o, key2),
            {"dataBpp", std::to_string(d.bpp)}, SECONDARY_SENDER_FIELD(d, codecID), SECONDARY_SENDER_FIELD(d, width),
            SECONDARY_SENDER_FIELD(d, height),  SECONDARY_SENDER_FIELD(d, length),   {"data", secondarySenderHex(d.data, d.length)}};
}

SecondarySenderFields secondarySenderCacheFields(const rdpSecondaryRecords& r, const std::string& kind)
{
    if (kind == "colorTable") {
        const rdpCacheColorTableOrder& o = r.cacheColorTable;
        SecondarySenderFields f{SECONDARY_SENDER_FIELD(o, cacheIndex), SECONDARY_SENDER_FIELD(o, numberColors)};
        // All 256 entries are listed, whatever numberColors says.
        for (int i = 0; i < 256; ++i) f["c" + std::to_string(i)] = std::to_string(o.colorTable[i]);
        return f;
    }
    if (kind == "glyph") {
        SecondarySenderFields f{SECONDARY_SENDER_FIELD(r.cacheGlyph, cacheId), SECONDARY_SENDER_FIELD(r.cacheGlyph, cGlyphs)};
        secondarySenderGlyphFields(f, r.cacheGlyph.glyphData, r.cacheGlyph.cGlyphs);
        return f;
    }
    if (kind == "glyphV2") {
        const rdpCacheGlyphV2Order& o = r.cacheGlyphV2;
        SecondarySenderFields f{SECONDARY_SENDER_FIELD(o, cacheId), SECONDARY_SENDER_FIELD(o, flags), SECONDARY_SENDER_FIELD(o, cGlyphs)};
        secondarySenderGlyphFields(f, o.glyphData, o.cGlyphs);
        return f;
    }
    const rdpCacheBrushOrder& o = r.cacheBrush;
    // Eight rows of eight pixels, one byte a row at 1 bit per pixel.
    const size_t bytes = o.bpp == 1 ? 8 : size_t(o.bpp / 8) * 64;
    // The size of data follows from bpp and not from length, because a compressed brush grows when
    // decoded: 24 bytes at 16 bits become 2 x 64 = 128.
    return {SECONDARY_SENDER_FIELD(o, cacheIndex), SECONDARY_SENDER_FIELD(o, bpp),    SECONDARY_SENDER_FIELD(o, cx),
            SECONDARY_SENDER_FIELD(o, cy),         SECONDARY_SENDER_FIELD(o, length), {"data", secondarySenderHex(o.data, bytes)}};
}

SecondarySenderFields secondarySenderAltSecFields(const rdpUpdate* u, const std::string& kind)
{
    const rdpSecondaryRecords& r = u->orders.secondaryRecords;
    if (kind == "offscreen") {
        const rdpCreateOffscreenBitmapOrder& o = r.createOffscreen;
        std::string ids;
        // Joins the indices with commas, so 3 and 4 give "3,4".
        for (uint32_t i = 0; i < o.deleteList.cIndices; ++i)
            ids += (i ? "," : "") + std::to_string(o.deleteList.indices[i]);
        return {SECONDARY_SENDER_FIELD(o, id), SECONDARY_SENDER_FIELD(o, cx), SECONDARY_SENDER_FIELD(o, cy),
                {"cIndices", std::to_string(o.deleteList.cIndices)}, {"deleteList", ids}};
    }
    // Switching the surface has no record of its own; the id is kept directly in the order state.
    if (kind == "switch") return {{"bitmapId", std::to_string(u->orders.switchSurfaceBitmapId)}};
    if (kind == "streamFirst") {
        const rdpStreamBitmapFirstOrder& o = r.streamBitmapFirst;
        return {SECONDARY_SENDER_FIELD(o, bitmapFlags),  SECONDARY_SENDER_FIELD(o, bitmapBpp),  SECONDARY_SENDER_FIELD(o, bitmapType),
                SECONDARY_SENDER_FIELD(o, bitmapWidth),  SECONDARY_SENDER_FIELD(o, bitmapHeight), SECONDARY_SENDER_FIELD(o, bitmapSize),
                SECONDARY_SENDER_FIELD(o, bitmapBlockSize)};
    }
    if (kind == "streamNext") {
        const rdpStreamBitmapNextOrder& o = r.streamBitmapNext;
        return {SECONDARY_SENDER_FIELD(o, bitmapFlags), SECONDARY_SENDER_FIELD(o, bitmapType), SECONDARY_SENDER_FIELD(o, bitmapBlockSize)};
    }
    if (kind == "frame") return {SECONDARY_SENDER_FIELD(r.frameMarker, action)};
    // The six gdiplus kinds all end here and share one record.
    const rdpGdiPlusOrder& o = r.gdiPlus;
    return {SECONDARY_SENDER_FIELD(o, flags),  SECONDARY_SENDER_FIELD(o, cacheType),   SECONDARY_SENDER_FIELD(o, cacheIndex),
            SECONDARY_SENDER_FIELD(o, cbSize), SECONDARY_SENDER_FIELD(o, cbTotalSize), SECONDARY_SENDER_FIELD(o, cbTotalEmfSize)};
}

#undef SECONDARY_SENDER_FIELD

// What the receiver holds after an order of the kind, by the sender's field names.
SecondarySenderFields secondarySenderRecordFields(const rdpUpdate* u, const std::string& kind)
{
    // rfind with position 0 tests for a prefix, so this takes all three bitmap revisions, and
    // "glyph" below takes both glyph revisions.
    if (kind.rfind("cacheBitmap", 0) == 0)
        return secondarySenderBitmapFields(u->orders.secondaryRecords, kind);
    if (kind == "colorTable" || kind.rfind("glyph", 0) == 0 || kind == "brush")
        return secondarySenderCacheFields(u->orders.secondaryRecords, kind);
    if (kind == "none") return {};
    return secondarySenderAltSecFields(u, kind);
}

class RdpSecondaryOrdersSenderTest : public halvane::test::rdp::RdpUpdateTest {
protected:
    auto count(const char* kind)
    {
        // The auto* parameter lets one lambda fit handlers of different record types. Only the
        // pointer kind is captured, so it has to outlive the handler, as the string literals in
        // SetUp do. A key appears in fired only once its handler has run.
        return [this, kind](void*, auto*) { ++fired[kind]; };
    }
    void SetUp() override
    {
        RdpUpdateTest::SetUp();
        rdpUpdateSecondary& s = update->secondary;
        rdpUpdateAltSec& a = update->altsec;
        s.onCacheBitmap.add(count("cacheBitmap")), s.onCacheBitmapV2.add(count("cacheBitmapV2"));
        s.onCacheBitmapV3.add(count("cacheBitmapV3")), s.onCacheColorTable.add(count("colorTable"));
        s.onCacheGlyph.add(count("glyph")), s.onCacheGlyphV2.add(count("glyphV2")), s.onCacheBrush.add(count("brush"));
        a.onCreateOffscreenBitmap.add(count("offscreen")), a.onStreamBitmapFirst.add(count("streamFirst"));
        a.onStreamBitmapNext.add(count("streamNext")), a.onGdiPlusFirst.add(count("gdiplusFirst"));
        a.onGdiPlusNext.add(count("gdiplusNext")), a.onGdiPlusEnd.add(count("gdiplusEnd"));
        a.onGdiPlusCacheFirst.add(count("gdiplusCacheFirst")), a.onGdiPlusCacheNext.add(count("gdiplusCacheNext"));
        a.onGdiPlusCacheEnd.add(count("gdiplusCacheEnd")), a.onFrameMarker.add(count("frame"));
        // This handler is passed an id and not a pointer, so count() cannot supply it.
        update->onSwitchSurface.add([this](void*, uint32_t) { ++fired["switch"]; });
    }
    // The order alone in a buffer of its own size, so that a read past it is caught.
    bool dispatch(const SecondarySenderOrder& o, size_t length)
    {
        // Set again for each order, since both glyph revisions share an order type and a value
        // left from the previous order would select the wrong reader.
        update->orders.glyphV2 = o.kind == "glyphV2";
        // held is a member, so the bytes are still there when the record is compared after the
        // call. They last until the next dispatch replaces them.
        held.assign(o.bytes.begin(), o.bytes.begin() + long(length));
        YSmartPtr<wStream> s = YMake<wStream>();
        s->initWithBuffer(held.data(), held.size(), false);
        const bool ok = update_dispatch_order(update, s.get());
        used = ws_position(s.get());
        return ok;
    }
    std::map<std::string, int> fired;
    UpdateBytes held;
    size_t used = 0;
};

TEST_F(RdpSecondaryOrdersSenderTest, EveryOrderOfTheSenderDecodesToTheRecordItMeant)
{
    HALVANE_REQUIRE_TOOL("python3");
    const std::vector<SecondarySenderOrder> orders = secondarySenderOrders();
    ASSERT_FALSE(orders.empty());
    std::map<std::string, int> sent;
    for (const SecondarySenderOrder& o : orders) {
        SCOPED_TRACE(o.line);
        // Orders of kind "none" are not counted, so the comparison of fired with sent also proves
        // that they reached no handler.
        if (o.kind != "none") ++sent[o.kind];
        ASSERT_TRUE(dispatch(o, o.bytes.size()));
        EXPECT_EQ(used, o.bytes.size()) << "the next order starts right after this one";
        // Both maps add up over the whole run, so equality after each order means that its own
        // handler ran exactly once and no other counted handler ran.
        EXPECT_EQ(fired, sent);
        const SecondarySenderFields record = secondarySenderRecordFields(update, o.kind);
        for (const auto& [name, value] : o.fields) {
            // Asserted first, because at() below would throw for a name the record does not list.
            ASSERT_EQ(record.count(name), 1u) << o.kind << " has no field " << name;
            EXPECT_EQ(record.at(name), value) << o.kind << " " << name;
        }
    }
    // One for each counter registered in SetUp: seven secondary kinds, ten alternate secondary
    // ones and the surface switch.
    EXPECT_EQ(sent.size(), 18u) << "every kind of order";
}

TEST_F(RdpSecondaryOrdersSenderTest, EveryOrderOfTheSenderCutShortFailsWithoutReachingItsList)
{
    HALVANE_REQUIRE_TOOL("python3");
    for (const SecondarySenderOrder& o : secondarySenderOrders()) {
        SCOPED_TRACE(o.line);
        // Tries each proper prefix, starting at 1 so that the control byte is there. This holds
        // for kind "none" as well: such orders must also fail when cut.
        for (size_t length = 1; length < o.bytes.size(); ++length) {
            EXPECT_FALSE(dispatch(o, length)) << length << " of " << o.bytes.size() << " bytes";
            // Stops at the first bad length, as the longer prefixes of the same order would
            // probably repeat the message.
            if (HasFailure()) return;
        }
    }
    // A cut order must fail before its handler is called, so not even one counter may exist.
    EXPECT_TRUE(fired.empty());
}

} // namespace
