// Secondary orders (cache fillers, framed by their own length) and alternate secondary orders
// (offscreen surfaces, nine-grids, streamed bitmaps, GDI+ records, frame markers).

#include "RDP/update/RdpOrderReaders.h"

#include "RizuDuvadudova/YLog.h"

#include <cstring>

namespace {

constexpr const char* kRdpSecondaryOrdersTag = "orders";
// Bits per pixel of the bitmap format ids (brushes) and of the revision 2 and 3 ids.
constexpr uint32_t kRdpSecondaryFormatBpp[16] = {0, 1, 0, 8, 16, 24, 32, 0};
// Differs from the brush table only at id 1, which is a 1-bit format for brushes and unknown here.
// Unknown ids give 0, and all 16 slots exist so that a 4-bit id can index without a check.
constexpr uint32_t kRdpSecondaryRevisionBpp[16] = {0, 0, 0, 8, 16, 24, 32, 0};

// The top two bits of the first byte count the bytes that follow, most significant first.
bool secondaryUnsigned4Byte(wStream* s, uint32_t* value)
{
    if (!ws_has(s, 1)) return false;
    const uint8_t first = ws_get_u8(s);
    // Bytes 0x41 0x02 have a count of 1 and a value of 1 << 8 | 2 = 258. At most three bytes
    // follow, so the value has at most 30 bits and cannot overflow.
    const uint32_t more = first >> 6;
    if (!ws_has(s, more)) return false;
    uint32_t v = first & 0x3F;
    for (uint32_t i = 0; i < more; ++i)
        v = v << 8 | ws_get_u8(s);
    *value = v;
    return true;
}

// xrdp writes the length of an uncompressed bitmap in the two-byte form of its field whatever
// the size, so a 64 x 64 tile at 32 bits (16384 bytes) overflows into the form's count bits and
// reads as 0. A length too short for the bitmap is taken as the bitmap's own size when the rest of
// the order (up to its end by its orderLength) holds exactly that, with or without rows padded to 4.
void rdpSecondaryMendPlainLength(const wStream* s, uint64_t orderEnd, rdpCacheBitmapV2Order* o)
{
    const uint64_t row = uint64_t(o->bitmapWidth) * ((o->bitmapBpp + 7) / 8);
    // At 24 bits a 3 x 2 bitmap has rows of 9 bytes, so plain is 18 and padded is 12 * 2 = 24. The
    // 64-bit arithmetic keeps large sizes from wrapping.
    const uint64_t plain = row * o->bitmapHeight, padded = ((row + 3) & ~uint64_t(3)) * o->bitmapHeight;
    // Only a length that is too short is changed. With an unknown depth the true size cannot be
    // worked out, so the length is left as read.
    if (o->bitmapBpp == 0 || o->bitmapLength >= plain) return;
    const uint64_t at = ws_position(s);
    // Keeps the subtraction below from wrapping, and keeps the length from reaching past the
    // stream.
    if (orderEnd <= at || orderEnd > ws_length(s)) return;
    const uint64_t left = orderEnd - at;
    // Any other remainder leaves the length as read; a guess here could take bytes that are not
    // pixels.
    if (left == plain || left == padded) o->bitmapLength = uint32_t(left);
}

// Each row is rounded up to whole bytes and then the total to a multiple of 4. A 9 x 3 glyph takes
// 2 bytes a row, 6 in all, stored as 8.
uint32_t glyphBitsSize(uint32_t cx, uint32_t cy) { return ((cx + 7) / 8 * cy + 3) & ~3u; }

// A null reader name means that a failed skip is not logged. Nothing is consumed on failure.
bool skipBytes(wStream* s, uint64_t count, const char* reader)
{
    if (ws_has(s, count)) {
        ws_advance(s, count);
        return true;
    }
    if (reader) YLog(kRdpSecondaryOrdersTag, nullptr, kYLogLevelDebug, "%s: error skipping %d bytes", reader, int(count));
    return false;
}

// Points the entries at the bits copied for them; the buffer no longer moves once they refer to it.
void pointGlyphsAtBits(rdpGlyphEntry* glyphs, uint32_t count, std::vector<uint8_t>& bits,
                       const std::vector<uint32_t>& offsets)
{
    for (uint32_t i = 0; i < count; ++i)
        glyphs[i].aj = bits.data() + offsets[i];
}

} // namespace

