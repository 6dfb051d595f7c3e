/*
 * Plain structs carry each decoded order from its reader to a delegate list of the matching record
 * type, and the list groups follow the split into primary, secondary and alternate secondary
 * orders. Listeners take the record by non-const pointer, so a cache can fill in a bitmap or brush
 * pixels on it. Several records hold raw pointers to points, glyph bits or ids kept elsewhere, so
 * copying a struct copies only the pointer and not what it refers to.
 */
#pragma once
// The records of the drawing orders that the caches resolve and the lists they are fired at: the
// primary orders that draw from a cache (MemBlt, Mem3Blt) or with a brush (PatBlt, PolygonSC,
// PolygonCB), the secondary orders that fill the caches and the alternate secondary order that
// makes offscreen surfaces. Each list is fired with the update object's context and the record;
// a record is valid only while its list fires.

#include "RDP/update/RdpDelegateList.h"

#include <cstdint>

class rdpBitmapObject;

// With bit 7 of style set the brush is a cached one: the low style bits choose bpp and hatch
// supplies index. Style 0x84 with hatch 9 gives bpp 16 and index 9.
struct rdpOrderBrush {
    uint32_t x, y, bpp, style, hatch, index;
    // When this points at pattern it points into the same struct, so a copied brush still refers
    // to the original's pattern until data is set again.
    uint8_t* data; // the pattern below, or a cached brush's pixels once the brush cache resolved it
    // Row 0 is the hatch byte and the seven extra bytes follow in reverse: hatch 0xA5 with 7, 6,
    // 5, 4, 3, 2, 1 is stored as 0xA5, 1, 2, 3, 4, 5, 6, 7.
    uint8_t pattern[8];
};

// Steps are not summed by the decoder. From a start of (100, 100), the steps (10, 0) and (0, -10)
// lead to (110, 100) and then (110, 90).
struct rdpDeltaPoint {
    int32_t x, y;
};

// Unlike the points, left and top are already summed when stored: deltas 10 and 5 give 10 and 15.
// Width and height are plain sizes, repeated from the entry before when absent.
struct rdpDeltaRect {
    int32_t left, top, width, height;
};

// Inclusive edges.
struct rdpOrderBounds {
    // Because right and bottom belong to the area, its width is right - left + 1: edges 0 and 99
    // span 100 pixels.
    int32_t left, top, right, bottom;
};

// Shared by all primary kinds; the type and bounds persist from order to order.
struct rdpOrderInfo {
    // Kept when the control byte has no type-change bit, so such an order is decoded as the same
    // kind as the one before it.
    uint32_t orderType;
    // Bit 0 announces the first field of the order, bit 1 the second, and so on. Flag bytes
    // dropped through the control byte count as zero, which leaves those fields as they were.
    uint32_t fieldFlags;
    // Delta bounds are added to these stored edges: left 300 followed by a delta byte of 0xFF
    // becomes 299.
    rdpOrderBounds bounds;
    // When set, a coordinate is sent as one signed byte added to the stored value, so 100 followed
    // by 0x05 becomes 105.
    bool deltaCoordinates;
};

struct rdpGlyphEntry {
    uint32_t cacheIndex;
    int32_t x, y;
    // cb counts the bytes in aj: a glyph 9 wide and 2 high needs 2 bytes per row, so 4 in all.
    uint32_t cx, cy, cb;
    uint8_t* aj; // 1 bit per pixel, rows padded to bytes; handed to the record's consumer
};

// The arrays sized by this take one entry more, because entry 0 holds the origin and the
// rectangles start at 1.
inline constexpr uint32_t kRdpDeltaRectCapacity = 45;

struct rdpDstBltOrder {
    int32_t nLeftRect, nTopRect, nWidth, nHeight;
    uint32_t bRop;
};

struct rdpScrBltOrder {
    int32_t nLeftRect, nTopRect, nWidth, nHeight;
    uint32_t bRop;
    int32_t nXSrc, nYSrc;
};

