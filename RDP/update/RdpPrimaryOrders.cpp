// Primary drawing orders: the control byte's dispatch, field flags, bounds, and one reader per
// kind decoding into the persistent records, each fired at its list.

#include "RDP/update/RdpOrderReaders.h"

#include "RizuDuvadudova/YLog.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr const char* kRdpPrimaryOrdersTag = "orders";
constexpr uint32_t kRdpPrimaryMaxType = 27;
// Field-flag bytes by order type.
constexpr uint8_t kRdpPrimaryFieldBytes[kRdpPrimaryMaxType + 1] = {1, 2, 1, 0, 0, 0, 0, 1, 1, 2, 1, 1, 0, 2,
                                                                   3, 1, 2, 2, 2, 2, 1, 2, 1, 0, 2, 1, 2, 3};

// Reads the fields whose present bits are set, in order; the first missing one logs and makes every
// later read a no-op, so a reader checks `ok` once at the end.
class PrimaryFieldReader {
public:
    PrimaryFieldReader(wStream* s, const rdpOrderInfo* info, const char* reader, const char* prefix)
        : s_(s), flags_(info->fieldFlags), delta_(info->deltaCoordinates), reader_(reader), prefix_(prefix)
    {
    }

    bool ok = true;
    bool has(uint32_t bit) const { return ok && (flags_ & bit) != 0; }

    void coord(uint32_t bit, int32_t& field, const char* name)
    {
        if (!has(bit) || !need(delta_ ? 1 : 2, name)) return;
        if (delta_)
            field += ws_get_i8(s_);
        else
            field = ws_get_i16(s_);
    }
    void u8(uint32_t bit, uint32_t& field, const char* name)
    {
        if (has(bit) && need(1, name)) field = ws_get_u8(s_);
    }
    void u16(uint32_t bit, uint32_t& field, const char* name)
    {
        if (has(bit) && need(2, name)) field = ws_get_u16(s_);
    }
    // An unsigned 16-bit value into a coordinate field.
    void u16Coord(uint32_t bit, int32_t& field, const char* name)
    {
        if (has(bit) && need(2, name)) field = ws_get_u16(s_);
    }
    void u32(uint32_t bit, uint32_t& field, const char* name)
    {
        if (has(bit) && need(4, name)) field = ws_get_u32(s_);
    }
    void rgb(uint32_t bit, uint32_t& field, const char* name)
    {
        if (!has(bit) || !need(3, name)) return;
        const uint32_t b0 = ws_get_u8(s_), b1 = ws_get_u8(s_), b2 = ws_get_u8(s_);
        field = b0 | b1 << 8 | b2 << 16;
    }
    // One byte replacing byte `shift` / 8 of the colour; missing fails without a message.
    void colorByte(uint32_t bit, uint32_t& color, uint32_t shift)
    {
        if (!has(bit)) return;
        if (!ws_has(s_, 1)) {
            ok = false;
            return;
        }
        color = (color & ~(0xFFu << shift)) | uint32_t(ws_get_u8(s_)) << shift;
    }
    void skip(uint32_t bit, uint32_t count, const char* name)
    {
        if (has(bit) && need(count, name)) ws_advance(s_, count);
    }
    // Fields without a message of their own (brushes, data lengths, lists).
    bool quietly(bool read)
    {
        if (!read) ok = false;
        return ok;
    }
    wStream* stream() const { return s_; }
    uint32_t flags() const { return flags_; }
    const char* reader() const { return reader_; }

    bool need(uint64_t count, const char* name)
    {
        if (ws_has(s_, count)) return true;
        YLog(kRdpPrimaryOrdersTag, nullptr, kYLogLevelDebug, "%s: error reading %s->%s", reader_, prefix_, name);
        ok = false;
        return false;
    }

private:
    wStream* s_;
    uint32_t flags_;
    bool delta_;
    const char* reader_;
    const char* prefix_;
};

// One- or two-byte delta of the rectangle and point lists: 7- or 15-bit two's complement.
bool readDeltaValue(wStream* s, int32_t* value)
{
    if (!ws_has(s, 1)) return false;
    const uint8_t first = ws_get_u8(s);
    int32_t v = (first & 0x40) ? int32_t(first & 0x3F) - 0x40 : int32_t(first & 0x3F);
    if (first & 0x80) {
        if (!ws_has(s, 1)) return false;
        v = v * 256 + ws_get_u8(s);
    }
    *value = v;
    return true;
}