// Reads the first revision of the bitmap order. The 9 bytes checked here are the whole fixed head,
// including the pad byte that is skipped.
bool update_decode_cache_bitmap(wStream* s, rdpCacheBitmapOrder* o, bool compressed, uint16_t extraFlags)
{
    if (!ws_has(s, 9)) return false;
    o->cacheId = ws_get_u8(s);
    ws_advance(s, 1);
    o->bitmapWidth = ws_get_u8(s);
    o->bitmapHeight = ws_get_u8(s);
    o->bitmapBpp = ws_get_u8(s);
    o->bitmapLength = ws_get_u16(s);
    o->cacheIndex = ws_get_u16(s);
    o->compressed = compressed;
    // Without bit 0x0400 a compressed bitmap starts with an 8-byte header that is counted in
    // bitmapLength. A length of 20 leaves 12 bytes of data, and one below 8 is refused because the
    // subtraction would wrap.
    if (compressed && !(extraFlags & 0x0400)) {
        if (!ws_has(s, 8) || o->bitmapLength < 8) return false;
        ws_get_bytes(s, o->bitmapComprHdr, 8);
        o->bitmapLength -= 8;
    }
    if (!ws_has(s, o->bitmapLength)) return false;
    // Points into the stream's own buffer and copies nothing, so the pointer is good only as long
    // as that buffer is.
    o->bitmapDataStream = s->cursor;
    ws_advance(s, o->bitmapLength);
    return true;
}

bool update_decode_cache_bitmap_rev2(wStream* s, rdpCacheBitmapV2Order* o, bool compressed, uint16_t extraFlags,
                                     uint64_t orderEnd)
{
    // The flags word packs several fields. With 0x04B1 the cache id is 1, format id 6 gives 32
    // bits, bitmapFlags is 9, the height repeats the width, and a compressed bitmap comes without
    // its header.
    o->cacheId = extraFlags & 0x3;
    o->bitmapFlags = extraFlags >> 7;
    o->bitmapBpp = kRdpSecondaryRevisionBpp[(extraFlags >> 3) & 0x0F];
    o->compressed = compressed;
    // The keys are written only with this bit, which listeners see as 0x0002 in bitmapFlags. They
    // should not be used without it.
    if (extraFlags & 0x0100) {
        if (!ws_has(s, 8)) return false;
        o->key1 = ws_get_u32(s);
        o->key2 = ws_get_u32(s);
    }
    if (!update_read_2byte_unsigned(s, &o->bitmapWidth)) return false;
    if (extraFlags & 0x0080)
        o->bitmapHeight = o->bitmapWidth;
    else if (!update_read_2byte_unsigned(s, &o->bitmapHeight))
        return false;
    if (!secondaryUnsigned4Byte(s, &o->bitmapLength) || !update_read_2byte_unsigned(s, &o->cacheIndex)) return false;
    // The index in the stream has to be read first even though it is replaced, or the fields after
    // it would be read from the wrong place.
    if (extraFlags & 0x0800) o->cacheIndex = 0x7FFF;
    // The header's body size takes the place of the length read above. The 8 header bytes are
    // already consumed, so the data starts right after them.
    if (compressed && !(extraFlags & 0x0400)) {
        if (!ws_has(s, 8)) return false;
        o->cbCompFirstRowSize = ws_get_u16(s);
        o->cbCompMainBodySize = ws_get_u16(s);
        o->cbScanWidth = ws_get_u16(s);
        o->cbUncompressedSize = ws_get_u16(s);
        o->bitmapLength = o->cbCompMainBodySize;
    }
    // Must run after all the head fields are read, because it compares the bytes from the current
    // position to the order's end with the bitmap's size.
    if (!compressed) rdpSecondaryMendPlainLength(s, orderEnd, o);
    if (!ws_has(s, o->bitmapLength)) return false;
    o->bitmapDataStream = s->cursor;
    ws_advance(s, o->bitmapLength);
    return true;
}