struct rdpDrawNineGridOrder {
    int32_t srcLeft, srcTop, srcRight, srcBottom;
    uint32_t bitmapId;
};

struct rdpMultiDrawNineGridOrder {
    int32_t srcLeft, srcTop, srcRight, srcBottom;
    // Only the count and the byte size of the delta list are held here; the struct has no room for
    // the list itself.
    uint32_t bitmapId, nDeltaEntries, cbData;
};

struct rdpLineToOrder {
    uint32_t backMode;
    int32_t nXStart, nYStart, nXEnd, nYEnd;
    uint32_t backColor, bRop2, penStyle, penWidth, penColor;
};

struct rdpOpaqueRectOrder {
    int32_t nLeftRect, nTopRect, nWidth, nHeight;
    // Red is the low byte, so the bytes 0x11, 0x22, 0x33 give 0x332211. Each byte is a field of
    // its own and can change alone.
    uint32_t color;
};

struct rdpSaveBitmapOrder {
    uint32_t savedBitmapPosition;
    int32_t nLeftRect, nTopRect, nRightRect, nBottomRect;
    uint32_t operation;
};

// Multi records: entry 0 of `rectangles` is the origin, 1 to numRectangles the rectangles.
struct rdpMultiDstBltOrder {
    int32_t nLeftRect, nTopRect, nWidth, nHeight;
    uint32_t bRop, numRectangles, cbData;
    rdpDeltaRect rectangles[kRdpDeltaRectCapacity + 1];
};

struct rdpMultiPatBltOrder {
    int32_t nLeftRect, nTopRect, nWidth, nHeight;
    uint32_t bRop, backColor, foreColor;
    rdpOrderBrush brush;
    uint32_t numRectangles, cbData;
    rdpDeltaRect rectangles[kRdpDeltaRectCapacity + 1];
};

struct rdpMultiScrBltOrder {
    int32_t nLeftRect, nTopRect, nWidth, nHeight;
    uint32_t bRop;
    int32_t nXSrc, nYSrc;
    uint32_t numRectangles, cbData;
    rdpDeltaRect rectangles[kRdpDeltaRectCapacity + 1];
};

struct rdpMultiOpaqueRectOrder {
    int32_t nLeftRect, nTopRect, nWidth, nHeight;
    // numRectangles is the count as sent and can exceed the filled entries: an order of 50 keeps
    // 50 here while only 45 are decoded. Loops over rectangles must also stop at
    // kRdpDeltaRectCapacity.
    uint32_t color, numRectangles, cbData;
    rdpDeltaRect rectangles[kRdpDeltaRectCapacity + 1];
};

struct rdpFastIndexOrder {
    uint32_t cacheId, flAccel, ulCharInc, backColor, foreColor;
    int32_t bkLeft, bkTop, bkRight, bkBottom, opLeft, opTop, opRight, opBottom, x, y;
    uint32_t cbData;
    // The length comes as one byte, at most 255, so the data fits.
    uint8_t data[256];
};

struct rdpFastGlyphOrder {
    uint32_t cacheId, flAccel, ulCharInc, backColor, foreColor;
    int32_t bkLeft, bkTop, bkRight, bkBottom, opLeft, opTop, opRight, opBottom, x, y;
    // Zero when the order carries no data, unlike the other fields, which keep their values. With
    // a length of 1 there is no glyph and glyph.aj is null.
    uint32_t cbData;
    uint8_t data[256];
    rdpGlyphEntry glyph; // its aj is owned by the record and replaced by the next glyph
};

struct rdpPolylineOrder {
    int32_t xStart, yStart;
    uint32_t bRop2, penColor, numPoints, cbData;
    rdpDeltaPoint* points;
};

struct rdpEllipseSCOrder {
    int32_t leftRect, topRect, rightRect, bottomRect;
    uint32_t bRop2, fillMode, color;
};