void readRect(PrimaryFieldReader& r, int32_t& left, int32_t& top, int32_t& width, int32_t& height)
{
    r.coord(0x01, left, "nLeftRect");
    r.coord(0x02, top, "nTopRect");
    r.coord(0x04, width, "nWidth");
    r.coord(0x08, height, "nHeight");
}

void readBrush(PrimaryFieldReader& r, uint32_t firstBit, rdpOrderBrush* brush)
{
    if (!r.ok) return;
    r.quietly(update_decode_brush(r.stream(), brush, (r.flags() / firstBit) & 0x1F));
}

// The rectangle list behind a Multi order's cbData.
void readRectangles(PrimaryFieldReader& r, uint32_t bit, uint32_t& cbData, rdpDeltaRect* list, uint32_t count)
{
    if (!r.has(bit)) return;
    if (!r.quietly(ws_has(r.stream(), 2))) return;
    cbData = ws_get_u16(r.stream());
    // The list is read within its cbData bytes and the order goes on after them, also when more
    // rectangles are announced than a record holds.
    if (!r.quietly(ws_has(r.stream(), cbData))) return;
    YSmartPtr<wStream> listBytes = YMake<wStream>();
    listBytes->initWithBuffer(r.stream()->cursor, cbData, false);
    if (r.quietly(update_decode_delta_rectangles(listBytes.get(), list, count))) ws_advance(r.stream(), cbData);
}

void readPoints(PrimaryFieldReader& r, uint32_t bit, uint32_t& cbData, uint32_t numPoints,
                std::vector<rdpDeltaPoint>& storage, rdpDeltaPoint*& points)
{
    if (!r.has(bit)) return;
    if (!r.quietly(ws_has(r.stream(), 1))) return;
    cbData = ws_get_u8(r.stream());
    storage.assign(numPoints, rdpDeltaPoint{});
    points = storage.data();
    r.quietly(update_decode_delta_points(r.stream(), points, numPoints));
}

// cbData and its bytes, copied into data.
void readGlyphData(PrimaryFieldReader& r, uint32_t bit, uint32_t& cbData, uint8_t* data)
{
    if (!r.has(bit)) return;
    if (!r.quietly(ws_has(r.stream(), 1))) return;
    const uint32_t count = ws_get_u8(r.stream());
    if (!r.quietly(ws_has(r.stream(), count))) return;
    cbData = count;
    ws_get_bytes(r.stream(), data, count);
}

void splitCacheId(uint32_t& cacheId, uint32_t& colorIndex)
{
    colorIndex = cacheId >> 8;
    cacheId &= 0xFF;
}

template <class Order> void readGlyphBox(PrimaryFieldReader& r, Order* o, uint32_t firstBit)
{
    int32_t* fields[] = {&o->bkLeft, &o->bkTop, &o->bkRight, &o->bkBottom, &o->opLeft, &o->opTop, &o->opRight,
                         &o->opBottom};
    static constexpr const char* kNames[] = {"bkLeft", "bkTop", "bkRight", "bkBottom",
                                             "opLeft", "opTop", "opRight", "opBottom"};
    for (uint32_t i = 0; i < 8; ++i) {
        if (firstBit == 0x10)
            r.coord(firstBit << i, *fields[i], kNames[i]);
        else
            r.u16Coord(firstBit << i, *fields[i], kNames[i]);
    }
}

// The fields FastIndex and FastGlyph share up to their cbData.
template <class Order> void readFastHead(PrimaryFieldReader& r, Order* o, const char* prefix)
{
    r.u8(0x01, o->cacheId, "cacheId");
    if (r.has(0x02)) {
        if (!ws_has(r.stream(), 2)) {
            YLog(kRdpPrimaryOrdersTag, nullptr, kYLogLevelDebug, "%s: error reading %s->ulCharInc or %s->flAccel",
                 r.reader(), prefix, prefix);
            r.ok = false;
        } else {
            o->ulCharInc = ws_get_u8(r.stream());
            o->flAccel = ws_get_u8(r.stream());
        }
    }
    r.rgb(0x04, o->backColor, "backColor");
    r.rgb(0x08, o->foreColor, "foreColor");
    readGlyphBox(r, o, 0x10);
    r.coord(0x1000, o->x, "x");
    r.coord(0x2000, o->y, "y");
}

} // namespace

bool update_read_2byte_signed(wStream* s, int32_t* value)
{
    if (!ws_has(s, 1)) return false;
    const uint8_t first = ws_get_u8(s);
    int32_t magnitude = first & 0x3F;
    if (first & 0x80) {
        if (!ws_has(s, 1)) return false;
        magnitude = magnitude * 256 + ws_get_u8(s);
    }
    *value = (first & 0x40) ? -magnitude : magnitude;
    return true;
}

