#pragma once
// ZlibHex encoding (8): the Hextile tile walk where a tile may also carry its raw pixels (bit
// 0x20) or its Hextile body (bit 0x40) zlib-compressed, each kind on its own connection-long
// stream. Background and foreground carry across plain and compressed tiles and across
// rectangles. Inflated data shorter than the tile needs fails with -1001.

#include "Engine/RFB/Decoders/RFBDecoder.h"
#include "ZoduDideruz/ZLib/YZLibHelper.h"

class RFBDecoderZlibHex : public RFBDecoder {
    Y_DECLARE_CLASS_NAME()
public:
    static void registerClass();

    RFBDecoderZlibHex();
    void* cast(YClassName name) const override;
    YResult decode8(YIntRect rect) override;
    YResult decode16(YIntRect rect) override;
    YResult decode32(const RFBPixelFormat& format, YIntRect rect) override;

    uint32_t background() const { return background_; }
    uint32_t foreground() const { return foreground_; }

private:
    YResult decodeTiles(int32_t size, YIntRect rect);
    YResult decodeTile(int32_t size, YIntRect tile);
    // Reads a length (u16) and that many bytes, inflates them on the stream into the zlib
    // buffer (at most 2048 bytes kept); `produced` receives how many.
    YResult inflateTileData(YZLibHelper* inflater, uint32_t* produced);
    // A Hextile body (background, foreground, sub-rectangles as the subencoding says) from memory.
    YResult drawBody(int32_t size, YIntRect tile, uint8_t subencoding, const uint8_t* body, uint64_t length);

    YSmartPtr<YZLibHelper> rawInflater_;
    YSmartPtr<YZLibHelper> hexInflater_;
    uint32_t background_ = 0;
    uint32_t foreground_ = 0;
};