struct rdpEllipseCBOrder {
    int32_t leftRect, topRect, rightRect, bottomRect;
    uint32_t bRop2, fillMode, backColor, foreColor;
    rdpOrderBrush brush;
};

struct rdpGlyphIndexOrder {
    uint32_t cacheId, flAccel, ulCharInc, fOpRedundant, backColor, foreColor;
    int32_t bkLeft, bkTop, bkRight, bkBottom, opLeft, opTop, opRight, opBottom;
    rdpOrderBrush brush;
    // Read as unsigned 16-bit values, so 0xFFF0 is 65520 here and not -16.
    int32_t x, y;
    uint32_t cbData;
    uint8_t data[256];
};

struct rdpMemBltOrder {
    // Both come from one 16-bit field, the low byte cacheId and the high byte colorIndex: 0x0102
    // gives 2 and 1. An order without that field keeps cacheId but resets colorIndex to 0.
    uint32_t cacheId, colorIndex;
    int32_t nLeftRect, nTopRect, nWidth, nHeight;
    uint32_t bRop;
    int32_t nXSrc, nYSrc;
    uint32_t cacheIndex;
    rdpBitmapObject* bitmap; // set by the bitmap cache
};

struct rdpMem3BltOrder {
    uint32_t cacheId, colorIndex;
    int32_t nLeftRect, nTopRect, nWidth, nHeight;
    uint32_t bRop;
    int32_t nXSrc, nYSrc;
    uint32_t backColor, foreColor;
    rdpOrderBrush brush;
    uint32_t cacheIndex;
    rdpBitmapObject* bitmap;
};

struct rdpPatBltOrder {
    int32_t nLeftRect, nTopRect, nWidth, nHeight;
    uint32_t bRop, backColor, foreColor;
    rdpOrderBrush brush;
};

struct rdpPolygonSCOrder {
    int32_t xStart, yStart;
    uint32_t bRop2, fillMode, brushColor, numPoints, cbData;
    rdpDeltaPoint* points;
};

struct rdpPolygonCBOrder {
    int32_t xStart, yStart;
    uint32_t bRop2, fillMode, backColor, foreColor;
    rdpOrderBrush brush;
    uint32_t numPoints, cbData;
    rdpDeltaPoint* points;
    // Taken from the top bit of the byte that carries bRop2: 0x8D gives backMode 1 and bRop2 0x0D.
    uint32_t backMode;
};

struct rdpCacheBitmapOrder {
    uint32_t cacheId, bitmapBpp, bitmapWidth, bitmapHeight, bitmapLength, cacheIndex;
    bool compressed;
    uint8_t bitmapComprHdr[8];
    const uint8_t* bitmapDataStream;
};

struct rdpCacheBitmapV2Order {
    uint32_t cacheId, bitmapFlags, key1, key2, bitmapBpp, bitmapWidth, bitmapHeight, bitmapLength, cacheIndex;
    bool compressed;
    uint32_t cbCompFirstRowSize, cbCompMainBodySize, cbScanWidth, cbUncompressedSize;
    const uint8_t* bitmapDataStream;
};

struct rdpBitmapDataEx {
    uint32_t bpp, codecID, width, height, length;
    uint8_t* data;
};

struct rdpCacheBitmapV3Order {
    uint32_t cacheId, bpp, bitmapFlags, cacheIndex, key1, key2;
    rdpBitmapDataEx bitmapData;
};

struct rdpCacheColorTableOrder {
    uint32_t cacheIndex, numberColors;
    uint32_t colorTable[256]; // red in the low byte
};

struct rdpCacheBrushOrder {
    uint32_t cacheIndex, bpp, cx, cy, style, length;
    uint8_t data[256];
};

struct rdpOffscreenDeleteList {
    uint32_t sIndices; // capacity
    uint32_t cIndices;
    // Refers to a vector that can grow, and growth may move its elements, so this pointer and
    // sIndices have to be set again afterwards.
    uint16_t* indices;
};