bool update_decode_cache_bitmap_rev3(wStream* s, rdpCacheBitmapV3Order* o, uint16_t extraFlags,
                                     std::vector<uint8_t>& data)
{
    o->cacheId = extraFlags & 0x3;
    o->bitmapFlags = extraFlags >> 7;
    o->bpp = kRdpSecondaryRevisionBpp[(extraFlags >> 3) & 0x0F];
    // 22 bytes cover the index, both keys and the bitmap's own head: 2 + 8 + 12, with the two
    // skipped bytes included.
    if (!ws_has(s, 22)) return false;
    o->cacheIndex = ws_get_u16(s);
    o->key1 = ws_get_u32(s);
    o->key2 = ws_get_u32(s);
    rdpBitmapDataEx& b = o->bitmapData;
    b.bpp = ws_get_u8(s);
    ws_advance(s, 2);
    b.codecID = ws_get_u8(s);
    b.width = ws_get_u16(s);
    b.height = ws_get_u16(s);
    b.length = ws_get_u32(s);
    // Checked before the copy, so a false length cannot cause a huge allocation.
    if (!ws_has(s, b.length)) return false;
    // Unlike the first two revisions, the pixels are copied. b.data points into the caller's
    // vector, so it holds only until that vector is changed, which the next order of this kind
    // does.
    data.assign(s->cursor, s->cursor + b.length);
    ws_advance(s, b.length);
    b.data = data.data();
    return true;
}

bool update_decode_cache_color_table(wStream* s, rdpCacheColorTableOrder* o)
{
    if (!ws_has(s, 3)) return false;
    o->cacheIndex = ws_get_u8(s);
    o->numberColors = ws_get_u16(s);
    // Only a full table of 256 colours at 4 bytes each is accepted; any other count fails the
    // order.
    if (o->numberColors != 256 || !ws_has(s, 1024)) return false;
    for (uint32_t& colour : o->colorTable) {
        const uint32_t b0 = ws_get_u8(s), b1 = ws_get_u8(s), b2 = ws_get_u8(s);
        ws_advance(s, 1);
        // The first byte ends up highest: 0x10 0x20 0x30 becomes 0x102030. The fourth byte is
        // padding.
        colour = b0 << 16 | b1 << 8 | b2;
    }
    return true;
}

bool update_decode_cache_glyph(wStream* s, rdpCacheGlyphOrder* o, uint16_t extraFlags, std::vector<uint8_t>& bits)
{
    if (!ws_has(s, 2)) return false;
    o->cacheId = ws_get_u8(s);
    o->cGlyphs = ws_get_u8(s);
    // Where each glyph's bits start is noted as an offset, because bits may be reallocated while
    // it grows and pointers taken in the loop would dangle. They are turned into pointers once the
    // loop is done.
    std::vector<uint32_t> offsets(o->cGlyphs);
    bits.clear();
    for (uint32_t i = 0; i < o->cGlyphs; ++i) {
        rdpGlyphEntry& g = o->glyphData[i];
        if (!ws_has(s, 10)) return false;
        g.cacheIndex = ws_get_u16(s);
        g.x = ws_get_i16(s);
        g.y = ws_get_i16(s);
        g.cx = ws_get_u16(s);
        g.cy = ws_get_u16(s);
        g.cb = glyphBitsSize(g.cx, g.cy);
        if (!ws_has(s, g.cb)) return false;
        offsets[i] = uint32_t(bits.size());
        bits.insert(bits.end(), s->cursor, s->cursor + g.cb);
        ws_advance(s, g.cb);
    }
    pointGlyphsAtBits(o->glyphData, o->cGlyphs, bits, offsets);
    // With bit 0x0010 two more bytes follow for each glyph. They are not used, but must be there
    // or the order fails.
    return !(extraFlags & 0x0010) || skipBytes(s, 2ull * o->cGlyphs, nullptr);
}

