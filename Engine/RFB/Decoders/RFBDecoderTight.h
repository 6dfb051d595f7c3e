#pragma once
// Tight encoding (7): rectangles filled with one colour, JPEG pictures, or rows compressed on one
// of four zlib streams after a copy, palette or gradient filter. The streams live for the
// decoder's life; the control byte resets any of them. Compressed rows are inflated and drawn a
// bounded chunk at a time. Rectangles wider than 2048 pixels are refused (-1001) before anything
// is read.
//
// Colours are RGBA32 words (red in the low byte): converted rows go straight into a 32-bit bitmap
// in its own byte order (under the layer lock), or through the framebuffer's RGBA copy.

#include "Engine/RFB/Decoders/RFBDecoder.h"

#include <vector>
#include <zlib.h>

class RFBDecoderTight : public RFBDecoder {
    Y_DECLARE_CLASS_NAME()
public:
    static constexpr int64_t kMaximumWidth = 2048;

    static void registerClass();

    RFBDecoderTight();
    ~RFBDecoderTight() override;
    void* cast(YClassName name) const override;
    YResult setup(RFBNetworkSource* source, YObject* layer) override;
    YResult decode(const RFBPixelFormat& format, YIntRect rect) override;

    // The 1 to 3 bytes of a compact length.
    YResult readCompactLength(uint32_t* length);

private:
    enum class Rows { Copy, Palette1, Palette8, Gradient24, Gradient16 };

    YResult resetStreams(uint8_t control);
    uint32_t colorOf(const uint8_t* tpixel) const;
    YResult decodeFill(YIntRect rect);
    YResult decodeJPEG(YIntRect rect);
    YResult decodeBasic(uint8_t control, YIntRect rect);
    YResult readFilter(uint8_t control, int64_t width, int32_t* bits);
    YResult decodeCompressed(int32_t stream, YIntRect rect, uint64_t rowBytes, int32_t bits);
    // Converts `count` rows of the filter's data and writes them to the rows' rectangle: straight
    // into a 32-bit bitmap under the layer lock, else through the framebuffer's RGBA copy.
    void writeRows(const uint8_t* in, uint64_t rowBytes, YIntRect rows, int64_t count);
    // Rows of the filter's data into colours, rows `stride` pixels apart.
    void convertRows(const uint8_t* in, uint64_t rowBytes, int64_t count, int64_t width, uint32_t* out,
                     int64_t stride);
    void gradient24(const uint8_t* in, int64_t width, uint32_t* out);
    void gradient16(const uint8_t* in, int64_t width, uint32_t* out);

    z_stream streams_[4] = {};
    bool active_[4] = {false, false, false, false};
    std::vector<uint8_t> input_;
    int32_t tpixelBytes_ = 4;
    bool rgb555_ = false;
    uint32_t palette_[256] = {};
    int32_t paletteSize_ = 0;
    Rows rows_ = Rows::Copy;
    bool direct_ = false;
    bool swap_ = false;
    uint16_t previousRow_[kMaximumWidth * 3] = {};
};