bool update_read_2byte_unsigned(wStream* s, uint32_t* value)
{
    if (!ws_has(s, 1)) return false;
    const uint8_t first = ws_get_u8(s);
    uint32_t v = first & 0x7F;
    if (first & 0x80) {
        if (!ws_has(s, 1)) return false;
        v = v * 256 + ws_get_u8(s);
    }
    *value = v;
    return true;
}

bool update_decode_brush(wStream* s, rdpOrderBrush* brush, uint32_t bits)
{
    auto byte = [s](uint32_t& field) {
        if (!ws_has(s, 1)) return false;
        field = ws_get_u8(s);
        return true;
    };
    if ((bits & 0x01) && !byte(brush->x)) return false;
    if ((bits & 0x02) && !byte(brush->y)) return false;
    if ((bits & 0x04) && !byte(brush->style)) return false;
    if ((bits & 0x08) && !byte(brush->hatch)) return false;
    if (brush->style & 0x80) {
        static constexpr uint32_t kBpp[16] = {1, 1, 1, 8, 16, 24, 32};
        brush->index = brush->hatch;
        brush->bpp = kBpp[brush->style & 0x0F];
    }
    if (bits & 0x10) {
        if (!ws_has(s, 7)) return false;
        brush->data = brush->pattern;
        for (int row = 7; row >= 1; --row)
            brush->pattern[row] = ws_get_u8(s);
        brush->pattern[0] = uint8_t(brush->hatch);
    }
    return true;
}

bool update_decode_delta_rectangles(wStream* s, rdpDeltaRect* list, uint32_t count)
{
    // The zero bits are laid out for every rectangle announced; the record holds the first 45.
    const uint32_t zeroBytes = (count + 1) / 2;
    count = std::min(count, kRdpDeltaRectCapacity);
    if (!ws_has(s, zeroBytes)) return false;
    const uint8_t* zeroBits = s->cursor;
    ws_advance(s, zeroBytes);
    std::memset(list, 0, sizeof(rdpDeltaRect) * (count + 1));
    for (uint32_t i = 0; i < count; ++i) {
        rdpDeltaRect& rect = list[i + 1];
        const rdpDeltaRect& previous = list[i];
        const uint32_t nibble = (i % 2 == 0) ? zeroBits[i / 2] >> 4 : zeroBits[i / 2] & 0x0F;
        if (!(nibble & 0x8) && !readDeltaValue(s, &rect.left)) return false;
        if (!(nibble & 0x4) && !readDeltaValue(s, &rect.top)) return false;
        if (nibble & 0x2)
            rect.width = previous.width;
        else if (!readDeltaValue(s, &rect.width))
            return false;
        if (nibble & 0x1)
            rect.height = previous.height;
        else if (!readDeltaValue(s, &rect.height))
            return false;
        rect.left += previous.left;
        rect.top += previous.top;
    }
    return true;
}

bool update_decode_delta_points(wStream* s, rdpDeltaPoint* list, uint32_t count)
{
    const uint32_t zeroBytes = (count + 3) / 4;
    if (!ws_has(s, zeroBytes)) return false;
    const uint8_t* zeroBits = s->cursor;
    ws_advance(s, zeroBytes);
    if (count > 0) std::memset(list, 0, sizeof(rdpDeltaPoint) * count);
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t flags = zeroBits[i / 4];
        const uint32_t shift = 2 * (i % 4);
        if (!(flags & (0x80 >> shift)) && !readDeltaValue(s, &list[i].x)) return false;
        if (!(flags & (0x40 >> shift)) && !readDeltaValue(s, &list[i].y)) return false;
    }
    return true;
}

bool update_decode_bounds(wStream* s, rdpOrderBounds* bounds)
{
    if (!ws_has(s, 1)) return false;
    const uint8_t flags = ws_get_u8(s);
    int32_t* edges[] = {&bounds->left, &bounds->top, &bounds->right, &bounds->bottom};
    for (uint32_t i = 0; i < 4; ++i) {
        if (flags & (0x01 << i)) {
            if (!ws_has(s, 2)) return false;
            *edges[i] = ws_get_i16(s);
        } else if (flags & (0x10 << i)) {
            if (!ws_has(s, 1)) return false;
            *edges[i] += ws_get_i8(s);
        }
    }
    return true;
}