bool update_decode_cache_glyph_rev2(wStream* s, rdpCacheGlyphV2Order* o, uint16_t extraFlags,
                                    std::vector<uint8_t>& bits)
{
    // This revision has no head of its own; the flags word carries everything. 0x0312 means cache
    // 2, flags 1 and 3 glyphs, and since bit 0x0010 is set, 6 bytes are skipped after them.
    o->cacheId = extraFlags & 0x0F;
    o->flags = (extraFlags >> 4) & 0x0F;
    o->cGlyphs = extraFlags >> 8;
    std::vector<uint32_t> offsets(o->cGlyphs);
    bits.clear();
    for (uint32_t i = 0; i < o->cGlyphs; ++i) {
        rdpGlyphEntry& g = o->glyphData[i];
        if (!ws_has(s, 1)) return false;
        g.cacheIndex = ws_get_u8(s);
        // The position and size have variable length here, so each read checks the stream for
        // itself, in place of the single 10-byte check of the first revision.
        if (!update_read_2byte_signed(s, &g.x) || !update_read_2byte_signed(s, &g.y) || !update_read_2byte_unsigned(s, &g.cx) ||
            !update_read_2byte_unsigned(s, &g.cy))
            return false;
        g.cb = glyphBitsSize(g.cx, g.cy);
        if (!ws_has(s, g.cb)) return false;
        offsets[i] = uint32_t(bits.size());
        bits.insert(bits.end(), s->cursor, s->cursor + g.cb);
        ws_advance(s, g.cb);
    }
    pointGlyphsAtBits(o->glyphData, o->cGlyphs, bits, offsets);
    return !(extraFlags & 0x0010) || skipBytes(s, 2ull * o->cGlyphs, nullptr);
}

// 16 bytes of 2-bit indices into a palette of four pixels that follows them; rows bottom-up.
bool update_expand_brush(wStream* s, uint8_t* data, uint32_t bpp)
{
    // Adding 1 before the division makes 15 and 16 bits both give 2 bytes, while 8, 24 and 32 give
    // 1, 3 and 4.
    const uint32_t bytesPerPixel = (bpp + 1) / 8;
    if (!ws_has(s, 16 + 4 * bytesPerPixel)) return false;
    const uint8_t* indices = s->cursor;
    const uint8_t* palette = s->cursor + 16;
    for (uint32_t row = 0; row < 8; ++row)
        for (uint32_t x = 0; x < 8; ++x) {
            // Each index byte holds four pixels, the leftmost in the top two bits. Pixel x = 5 is
            // in the row's second byte, shifted right by 6 - 2 = 4.
            const uint32_t index = (indices[row * 2 + x / 4] >> (6 - 2 * (x % 4))) & 0x3;
            // The first row read goes to row 7 of the result, which turns the bottom-up rows
            // around. data must have room for 64 pixels.
            std::memcpy(data + ((7 - row) * 8 + x) * bytesPerPixel, palette + index * bytesPerPixel, bytesPerPixel);
        }
    ws_advance(s, 16);
    return true;
}

bool update_decode_cache_brush(wStream* s, rdpCacheBrushOrder* o)
{
    if (!ws_has(s, 6)) return false;
    o->cacheIndex = ws_get_u8(s);
    const uint32_t format = ws_get_u8(s);
    // The mask keeps the index within the table, and the factor turns ids from 8 up into 0. Format
    // 0x13 would otherwise pass for format 3 with 8 bits.
    o->bpp = kRdpSecondaryFormatBpp[format & 0x0F] * (format < 8);
    o->cx = ws_get_u8(s);
    o->cy = ws_get_u8(s);
    o->style = ws_get_u8(s);
    o->length = ws_get_u8(s);
    // Brushes of other sizes are accepted with their head only and data is left untouched. The
    // dispatcher then moves past the unread bytes.
    if (o->cx != 8 || o->cy != 8) return true;
    if (format == 1) {
        if (o->length != 8) {
            YLog(kRdpSecondaryOrdersTag, nullptr, kYLogLevelDebug, "incompatible 1bpp brush of length:%d\n",
                 int(o->length));
            return true;
        }
        if (!ws_has(s, 8)) return false;
        // One byte is one row of 8 pixels. The first byte goes to row 7, as rows arrive bottom-up.
        for (int row = 7; row >= 0; --row)
            o->data[row] = ws_get_u8(s);
        return true;
    }
    // These lengths mark the palette form: 16 index bytes plus four pixels of 1, 2 or 4 bytes, so
    // 20, 24 or 32. Any other length is read as plain pixels.
    if ((format == 3 && o->length == 20) || (format == 4 && o->length == 24) || (format == 6 && o->length == 32))
        return update_expand_brush(s, o->data, o->bpp);
    // Bytes per pixel times 8 pixels, so 24 bits give 24 bytes a row. An unknown depth gives 0,
    // and then no pixels are read.
    const uint32_t rowBytes = o->bpp / 8 * 8;
    if (!ws_has(s, 8ull * rowBytes)) return false;
    for (int row = 7; row >= 0; --row)
        ws_get_bytes(s, o->data + row * rowBytes, rowBytes);
    return true;
}

