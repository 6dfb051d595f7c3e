#pragma once
// An off-screen surface of the graphics pipeline, or (without id, mapping and region) a cache
// entry: 32-bit pixels in rows of 4 x the width rounded up to 4 pixels, and for surfaces of pixel
// format 0x21 an alpha plane of one byte per pixel in rows of the rounded width, filled with
// 0xFF. The invalid region is what changed since the surface was last shown. A surface owns the
// codec contexts its commands made (cache entries make none).

#include "RDP/codec/Region16.h"
#include "RDP/core/RdpCodecs.h"

#include "RizuDuvadudova/YObject.h"

#include <cstdint>
#include <vector>

class RDPGFXSurface : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    static constexpr uint32_t kMaximumSide = 16384;
    static constexpr uint8_t kPixelFormatARGB = 0x21;

    // Null for a side of 0 or above 16384 (nothing allocated) or when memory runs short.
    static YSmartPtr<RDPGFXSurface> make(uint32_t width, uint32_t height, bool alpha, uint32_t format);
    ~RDPGFXSurface() override;
    void* cast(YClassName name) const override;

    // Whether the rectangle (right and bottom exclusive) lies within the surface.
    bool contains(uint32_t left, uint32_t top, uint32_t right, uint32_t bottom) const;
    uint8_t* pixelsAt(uint32_t x, uint32_t y) { return pixels.data() + size_t(y) * scanline + size_t(x) * 4; }
    uint8_t* alphaAt(uint32_t x, uint32_t y) { return alpha.data() + size_t(y) * alphaScanline + x; }
    bool hasAlpha() const { return !alpha.empty(); }
    // Adds the rectangle to the invalid region.
    void invalidate(uint32_t left, uint32_t top, uint32_t right, uint32_t bottom);

    uint16_t surfaceId = 0;
    uint32_t width = 0, height = 0;
    uint32_t scanline = 0, alphaScanline = 0;
    uint32_t format = 0;
    std::vector<uint8_t> pixels;
    std::vector<uint8_t> alpha;
    bool outputMapped = false;
    uint32_t outputOriginX = 0, outputOriginY = 0;
    REGION16 invalidRegion;
    rdpCodecs codecs;

private:
    RDPGFXSurface();
};