bool update_decode_field_flags(wStream* s, rdpOrderInfo* info, uint8_t controlFlags)
{
    int32_t count = kRdpPrimaryFieldBytes[info->orderType];
    if (controlFlags & 0x40) count -= 1;
    if (controlFlags & 0x80) count -= 2;
    count = std::max(count, 0);
    if (!ws_has(s, uint64_t(count))) return false;
    info->fieldFlags = 0;
    for (int32_t i = 0; i < count; ++i)
        info->fieldFlags |= uint32_t(ws_get_u8(s)) << (8 * i);
    return true;
}

bool update_read_dstblt_order(wStream* s, const rdpOrderInfo* info, rdpDstBltOrder* o)
{
    PrimaryFieldReader r(s, info, "update_read_dstblt_order", "dstblt");
    readRect(r, o->nLeftRect, o->nTopRect, o->nWidth, o->nHeight);
    r.u8(0x10, o->bRop, "bRop");
    return r.ok;
}

bool update_read_patblt_order(wStream* s, const rdpOrderInfo* info, rdpPatBltOrder* o)
{
    PrimaryFieldReader r(s, info, "update_read_patblt_order", "patblt");
    readRect(r, o->nLeftRect, o->nTopRect, o->nWidth, o->nHeight);
    r.u8(0x10, o->bRop, "bRop");
    r.rgb(0x20, o->backColor, "backColor");
    r.rgb(0x40, o->foreColor, "foreColor");
    readBrush(r, 0x80, &o->brush);
    return r.ok;
}

bool update_read_scrblt_order(wStream* s, const rdpOrderInfo* info, rdpScrBltOrder* o)
{
    PrimaryFieldReader r(s, info, "update_read_scrblt_order", "scrblt");
    readRect(r, o->nLeftRect, o->nTopRect, o->nWidth, o->nHeight);
    r.u8(0x10, o->bRop, "bRop");
    r.coord(0x20, o->nXSrc, "nXSrc");
    r.coord(0x40, o->nYSrc, "nYSrc");
    return r.ok;
}

bool update_read_draw_nine_grid_order(wStream* s, const rdpOrderInfo* info, rdpDrawNineGridOrder* o)
{
    PrimaryFieldReader r(s, info, "update_read_draw_nine_grid_order", "draw_nine_grid");
    r.coord(0x01, o->srcLeft, "srcLeft");
    r.coord(0x02, o->srcTop, "srcTop");
    r.coord(0x04, o->srcRight, "srcRight");
    r.coord(0x08, o->srcBottom, "srcBottom");
    r.u16(0x10, o->bitmapId, "bitmapId");
    return r.ok;
}

bool update_read_multi_draw_nine_grid_order(wStream* s, const rdpOrderInfo* info, rdpMultiDrawNineGridOrder* o)
{
    constexpr const char* kReader = "update_read_multi_draw_nine_grid_order";
    PrimaryFieldReader r(s, info, kReader, "multi_draw_nine_grid");
    r.coord(0x01, o->srcLeft, "srcLeft");
    r.coord(0x02, o->srcTop, "srcTop");
    r.coord(0x04, o->srcRight, "srcRight");
    r.coord(0x08, o->srcBottom, "srcBottom");
    r.u16(0x10, o->bitmapId, "bitmapId");
    r.u8(0x20, o->nDeltaEntries, "nDeltaEntries");
    if (r.has(0x40)) {
        if (!ws_has(s, 2)) {
            YLog(kRdpPrimaryOrdersTag, nullptr, kYLogLevelDebug, "%s: error reading length %s", kReader,
                 "multi_draw_nine_grid->cbData");
            return false;
        }
        o->cbData = ws_get_u16(s);
        if (!ws_has(s, o->cbData)) {
            YLog(kRdpPrimaryOrdersTag, nullptr, kYLogLevelDebug, "%s: error skipping %d bytes", kReader,
                 int(o->cbData));
            return false;
        }
        ws_advance(s, o->cbData);
    }
    return r.ok;
}

bool update_read_line_to_order(wStream* s, const rdpOrderInfo* info, rdpLineToOrder* o)
{
    PrimaryFieldReader r(s, info, "update_read_line_to_order", "line_to");
    r.u16(0x01, o->backMode, "backMode");
    r.coord(0x02, o->nXStart, "nXStart");
    r.coord(0x04, o->nYStart, "nYStart");
    r.coord(0x08, o->nXEnd, "nXEnd");
    r.coord(0x10, o->nYEnd, "nYEnd");
    r.rgb(0x20, o->backColor, "backColor");
    r.u8(0x40, o->bRop2, "bRop2");
    r.u8(0x80, o->penStyle, "penStyle");
    r.u8(0x100, o->penWidth, "penWidth");
    r.rgb(0x200, o->penColor, "penColor");
    return r.ok;
}