bool update_decode_create_offscreen(wStream* s, rdpCreateOffscreenBitmapOrder* o, std::vector<uint16_t>& ids)
{
    if (!ws_has(s, 6)) return false;
    const uint16_t flags = ws_get_u16(s);
    // The top bit of the word is not part of the id; it says that a list of surfaces to delete
    // follows.
    o->id = flags & 0x7FFF;
    o->cx = ws_get_u16(s);
    o->cy = ws_get_u16(s);
    rdpOffscreenDeleteList& list = o->deleteList;
    // The record is reused from order to order, so the count is cleared before the early return;
    // otherwise the last order's deletions would be seen again.
    list.cIndices = 0;
    if (!(flags & 0x8000)) return true;
    if (!ws_has(s, 2)) return false;
    const uint32_t count = ws_get_u16(s);
    if (!ws_has(s, 2ull * count)) return false;
    // The vector only grows. sIndices is the room it has and cIndices the number of valid ids, so
    // a list of 2 after one of 5 has 5 and 2.
    if (count > ids.size()) ids.resize(count);
    for (uint32_t i = 0; i < count; ++i)
        ids[i] = ws_get_u16(s);
    list.indices = ids.data();
    list.sIndices = uint32_t(ids.size());
    list.cIndices = count;
    return true;
}

