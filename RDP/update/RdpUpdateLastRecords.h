#pragma once
// The last record of each kind the update object read: the bitmap update (its rectangles kept for
// the next one), the palette, the play-sound PDU, the surface bits and the frame marker. A record
// that points into the stream it came from is valid only while its handlers fire.

#include <cstdint>
#include <vector>

struct rdpBitmapData {
    uint32_t destLeft, destTop, destRight, destBottom;
    uint32_t width, height, bitsPerPixel, flags, bitmapLength;
    uint32_t cbCompFirstRowSize, cbCompMainBodySize, cbScanWidth, cbUncompressedSize;
    const uint8_t* bitmapDataStream;
    bool compressed;
};

struct rdpBitmapUpdate {
    uint32_t capacity = 0;
    uint32_t numberRectangles = 0;
    std::vector<rdpBitmapData> rectangles;
};

struct rdpPaletteEntry {
    uint8_t blue, green, red;
};

struct rdpPalette {
    uint32_t numberColors = 0;
    rdpPaletteEntry entries[256] = {};
};

struct rdpPlaySound {
    uint32_t duration = 0;
    uint32_t frequency = 0;
};

struct rdpSurfaceBits {
    uint32_t cmdType, destLeft, destTop, destRight, destBottom, bpp, codecID, width, height, bitmapDataLength;
    const uint8_t* bitmapData;
};

struct rdpFrameMarker {
    uint32_t frameAction = 0;
    uint32_t frameId = 0;
};

struct rdpUpdateLastRecords {
    rdpBitmapUpdate bitmapUpdate;
    rdpPalette palette;
    rdpPlaySound playSound;
    rdpSurfaceBits surfaceBits{};
    rdpFrameMarker frameMarker;
};
