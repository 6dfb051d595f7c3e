#pragma once
// The records of the drawing orders that the caches resolve and the lists they are fired at: the
// primary orders that draw from a cache (MemBlt, Mem3Blt) or with a brush (PatBlt, PolygonSC,
// PolygonCB), the secondary orders that fill the caches and the alternate secondary order that
// makes offscreen surfaces. Each list is fired with the update object's context and the record;
// a record is valid only while its list fires.

#include "RDP/update/RdpDelegateList.h"

#include <cstdint>

class rdpBitmapObject;

struct rdpOrderBrush {
    uint32_t x, y, bpp, style, hatch, index;
    uint8_t* data; // the pattern below, or a cached brush's pixels once the brush cache resolved it
    uint8_t pattern[8];
};

struct rdpDeltaPoint {
    int32_t x, y;
};

struct rdpMemBltOrder {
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
    uint16_t* indices;
};

struct rdpCreateOffscreenBitmapOrder {
    uint32_t id, cx, cy;
    rdpOffscreenDeleteList deleteList;
};

struct rdpUpdatePrimary {
    RdpDelegateList<void*, rdpPatBltOrder*> onPatBlt;
    RdpDelegateList<void*, rdpMemBltOrder*> onMemBlt;
    RdpDelegateList<void*, rdpMem3BltOrder*> onMem3Blt;
    RdpDelegateList<void*, rdpPolygonSCOrder*> onPolygonSC;
    RdpDelegateList<void*, rdpPolygonCBOrder*> onPolygonCB;
};

struct rdpUpdateSecondary {
    RdpDelegateList<void*, rdpCacheBitmapOrder*> onCacheBitmap;
    RdpDelegateList<void*, rdpCacheBitmapV2Order*> onCacheBitmapV2;
    RdpDelegateList<void*, rdpCacheBitmapV3Order*> onCacheBitmapV3;
    RdpDelegateList<void*, rdpCacheColorTableOrder*> onCacheColorTable;
    RdpDelegateList<void*, rdpCacheBrushOrder*> onCacheBrush;
};

struct rdpUpdateAltSec {
    RdpDelegateList<void*, rdpCreateOffscreenBitmapOrder*> onCreateOffscreenBitmap;
};