bool update_read_opaque_rect_order(wStream* s, const rdpOrderInfo* info, rdpOpaqueRectOrder* o)
{
    PrimaryFieldReader r(s, info, "update_read_opaque_rect_order", "opaque_rect");
    readRect(r, o->nLeftRect, o->nTopRect, o->nWidth, o->nHeight);
    r.colorByte(0x10, o->color, 0);
    r.colorByte(0x20, o->color, 8);
    r.colorByte(0x40, o->color, 16);
    return r.ok;
}

bool update_read_save_bitmap_order(wStream* s, const rdpOrderInfo* info, rdpSaveBitmapOrder* o)
{
    PrimaryFieldReader r(s, info, "update_read_save_bitmap_order", "save_bitmap");
    r.u32(0x01, o->savedBitmapPosition, "savedBitmapPosition");
    r.coord(0x02, o->nLeftRect, "nLeftRect");
    r.coord(0x04, o->nTopRect, "nTopRect");
    r.coord(0x08, o->nRightRect, "nRightRect");
    r.coord(0x10, o->nBottomRect, "nBottomRect");
    r.u8(0x20, o->operation, "operation");
    return r.ok;
}

bool update_read_memblt_order(wStream* s, const rdpOrderInfo* info, rdpMemBltOrder* o)
{
    PrimaryFieldReader r(s, info, "update_read_memblt_order", "memblt");
    r.u16(0x01, o->cacheId, "cacheId");
    r.coord(0x02, o->nLeftRect, "nLeftRect");
    r.coord(0x04, o->nTopRect, "nTopRect");
    r.coord(0x08, o->nWidth, "nWidth");
    r.coord(0x10, o->nHeight, "nHeight");
    r.u8(0x20, o->bRop, "bRop");
    r.coord(0x40, o->nXSrc, "nXSrc");
    r.coord(0x80, o->nYSrc, "nYSrc");
    r.u16(0x100, o->cacheIndex, "cacheIndex");
    splitCacheId(o->cacheId, o->colorIndex);
    return r.ok;
}

bool update_read_mem3blt_order(wStream* s, const rdpOrderInfo* info, rdpMem3BltOrder* o)
{
    PrimaryFieldReader r(s, info, "update_read_mem3blt_order", "mem3blt");
    r.u16(0x01, o->cacheId, "cacheId");
    r.coord(0x02, o->nLeftRect, "nLeftRect");
    r.coord(0x04, o->nTopRect, "nTopRect");
    r.coord(0x08, o->nWidth, "nWidth");
    r.coord(0x10, o->nHeight, "nHeight");
    r.u8(0x20, o->bRop, "bRop");
    r.coord(0x40, o->nXSrc, "nXSrc");
    r.coord(0x80, o->nYSrc, "nYSrc");
    r.rgb(0x100, o->backColor, "backColor");
    r.rgb(0x200, o->foreColor, "foreColor");
    readBrush(r, 0x400, &o->brush);
    r.u16(0x8000, o->cacheIndex, "cacheIndex");
    splitCacheId(o->cacheId, o->colorIndex);
    return r.ok;
}

bool update_read_multi_dstblt_order(wStream* s, const rdpOrderInfo* info, rdpMultiDstBltOrder* o)
{
    PrimaryFieldReader r(s, info, "update_read_multi_dstblt_order", "multi_dstblt");
    readRect(r, o->nLeftRect, o->nTopRect, o->nWidth, o->nHeight);
    r.u8(0x10, o->bRop, "bRop");
    r.u8(0x20, o->numRectangles, "numRectangles");
    readRectangles(r, 0x40, o->cbData, o->rectangles, o->numRectangles);
    return r.ok;
}

bool update_read_multi_patblt_order(wStream* s, const rdpOrderInfo* info, rdpMultiPatBltOrder* o)
{
    PrimaryFieldReader r(s, info, "update_read_multi_patblt_order", "multi_patblt");
    readRect(r, o->nLeftRect, o->nTopRect, o->nWidth, o->nHeight);
    r.u8(0x10, o->bRop, "bRop");
    r.rgb(0x20, o->backColor, "backColor");
    r.rgb(0x40, o->foreColor, "foreColor");
    readBrush(r, 0x80, &o->brush);
    r.u8(0x1000, o->numRectangles, "numRectangles");
    readRectangles(r, 0x2000, o->cbData, o->rectangles, o->numRectangles);
    return r.ok;
}