struct rdpCreateOffscreenBitmapOrder {
    uint32_t id, cx, cy;
    rdpOffscreenDeleteList deleteList;
};

// There is one list for each primary type that has a record. A type without one, such as 3, can
// still be dispatched successfully but has nothing to fire.
struct rdpUpdatePrimary {
    RdpDelegateList<void*, rdpDstBltOrder*> onDstBlt;
    RdpDelegateList<void*, rdpPatBltOrder*> onPatBlt;
    RdpDelegateList<void*, rdpScrBltOrder*> onScrBlt;
    RdpDelegateList<void*, rdpDrawNineGridOrder*> onDrawNineGrid;
    RdpDelegateList<void*, rdpMultiDrawNineGridOrder*> onMultiDrawNineGrid;
    RdpDelegateList<void*, rdpLineToOrder*> onLineTo;
    RdpDelegateList<void*, rdpOpaqueRectOrder*> onOpaqueRect;
    RdpDelegateList<void*, rdpSaveBitmapOrder*> onSaveBitmap;
    RdpDelegateList<void*, rdpMemBltOrder*> onMemBlt;
    RdpDelegateList<void*, rdpMem3BltOrder*> onMem3Blt;
    RdpDelegateList<void*, rdpMultiDstBltOrder*> onMultiDstBlt;
    RdpDelegateList<void*, rdpMultiPatBltOrder*> onMultiPatBlt;
    RdpDelegateList<void*, rdpMultiScrBltOrder*> onMultiScrBlt;
    RdpDelegateList<void*, rdpMultiOpaqueRectOrder*> onMultiOpaqueRect;
    RdpDelegateList<void*, rdpFastIndexOrder*> onFastIndex;
    RdpDelegateList<void*, rdpPolygonSCOrder*> onPolygonSC;
    RdpDelegateList<void*, rdpPolygonCBOrder*> onPolygonCB;
    RdpDelegateList<void*, rdpPolylineOrder*> onPolyline;
    RdpDelegateList<void*, rdpFastGlyphOrder*> onFastGlyph;
    RdpDelegateList<void*, rdpEllipseSCOrder*> onEllipseSC;
    RdpDelegateList<void*, rdpEllipseCBOrder*> onEllipseCB;
    RdpDelegateList<void*, rdpGlyphIndexOrder*> onGlyphIndex;
};

// The persistent records of the primary orders: an order overwrites only the fields it carries.
struct rdpPrimaryRecords {
    rdpOrderInfo orderInfo;
    rdpDstBltOrder dstblt;
    rdpPatBltOrder patblt;
    rdpScrBltOrder scrblt;
    rdpDrawNineGridOrder drawNineGrid;
    rdpMultiDrawNineGridOrder multiDrawNineGrid;
    rdpLineToOrder lineTo;
    rdpOpaqueRectOrder opaqueRect;
    rdpSaveBitmapOrder saveBitmap;
    rdpMemBltOrder memblt;
    rdpMem3BltOrder mem3blt;
    rdpMultiDstBltOrder multiDstblt;
    rdpMultiPatBltOrder multiPatblt;
    rdpMultiScrBltOrder multiScrblt;
    rdpMultiOpaqueRectOrder multiOpaqueRect;
    rdpFastIndexOrder fastIndex;
    rdpPolygonSCOrder polygonSC;
    rdpPolygonCBOrder polygonCB;
    rdpPolylineOrder polyline;
    rdpFastGlyphOrder fastGlyph;
    rdpEllipseSCOrder ellipseSC;
    rdpEllipseCBOrder ellipseCB;
    rdpGlyphIndexOrder glyphIndex;
};

struct rdpCacheGlyphOrder {
    uint32_t cacheId, cGlyphs;
    // Only the first cGlyphs entries belong to the current order.
    rdpGlyphEntry glyphData[256]; // each aj refers to bits kept until the next glyph order
};

