#pragma once
// The records of the graphics pipeline channel "Microsoft::Windows::RDS::Graphics": what each
// server PDU carries once read, handed to the client context, and the result codes of reading.
// Pointers to bitmap data and bitstreams point into the received message.

#include <cstdint>
#include <vector>

inline constexpr uint32_t kRDPGFXUnknownCommand = 11;
inline constexpr uint32_t kRDPGFXNoMemory = 12;
inline constexpr uint32_t kRDPGFXDataTooShort = 13;
inline constexpr uint32_t kRDPGFXInternalError = 1359;

inline constexpr uint16_t kRDPGFXCodecUncompressed = 0x0000;
inline constexpr uint16_t kRDPGFXCodecAVC420 = 0x000B;
inline constexpr uint16_t kRDPGFXCodecAVC444 = 0x000E;
inline constexpr uint16_t kRDPGFXCodecAVC444v2 = 0x000F;

// The switches the session sets before connecting, one byte each.
struct RDPGFXSettings {
    uint8_t thinClient = 0;
    uint8_t smallCache = 0;
    uint8_t h264Allowed = 1;
    uint8_t version10 = 1;  // versions 10 and 10.2
    uint8_t version103 = 1; // version 10.3
};

struct RDPGFXRect16 {
    uint16_t left, top, right, bottom;
};
struct RDPGFXPoint16 {
    uint16_t x, y;
};

struct RDPGFXH264Quant {
    uint8_t qpVal;      // the byte as read
    uint8_t qualityVal;
    uint8_t qp;         // qpVal & 0x3F
    uint8_t progressive; // bit 6
    uint8_t reserved;   // bit 7
};
struct RDPGFXH264Metablock {
    uint32_t numRegionRects = 0;
    std::vector<RDPGFXRect16> regionRects;
    std::vector<RDPGFXH264Quant> quantQualityVals;
};
struct RDPGFXH264Bitstream {
    RDPGFXH264Metablock meta;
    const uint8_t* data = nullptr;
    uint32_t length = 0;
};
struct RDPGFXAVC444 {
    uint32_t cbAvc420EncodedBitstream1 = 0; // the low 30 bits of the info word
    uint8_t LC = 0;                         // its top 2 bits
    RDPGFXH264Bitstream bitstream[2];
};

// WireToSurface1 and WireToSurface2. For WireToSurface2 the rectangle is zero; for
// WireToSurface1 the context id is 0.
struct RDPGFXSurfaceCommand {
    uint32_t surfaceId = 0, codecId = 0, contextId = 0, format = 0;
    uint32_t left = 0, top = 0, right = 0, bottom = 0, width = 0, height = 0;
    uint32_t length = 0;
    const uint8_t* data = nullptr;
    const RDPGFXH264Bitstream* avc420 = nullptr; // codec 0x000B
    const RDPGFXAVC444* avc444 = nullptr;        // codecs 0x000E and 0x000F
};

struct RDPGFXDeleteEncodingContext {
    uint16_t surfaceId;
    uint32_t codecContextId;
};
struct RDPGFXSolidFill {
    uint16_t surfaceId;
    uint8_t b, g, r, xa;
    std::vector<RDPGFXRect16> fillRects;
};
struct RDPGFXSurfaceToSurface {
    uint16_t surfaceIdSrc, surfaceIdDest;
    RDPGFXRect16 rectSrc;
    std::vector<RDPGFXPoint16> destPts;
};
struct RDPGFXSurfaceToCache {
    uint16_t surfaceId;
    uint64_t cacheKey;
    uint16_t cacheSlot;
    RDPGFXRect16 rectSrc;
};
struct RDPGFXCacheToSurface {
    uint16_t cacheSlot, surfaceId;
    std::vector<RDPGFXPoint16> destPts;
};
struct RDPGFXEvictCacheEntry {
    uint16_t cacheSlot;
};
struct RDPGFXCreateSurface {
    uint16_t surfaceId, width, height;
    uint8_t pixelFormat;
};
struct RDPGFXDeleteSurface {
    uint16_t surfaceId;
};
struct RDPGFXStartFrame {
    uint32_t timestamp, frameId;
};
struct RDPGFXEndFrame {
    uint32_t frameId;
};
struct RDPGFXMonitor {
    int32_t left, top, right, bottom;
    uint32_t flags;
};
struct RDPGFXResetGraphics {
    uint32_t width, height, monitorCount;
    std::vector<RDPGFXMonitor> monitors;
};
struct RDPGFXMapSurfaceToOutput {
    uint16_t surfaceId, reserved;
    uint32_t outputOriginX, outputOriginY;
};
struct RDPGFXCacheImportReply {
    uint16_t importedEntriesCount;
    std::vector<uint16_t> cacheSlots;
};
struct RDPGFXMapSurfaceToWindow {
    uint16_t surfaceId;
    uint64_t windowId;
    uint32_t mappedWidth, mappedHeight;
};