bool update_read_multi_scrblt_order(wStream* s, const rdpOrderInfo* info, rdpMultiScrBltOrder* o)
{
    PrimaryFieldReader r(s, info, "update_read_multi_scrblt_order", "multi_scrblt");
    readRect(r, o->nLeftRect, o->nTopRect, o->nWidth, o->nHeight);
    r.u8(0x10, o->bRop, "bRop");
    r.coord(0x20, o->nXSrc, "nXSrc");
    r.coord(0x40, o->nYSrc, "nYSrc");
    r.u8(0x80, o->numRectangles, "numRectangles");
    readRectangles(r, 0x100, o->cbData, o->rectangles, o->numRectangles);
    return r.ok;
}

bool update_read_multi_opaque_rect_order(wStream* s, const rdpOrderInfo* info, rdpMultiOpaqueRectOrder* o)
{
    PrimaryFieldReader r(s, info, "update_read_multi_opaque_rect_order", "multi_opaque_rect");
    readRect(r, o->nLeftRect, o->nTopRect, o->nWidth, o->nHeight);
    r.colorByte(0x10, o->color, 0);
    r.colorByte(0x20, o->color, 8);
    r.colorByte(0x40, o->color, 16);
    r.u8(0x80, o->numRectangles, "numRectangles");
    readRectangles(r, 0x100, o->cbData, o->rectangles, o->numRectangles);
    return r.ok;
}

bool update_read_fast_index_order(wStream* s, const rdpOrderInfo* info, rdpFastIndexOrder* o)
{
    PrimaryFieldReader r(s, info, "update_read_fast_index_order", "fast_index");
    readFastHead(r, o, "fast_index");
    readGlyphData(r, 0x4000, o->cbData, o->data);
    return r.ok;
}

bool update_read_polygon_sc_order(wStream* s, const rdpOrderInfo* info, rdpPolygonSCOrder* o,
                                  std::vector<rdpDeltaPoint>& storage)
{
    PrimaryFieldReader r(s, info, "update_read_polygon_sc_order", "polygon_sc");
    r.coord(0x01, o->xStart, "xStart");
    r.coord(0x02, o->yStart, "yStart");
    r.u8(0x04, o->bRop2, "bRop2");
    r.u8(0x08, o->fillMode, "fillMode");
    r.rgb(0x10, o->brushColor, "brushColor");
    r.u8(0x20, o->numPoints, "numPoints");
    readPoints(r, 0x40, o->cbData, o->numPoints, storage, o->points);
    return r.ok;
}

bool update_read_polygon_cb_order(wStream* s, const rdpOrderInfo* info, rdpPolygonCBOrder* o,
                                  std::vector<rdpDeltaPoint>& storage)
{
    PrimaryFieldReader r(s, info, "update_read_polygon_cb_order", "polygon_cb");
    r.coord(0x01, o->xStart, "xStart");
    r.coord(0x02, o->yStart, "yStart");
    r.u8(0x04, o->bRop2, "bRop2");
    r.u8(0x08, o->fillMode, "fillMode");
    r.rgb(0x10, o->backColor, "backColor");
    r.rgb(0x20, o->foreColor, "foreColor");
    readBrush(r, 0x40, &o->brush);
    r.u8(0x800, o->numPoints, "numPoints");
    readPoints(r, 0x1000, o->cbData, o->numPoints, storage, o->points);
    o->backMode = (o->bRop2 & 0x80) ? 1 : 2;
    o->bRop2 &= 0x1F;
    return r.ok;
}

bool update_read_polyline_order(wStream* s, const rdpOrderInfo* info, rdpPolylineOrder* o,
                                std::vector<rdpDeltaPoint>& storage)
{
    PrimaryFieldReader r(s, info, "update_read_polyline_order", "polyline");
    r.coord(0x01, o->xStart, "xStart");
    r.coord(0x02, o->yStart, "yStart");
    r.u8(0x04, o->bRop2, "bRop2");
    if (r.has(0x08) && !ws_has(s, 2)) {
        YLog(kRdpPrimaryOrdersTag, nullptr, kYLogLevelDebug, "%s: error reading %s", "update_read_polyline_order",
             "word");
        return false;
    }
    if (r.has(0x08)) ws_advance(s, 2);
    r.rgb(0x10, o->penColor, "penColor");
    r.u8(0x20, o->numPoints, "numPoints");
    readPoints(r, 0x40, o->cbData, o->numPoints, storage, o->points);
    return r.ok;
}