struct rdpCacheGlyphV2Order {
    uint32_t cacheId, flags, cGlyphs;
    rdpGlyphEntry glyphData[256];
};

struct rdpStreamBitmapFirstOrder {
    uint32_t bitmapFlags, bitmapBpp, bitmapType, bitmapWidth, bitmapHeight, bitmapSize, bitmapBlockSize;
};

struct rdpStreamBitmapNextOrder {
    uint32_t bitmapFlags, bitmapType, bitmapBlockSize;
};

struct rdpNineGridBitmapInfo {
    uint32_t flFlags, ulLeftWidth, ulRightWidth, ulTopHeight, ulBottomHeight, crTransparent;
};

struct rdpCreateNineGridBitmapOrder {
    uint32_t bitmapBpp, bitmapId;
    rdpNineGridBitmapInfo nineGridInfo;
};

// The GDI+ records are framed and skipped; only their sizes are kept.
struct rdpGdiPlusOrder {
    uint32_t flags, cacheType, cacheIndex, cbSize, cbTotalSize, cbTotalEmfSize;
};

struct rdpFrameMarkerOrder {
    uint32_t action;
};

struct rdpUpdateSecondary {
    RdpDelegateList<void*, rdpCacheGlyphOrder*> onCacheGlyph;
    RdpDelegateList<void*, rdpCacheGlyphV2Order*> onCacheGlyphV2;
    RdpDelegateList<void*, rdpCacheBitmapOrder*> onCacheBitmap;
    RdpDelegateList<void*, rdpCacheBitmapV2Order*> onCacheBitmapV2;
    RdpDelegateList<void*, rdpCacheBitmapV3Order*> onCacheBitmapV3;
    RdpDelegateList<void*, rdpCacheColorTableOrder*> onCacheColorTable;
    RdpDelegateList<void*, rdpCacheBrushOrder*> onCacheBrush;
};

// The six GDI+ lists share one record type, so a listener knows the stage of the sequence only
// from the list it was added to.
struct rdpUpdateAltSec {
    RdpDelegateList<void*, rdpCreateOffscreenBitmapOrder*> onCreateOffscreenBitmap;
    RdpDelegateList<void*, rdpStreamBitmapFirstOrder*> onStreamBitmapFirst;
    RdpDelegateList<void*, rdpStreamBitmapNextOrder*> onStreamBitmapNext;
    RdpDelegateList<void*, rdpCreateNineGridBitmapOrder*> onCreateNineGridBitmap;
    RdpDelegateList<void*, rdpGdiPlusOrder*> onGdiPlusFirst, onGdiPlusNext, onGdiPlusEnd;
    RdpDelegateList<void*, rdpGdiPlusOrder*> onGdiPlusCacheFirst, onGdiPlusCacheNext, onGdiPlusCacheEnd;
    RdpDelegateList<void*, rdpFrameMarkerOrder*> onFrameMarker;
};

// The records of the secondary and alternate secondary orders, read whole by every order.
struct rdpSecondaryRecords {
    rdpCacheBitmapOrder cacheBitmap;
    rdpCacheBitmapV2Order cacheBitmapV2;
    rdpCacheBitmapV3Order cacheBitmapV3;
    rdpCacheColorTableOrder cacheColorTable;
    rdpCacheGlyphOrder cacheGlyph;
    rdpCacheGlyphV2Order cacheGlyphV2;
    rdpCacheBrushOrder cacheBrush;
    rdpCreateOffscreenBitmapOrder createOffscreen;
    rdpStreamBitmapFirstOrder streamBitmapFirst;
    rdpStreamBitmapNextOrder streamBitmapNext;
    rdpCreateNineGridBitmapOrder createNineGrid;
    // One instance stands for all the GDI+ stages, so a listener that needs sizes from an earlier
    // stage has to copy them.
    rdpGdiPlusOrder gdiPlus;
    rdpFrameMarkerOrder frameMarker;
};