namespace {

// Decodes one order into a record kept in the update object, then tells the listeners. The record
// and its buffers are used again by the next order of that kind, so a listener must copy what it
// wants to keep. False means that the bytes did not fit the layout, and then nothing is fired.
bool secondaryRead(rdpUpdate* u, wStream* s, uint8_t type, uint16_t extraFlags, uint64_t orderEnd)
{
    rdpSecondaryRecords& r = u->orders.secondaryRecords;
    rdpUpdateSecondary& l = u->secondary;
    void* c = u->context;
    switch (type) {
    case 0:
    case 2:
        if (!update_decode_cache_bitmap(s, &r.cacheBitmap, type == 2, extraFlags)) return false;
        l.onCacheBitmap.fire(c, &r.cacheBitmap);
        return true;
    case 1:
        if (!update_decode_cache_color_table(s, &r.cacheColorTable)) return false;
        l.onCacheColorTable.fire(c, &r.cacheColorTable);
        return true;
    case 3:
        // Both glyph layouts arrive under the same type number, so only this setting tells them
        // apart. A wrong value would read one layout as the other.
        if (u->orders.glyphV2) {
            if (!update_decode_cache_glyph_rev2(s, &r.cacheGlyphV2, extraFlags, u->orders.cacheGlyphBits))
                return false;
            l.onCacheGlyphV2.fire(c, &r.cacheGlyphV2);
        } else {
            if (!update_decode_cache_glyph(s, &r.cacheGlyph, extraFlags, u->orders.cacheGlyphBits))
                return false;
            l.onCacheGlyph.fire(c, &r.cacheGlyph);
        }
        return true;
    case 4:
    case 5:
        if (!update_decode_cache_bitmap_rev2(s, &r.cacheBitmapV2, type == 5, extraFlags, orderEnd)) return false;
        l.onCacheBitmapV2.fire(c, &r.cacheBitmapV2);
        return true;
    case 7:
        if (!update_decode_cache_brush(s, &r.cacheBrush)) return false;
        l.onCacheBrush.fire(c, &r.cacheBrush);
        return true;
    case 8:
        if (!update_decode_cache_bitmap_rev3(s, &r.cacheBitmapV3, extraFlags, u->orders.cacheBitmapV3Data))
            return false;
        l.onCacheBitmapV3.fire(c, &r.cacheBitmapV3);
        return true;
    // An unknown type is not an error, because the order's own length lets the dispatcher step
    // over it.
    default: return true;
    }
}

// GDI+ records: the fixed head, then cbSize bytes skipped.
bool altsecGdiPlus(wStream* s, rdpGdiPlusOrder* o, uint32_t type)
{
    // Bytes needed for the fixed head of types 5 to 10. For type 5 that is pad 1 + size 2 + two
    // totals of 4 = 11; type 6 has no totals and needs 3. The rows must match the reads below.
    static constexpr uint32_t kNeed[] = {11, 3, 11, 11, 7, 11};
    static constexpr const char* kLogged[] = {nullptr, "update_read_draw_gdiplus_next_order", nullptr, nullptr,
                                              "update_read_draw_gdiplus_cache_next_order", nullptr};
    const uint32_t i = type - 5;
    if (!ws_has(s, kNeed[i])) return false;
    *o = rdpGdiPlusOrder{};
    if (type <= 7) {
        // Each of the three, DrawGdiPlusNext too, begins with a pad byte.
        ws_advance(s, 1);
        o->cbSize = ws_get_u16(s);
        if (type != 6) {
            o->cbTotalSize = ws_get_u32(s);
            o->cbTotalEmfSize = ws_get_u32(s);
        }
    } else {
        o->flags = ws_get_u8(s);
        o->cacheType = ws_get_u16(s);
        o->cacheIndex = ws_get_u16(s);
        o->cbSize = ws_get_u16(s);
        if (type != 9) o->cbTotalSize = ws_get_u32(s);
    }
    return skipBytes(s, o->cbSize, kLogged[i]);
}

bool altsecStreamFirst(wStream* s, rdpStreamBitmapFirstOrder* o)
{
    constexpr const char* kReader = "update_read_stream_bitmap_first_order";
    // Enough for the short form: 8 bytes of fields and a 2-byte bitmapSize. With flag 0x04 the
    // size takes 4 bytes and is checked again.
    if (!ws_has(s, 10)) return false;
    o->bitmapFlags = ws_get_u8(s);
    o->bitmapBpp = ws_get_u8(s);
    o->bitmapType = ws_get_u16(s);
    o->bitmapWidth = ws_get_u16(s);
    o->bitmapHeight = ws_get_u16(s);
    if (o->bitmapFlags & 0x04) {
        if (!ws_has(s, 4)) return false;
        o->bitmapSize = ws_get_u32(s);
    } else {
        o->bitmapSize = ws_get_u16(s);
    }
    if (!ws_has(s, 2)) {
        YLog(kRdpSecondaryOrdersTag, nullptr, kYLogLevelDebug, "%s: error reading length %s", kReader,
             "stream_bitmap_first->bitmapBlockSize");
        return false;
    }
    o->bitmapBlockSize = ws_get_u16(s);
    return skipBytes(s, o->bitmapBlockSize, kReader);
}

// These orders have no common length field, so each case must consume exactly its own bytes for
// the next order to be found.
bool altsecRead(rdpUpdate* u, wStream* s, uint32_t type)
{
    rdpSecondaryRecords& r = u->orders.secondaryRecords;
    rdpUpdateAltSec& l = u->altsec;
    void* c = u->context;
    switch (type) {
    case 0:
        if (!ws_has(s, 2)) return false;
        u->orders.switchSurfaceBitmapId = ws_get_u16(s);
        u->onSwitchSurface.fire(c, u->orders.switchSurfaceBitmapId);
        return true;
    case 1:
        if (!update_decode_create_offscreen(s, &r.createOffscreen, u->orders.offscreenDeleteIds))
            return false;
        l.onCreateOffscreenBitmap.fire(c, &r.createOffscreen);
        return true;
    case 2:
        if (!altsecStreamFirst(s, &r.streamBitmapFirst)) return false;
        l.onStreamBitmapFirst.fire(c, &r.streamBitmapFirst);
        return true;
    case 3: {
        rdpStreamBitmapNextOrder& o = r.streamBitmapNext;
        if (!ws_has(s, 5)) return false;
        o.bitmapFlags = ws_get_u8(s);
        o.bitmapType = ws_get_u16(s);
        o.bitmapBlockSize = ws_get_u16(s);
        if (!skipBytes(s, o.bitmapBlockSize, "update_read_stream_bitmap_next_order")) return false;
        l.onStreamBitmapNext.fire(c, &o);
        return true;
    }
    case 4: {
        rdpCreateNineGridBitmapOrder& o = r.createNineGrid;
        if (!ws_has(s, 19)) return false;
        o.bitmapBpp = ws_get_u8(s);
        o.bitmapId = ws_get_u16(s);
        o.nineGridInfo.flFlags = ws_get_u32(s);
        o.nineGridInfo.ulLeftWidth = ws_get_u16(s);
        o.nineGridInfo.ulRightWidth = ws_get_u16(s);
        o.nineGridInfo.ulTopHeight = ws_get_u16(s);
        o.nineGridInfo.ulBottomHeight = ws_get_u16(s);
        const uint32_t b0 = ws_get_u8(s), b1 = ws_get_u8(s), b2 = ws_get_u8(s);
        // The first byte is the lowest here, the reverse of the colour table: 0x10 0x20 0x30
        // becomes 0x302010.
        o.nineGridInfo.crTransparent = b0 | b1 << 8 | b2 << 16;
        l.onCreateNineGridBitmap.fire(c, &o);
        return true;
    }
    case 5:
    case 6:
    case 7:
    case 8:
    case 9:
    case 10: {
        if (!altsecGdiPlus(s, &r.gdiPlus, type)) return false;
        // Indexed by type - 5, so the lists must stay in the order of the cases above. All six
        // share one record, and the list that fires is what tells a listener the kind.
        const RdpDelegateList<void*, rdpGdiPlusOrder*>* lists[] = {&l.onGdiPlusFirst,      &l.onGdiPlusNext,
                                                                   &l.onGdiPlusEnd,        &l.onGdiPlusCacheFirst,
                                                                   &l.onGdiPlusCacheNext, &l.onGdiPlusCacheEnd};
        lists[type - 5]->fire(c, &r.gdiPlus);
        return true;
    }
    // Window orders go to a separate reader if one is set. Without one the order fails, as its
    // extent is not known here.
    case 11: return u->windowOrders ? u->windowOrders(s) : false;
    case 12:
        // Desktop composition carries no length: nothing after it can be framed as an order.
        u->orders.ordersEnded = true;
        // Consuming the rest leaves the caller with nothing that could be mistaken for another
        // order.
        ws_advance(s, ws_remaining(s));
        return true;
    case 13:
        if (!ws_has(s, 4)) return false;
        r.frameMarker.action = ws_get_u32(s);
        l.onFrameMarker.fire(c, &r.frameMarker);
        return true;
    default: return true;
    }
}

} // namespace

