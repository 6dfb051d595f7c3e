#pragma once
// The contract every rectangle decoder follows. The reader makes one decoder per encoding
// (decoderForEncoding: one object per encoding, each with its own state), calls setup once with
// the session's network source and framebuffer layer, then decode for each rectangle of that
// encoding. A decoder reads exactly the rectangle's bytes and writes its pixels straight into
// the framebuffer (whose writes are clipped to the bitmap); 0 means written, a negative code
// ends the update (pixels already written stay).
//
// Server pixels arrive in the framebuffer's own layout, little-endian; 8-bit pixels are BGR233.

#include "Engine/ViewerScene/Framebuffer/RFBFramebuffer.h"
#include "Engine/RFB/Stream/RFBNetworkSource.h"
#include "Engine/RFB/Stream/RFBPixelFormat.h"
#include "RizuDuvadudova/YClassFactory.h"
#include "RizuDuvadudova/YIntRect.h"
#include "RizuDuvadudova/YResult.h"

#include <cstdint>

class RFBDecoder : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    // A new decoder for the encoding number, made through the class factory; null for an
    // encoding without one.
    static YSmartPtr<RFBDecoder> decoderForEncoding(int32_t encoding);
    // Registers a decoder class under its own name and as an implementation of RFBDecoder.
    static void registerDecoder(YClassName name, YClassCreator creator);

    RFBDecoder() = default;
    void* cast(YClassName name) const override;

    // Per pixel size; the base answers -1000 ("FB: unsupported color depth").
    virtual YResult decode8(YIntRect rect);
    virtual YResult decode16(YIntRect rect);
    virtual YResult decode32(const RFBPixelFormat& format, YIntRect rect);
    // Keeps the source and the layer and takes the framebuffer from the layer. 0, or -5 when the
    // layer is no framebuffer layer or the source is missing (nothing is kept then).
    virtual YResult setup(RFBNetworkSource* source, YObject* layer);
    // Dispatches on bits per pixel (8, 16, 32; any other -1000). -1 before setup; -1001 for a
    // rectangle of negative size.
    virtual YResult decode(const RFBPixelFormat& format, YIntRect rect);

    RFBNetworkSource* source() const { return source_.get(); }
    RFBFramebuffer* framebuffer() const { return framebuffer_.get(); }
    YObject* layer() const { return layer_.get(); }

protected:
    // Writes "Fail <file>:<line> with <code> (<text>)" on the console when its verbosity is
    // above 2; returns the code.
    static YResult fail(const char* file, int32_t line, YResult code);
    // Whether setup has run and the rectangle has a size that can be decoded.
    YResult checkReady(YIntRect rect) const;

    // One pixel of P bytes (1, 2, 4) as stored on the wire, little-endian.
    static uint32_t loadPixel(const uint8_t* bytes, int32_t size)
    {
        switch (size) {
        case 1:
            return bytes[0];
        case 2:
            return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8;
        default:
            return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
                   static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
        }
    }
    // Fills with a pixel of the given size through the matching framebuffer fill.
    void fillPixel(int32_t size, uint32_t pixel, YIntRect rect);
    // Copies tightly packed pixels of the given size through the matching framebuffer copy.
    void copyPixels(int32_t size, const uint8_t* pixels, YIntRect rect);
    // A Hextile tile's subencoding bits (plain or ZlibHex), and the length of the background,
    // foreground and sub-rectangle count that follow it.
    static constexpr uint8_t kHextileRaw = 1;
    static constexpr uint8_t kHextileBackgroundSpecified = 2;
    static constexpr uint8_t kHextileForegroundSpecified = 4;
    static constexpr uint8_t kHextileAnySubrects = 8;
    static constexpr uint8_t kHextileSubrectsColoured = 16;
    static uint64_t hextileHeaderLength(uint8_t subencoding, int32_t size)
    {
        const uint64_t pixel = static_cast<uint64_t>(size);
        return ((subencoding & kHextileBackgroundSpecified) ? pixel : 0) +
               ((subencoding & kHextileForegroundSpecified) ? pixel : 0) + ((subencoding & kHextileAnySubrects) ? 1 : 0);
    }
    // The 16 x 16 tiles of a rectangle, row by row, the last of a row or column smaller; stops at
    // the first failure.
    template <typename Decode>
    static YResult forEachHextileTile(YIntRect rect, Decode decode)
    {
        for (int64_t y = 0; y < rect.height; y += 16)
            for (int64_t x = 0; x < rect.width; x += 16) {
                YIntRect tile{rect.x + x, rect.y + y, rect.width - x < 16 ? rect.width - x : 16,
                              rect.height - y < 16 ? rect.height - y : 16};
                if (YResult result = decode(tile); result < 0) return result;
            }
        return kYResultOK;
    }
    // A Hextile tile (plain or ZlibHex) drawn: the background over it, then `count` records of
    // a pixel when `coloured` (it becomes the foreground), then x-y and width-height nibbles,
    // each filled cut to the tile. The caller has checked that the records are there; returns
    // the foreground after the last one. One hold of the framebuffer for the whole tile.
    uint32_t drawHextileTile(int32_t size, YIntRect tile, uint32_t background, const uint8_t* records,
                             uint64_t count, bool coloured, uint32_t foreground);
    // The records' rectangles cut to the tile, each given to fill(pixel, rectangle) with its
    // pixel; returns the foreground after the last one.
    // Inline: the tiles' inner loop.
    template <typename Fill>
    static uint32_t forEachHextileSubrect(int32_t size, YIntRect tile, const uint8_t* records, uint64_t count,
                                          bool coloured, uint32_t foreground, Fill fill)
    {
        const uint64_t step = coloured ? static_cast<uint64_t>(size) + 2 : 2;
        for (uint64_t i = 0; i < count; ++i, records += step) {
            if (coloured) foreground = loadPixel(records, size);
            const int64_t dx = records[step - 2] >> 4, dy = records[step - 2] & 15;
            // Offsets and sizes count in 16 x 16; a smaller tile (a row's or column's last) cuts them.
            if (dx >= tile.width || dy >= tile.height) continue;
            const int64_t width = (records[step - 1] >> 4) + 1, height = (records[step - 1] & 15) + 1;
            fill(foreground,
                 YIntRect{tile.x + dx, tile.y + dy, width < tile.width - dx ? width : tile.width - dx,
                          height < tile.height - dy ? height : tile.height - dy});
        }
        return foreground;
    }
    // The RRE family: count (u32), background, then count sub-rectangles of pixel and x, y, w, h
    // as u16 (RRE) or u8 (compact, CoRRE). Sub-rectangles are read in bounded chunks (the count
    // comes from the server) and clipped to the rectangle.
    YResult decodeRRE(int32_t size, YIntRect rect, bool compact, const char* file);

private:
    YSmartPtr<RFBNetworkSource> source_;
    YSmartPtr<RFBFramebuffer> framebuffer_;
    YSmartPtr<YObject> layer_;
};

// Returns from the calling decoder with the code when the expression fails, logging it.
#define RFB_DECODER_TRY(kFile, expression)                                                                   \
    do {                                                                                                     \
        YResult decoderResult_ = (expression);                                                               \
        if (decoderResult_ < 0) return fail(kFile, __LINE__, decoderResult_);                                \
    } while (0)