bool update_read_fast_glyph_order(wStream* s, const rdpOrderInfo* info, rdpFastGlyphOrder* o,
                                  std::vector<uint8_t>& bits)
{
    PrimaryFieldReader r(s, info, "update_read_fast_glyph_order", "fast_glyph");
    readFastHead(r, o, "fast_glyph");
    o->cbData = 0;
    if (!r.has(0x4000)) return r.ok;
    readGlyphData(r, 0x4000, o->cbData, o->data);
    // Nothing past the data belongs to the order: it may be the last one of its update.
    if (!r.ok) return false;
    if (o->cbData < 2) return true;
    // The glyph inside the data: index, position, size and bits.
    YSmartPtr<wStream> g = YMake<wStream>();
    g->initWithBuffer(o->data, o->cbData, false);
    rdpGlyphEntry glyph = o->glyph;
    glyph.cacheIndex = ws_get_u8(g.get());
    if (!update_read_2byte_signed(g.get(), &glyph.x) || !update_read_2byte_signed(g.get(), &glyph.y) ||
        !update_read_2byte_unsigned(g.get(), &glyph.cx) || !update_read_2byte_unsigned(g.get(), &glyph.cy))
        return false;
    glyph.cb = ((glyph.cx + 7) / 8 * glyph.cy + 3) & ~3u;
    if (!ws_has(g.get(), glyph.cb)) return false;
    bits.assign(g->cursor, g->cursor + glyph.cb);
    glyph.aj = bits.data();
    o->glyph = glyph;
    return true;
}

bool update_read_ellipse_sc_order(wStream* s, const rdpOrderInfo* info, rdpEllipseSCOrder* o)
{
    PrimaryFieldReader r(s, info, "update_read_ellipse_sc_order", "ellipse_sc");
    r.coord(0x01, o->leftRect, "leftRect");
    r.coord(0x02, o->topRect, "topRect");
    r.coord(0x04, o->rightRect, "rightRect");
    r.coord(0x08, o->bottomRect, "bottomRect");
    r.u8(0x10, o->bRop2, "bRop2");
    r.u8(0x20, o->fillMode, "fillMode");
    r.rgb(0x40, o->color, "color");
    return r.ok;
}

bool update_read_ellipse_cb_order(wStream* s, const rdpOrderInfo* info, rdpEllipseCBOrder* o)
{
    PrimaryFieldReader r(s, info, "update_read_ellipse_cb_order", "ellipse_cb");
    r.coord(0x01, o->leftRect, "leftRect");
    r.coord(0x02, o->topRect, "topRect");
    r.coord(0x04, o->rightRect, "rightRect");
    r.coord(0x08, o->bottomRect, "bottomRect");
    r.u8(0x10, o->bRop2, "bRop2");
    r.u8(0x20, o->fillMode, "fillMode");
    r.rgb(0x40, o->backColor, "backColor");
    r.rgb(0x80, o->foreColor, "foreColor");
    readBrush(r, 0x100, &o->brush);
    return r.ok;
}

bool update_read_glyph_index_order(wStream* s, const rdpOrderInfo* info, rdpGlyphIndexOrder* o)
{
    PrimaryFieldReader r(s, info, "update_read_glyph_index_order", "glyph_index");
    r.u8(0x01, o->cacheId, "cacheId");
    r.u8(0x02, o->flAccel, "flAccel");
    r.u8(0x04, o->ulCharInc, "ulCharInc");
    r.u8(0x08, o->fOpRedundant, "fOpRedundant");
    r.rgb(0x10, o->backColor, "backColor");
    r.rgb(0x20, o->foreColor, "foreColor");
    readGlyphBox(r, o, 0x40);
    readBrush(r, 0x4000, &o->brush);
    r.u16Coord(0x80000, o->x, "x");
    r.u16Coord(0x100000, o->y, "y");
    readGlyphData(r, 0x200000, o->cbData, o->data);
    return r.ok;
}

