#pragma once
// ZRLE encoding (16): one zlib stream for the connection carrying 64 by 64 tiles in raw, solid,
// packed-palette, run-length and palette run-length form. All of a rectangle's compressed bytes
// are inflated before its tiles are walked, so the stream always stands at the next rectangle;
// the walk is bounded by the inflated bytes, runs are cut at the tile's end, and data that does
// not cover the tiles fails with -1001. Raw and solid tiles are written under the layer lock, and
// so are palette and run tiles, which go straight into the rows of a 32-bit bitmap (through a
// scratch tile and the packing copy for a 16-bit one).

#include "Engine/RFB/Decoders/RFBDecoder.h"
#include "ZoduDideruz/ZLib/YZLibHelper.h"

class RFBDecoderZRLE : public RFBDecoder {
    Y_DECLARE_CLASS_NAME()
public:
    static void registerClass();

    RFBDecoderZRLE();
    void* cast(YClassName name) const override;
    YResult decode(const RFBPixelFormat& format, YIntRect rect) override;

private:
    struct Reader;
    // Inflates `length` compressed bytes of the network buffer into the zlib buffer, growing it
    // as the output needs; `produced` receives the inflated length.
    YResult inflateAll(uint32_t length, uint64_t expected, uint64_t* produced);
    YResult decodeTile(Reader& in, YIntRect tile);
    // One CPIXEL as a 32-bit pixel of the bitmap (RGBA32 words for a 16-bit bitmap).
    uint32_t pixelOf(const uint8_t* bytes) const;
    YResult readPalette(Reader& in, int32_t count);
    // The palette and run forms into rows of 32-bit pixels `stride` apart.
    YResult paintTile(Reader& in, YIntRect tile, uint8_t subencoding, uint32_t* rows, int64_t stride);
    YResult packedTile(Reader& in, YIntRect tile, int32_t count, uint32_t* rows, int64_t stride);
    YResult runTile(Reader& in, YIntRect tile, bool withPalette, uint32_t* rows, int64_t stride);

    YSmartPtr<YZLibHelper> inflater_;
    uint32_t palette_[128] = {};
    int32_t cpixel_ = 4;
    int32_t format_ = 0;
};