bool update_dispatch_secondary(rdpUpdate* update, wStream* s)
{
    if (!ws_has(s, 5)) return false;
    const uint64_t start = ws_position(s);
    const int32_t orderLength = ws_get_i16(s);
    const uint16_t extraFlags = ws_get_u16(s);
    const uint8_t type = ws_get_u8(s);
    // The length field leaves out 12 bytes, counted from the start of this header. With start 10
    // and a length of 20 the next order is at 42. The field is signed, and -7 is the smallest
    // value that passes: it ends the order right after its 5 header bytes.
    const int64_t next = int64_t(start) + orderLength + 12;
    // Refuses an end that lies inside the header, which could make the caller go backwards, or one
    // past the stream.
    if (next < int64_t(start) + 5 || uint64_t(next) > ws_length(s)) return false;
    if (!secondaryRead(update, s, type, extraFlags, uint64_t(next))) return false;
    // Moves on by the order's stated length and not by what was read, so unknown types, oddly
    // sized brushes and trailing bytes do not upset the next order.
    ws_move_to(s, uint64_t(next));
    return true;
}

bool update_dispatch_altsec(rdpUpdate* update, wStream* s, uint8_t controlFlags)
{
    // The low two bits of the control byte are not part of the type: 0x36 gives 13, a frame
    // marker.
    return altsecRead(update, s, controlFlags >> 2);
}