namespace {

// Decodes the record of the current type and fires its list; types without a record read nothing.
bool updateReadPrimaryRecord(rdpUpdate* u, wStream* s)
{
    rdpPrimaryRecords& p = u->orders.primaryRecords;
    const rdpOrderInfo* info = &p.orderInfo;
    rdpUpdatePrimary& l = u->primary;
    void* c = u->context;
    auto fire = [c](bool ok, auto& list, auto* record) {
        if (ok) list.fire(c, record);
        return ok;
    };
    switch (info->orderType) {
    case 0: return fire(update_read_dstblt_order(s, info, &p.dstblt), l.onDstBlt, &p.dstblt);
    case 1: return fire(update_read_patblt_order(s, info, &p.patblt), l.onPatBlt, &p.patblt);
    case 2: return fire(update_read_scrblt_order(s, info, &p.scrblt), l.onScrBlt, &p.scrblt);
    case 7:
        return fire(update_read_draw_nine_grid_order(s, info, &p.drawNineGrid), l.onDrawNineGrid, &p.drawNineGrid);
    case 8:
        return fire(update_read_multi_draw_nine_grid_order(s, info, &p.multiDrawNineGrid), l.onMultiDrawNineGrid,
                    &p.multiDrawNineGrid);
    case 9: return fire(update_read_line_to_order(s, info, &p.lineTo), l.onLineTo, &p.lineTo);
    case 10: return fire(update_read_opaque_rect_order(s, info, &p.opaqueRect), l.onOpaqueRect, &p.opaqueRect);
    case 11: return fire(update_read_save_bitmap_order(s, info, &p.saveBitmap), l.onSaveBitmap, &p.saveBitmap);
    case 13: return fire(update_read_memblt_order(s, info, &p.memblt), l.onMemBlt, &p.memblt);
    case 14: return fire(update_read_mem3blt_order(s, info, &p.mem3blt), l.onMem3Blt, &p.mem3blt);
    case 15:
        return fire(update_read_multi_dstblt_order(s, info, &p.multiDstblt), l.onMultiDstBlt, &p.multiDstblt);
    case 16:
        return fire(update_read_multi_patblt_order(s, info, &p.multiPatblt), l.onMultiPatBlt, &p.multiPatblt);
    case 17:
        return fire(update_read_multi_scrblt_order(s, info, &p.multiScrblt), l.onMultiScrBlt, &p.multiScrblt);
    case 18:
        return fire(update_read_multi_opaque_rect_order(s, info, &p.multiOpaqueRect), l.onMultiOpaqueRect,
                    &p.multiOpaqueRect);
    case 19: return fire(update_read_fast_index_order(s, info, &p.fastIndex), l.onFastIndex, &p.fastIndex);
    case 20:
        return fire(update_read_polygon_sc_order(s, info, &p.polygonSC, u->orders.polygonSCPoints),
                    l.onPolygonSC, &p.polygonSC);
    case 21:
        return fire(update_read_polygon_cb_order(s, info, &p.polygonCB, u->orders.polygonCBPoints),
                    l.onPolygonCB, &p.polygonCB);
    case 22:
        return fire(update_read_polyline_order(s, info, &p.polyline, u->orders.polylinePoints), l.onPolyline,
                    &p.polyline);
    case 24:
        return fire(update_read_fast_glyph_order(s, info, &p.fastGlyph, u->orders.fastGlyphBits),
                    l.onFastGlyph, &p.fastGlyph);
    case 25: return fire(update_read_ellipse_sc_order(s, info, &p.ellipseSC), l.onEllipseSC, &p.ellipseSC);
    case 26: return fire(update_read_ellipse_cb_order(s, info, &p.ellipseCB), l.onEllipseCB, &p.ellipseCB);
    case 27: return fire(update_read_glyph_index_order(s, info, &p.glyphIndex), l.onGlyphIndex, &p.glyphIndex);
    default: return true;
    }
}

} // namespace

bool update_dispatch_primary(rdpUpdate* update, wStream* s, uint8_t controlFlags)
{
    rdpOrderInfo* info = &update->orders.primaryRecords.orderInfo;
    if (controlFlags & 0x08) {
        if (!ws_has(s, 1)) return false;
        info->orderType = ws_get_u8(s);
    }
    if (info->orderType > kRdpPrimaryMaxType) {
        YLog(kRdpPrimaryOrdersTag, nullptr, kYLogLevelDebug, "Invalid Primary Drawing Order (0x%02X)\n",
             unsigned(info->orderType));
        return false;
    }
    if (!update_decode_field_flags(s, info, controlFlags)) return false;
    const bool bounded = (controlFlags & 0x04) != 0;
    if (bounded) {
        if (!(controlFlags & 0x20) && !update_decode_bounds(s, &info->bounds)) return false;
        update->onSetBounds.fire(update->context, &info->bounds);
    }
    info->deltaCoordinates = (controlFlags & 0x10) != 0;
    if (!updateReadPrimaryRecord(update, s)) return false;
    if (bounded) update->onSetBounds.fire(update->context, nullptr);
    return true;
}

bool update_dispatch_order(rdpUpdate* update, wStream* s)
{
    if (!ws_has(s, 1)) return false;
    const uint8_t controlFlags = ws_get_u8(s);
    if (!(controlFlags & 0x01)) return update_dispatch_altsec(update, s, controlFlags);
    if (controlFlags & 0x02) return update_dispatch_secondary(update, s);
    return update_dispatch_primary(update, s, controlFlags);
}
