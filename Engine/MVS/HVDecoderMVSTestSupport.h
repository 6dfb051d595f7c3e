#pragma once
// Test support of the MVS decoder tests: a framebuffer of one format with its headless layer and
// a decoder, pixels read back in the framebuffer's own form, and the pixels a block of given
// coefficients must show (the transform kernels are checked on their own against a model).

#include "Engine/MVS/HVDecoderMVS.h"
#include "Engine/MVS/HVMVSTestWriter.h"
#include "Engine/ViewerScene/Layers/HVGLFrameBufferLayer.h"
#include "Engine/ViewerScene/Framebuffer/MHVPFrameBufferLayer.h"
#include "RizuDuvadudova/MObject.h"
#include "ZoduDideruz/Bitmap/YBitmapPixelFormat.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace halvane::test {

// Coefficients of one block by frequency; luma set by zigzag position.
struct MVSCoefficients {
    int16_t luma[64] = {}, cb[64] = {}, cr[64] = {};
    MVSCoefficients& set(int zigzag, int16_t value);
    MVSCoefficients& dc(int16_t y, int16_t cbDC, int16_t crDC)
    {
        luma[0] = y;
        cb[0] = cbDC;
        cr[0] = crDC;
        return *this;
    }
};

inline MVSCoefficients& MVSCoefficients::set(int zigzag, int16_t value)
{
    luma[mvsTestFrequency(zigzag)] = value;
    return *this;
}

// A framebuffer layer that counts how often it is locked and unlocked.
class MVSCountingLayer : public YObject, public MHVPFrameBufferLayer {
    Y_IMPLEMENTS_INTERFACES()
public:
    explicit MVSCountingLayer(RFBFramebuffer* shown) : shown_(shown) {}
    YClassName className() const override { return "MVSCountingLayer"; }
    void* cast(YClassName name) const override
    {
        if (name == MObject::kClassName || name == MHVPFrameBufferLayer::kClassName)
            return const_cast<MHVPFrameBufferLayer*>(static_cast<const MHVPFrameBufferLayer*>(this));
        return YObject::cast(name);
    }
    YSmartPtr<RFBFramebuffer> framebuffer() const override { return shown_; }
    void lock() override { ++locks; }
    void unlock() override { ++unlocks; }

    int locks = 0, unlocks = 0;

private:
    YSmartPtr<RFBFramebuffer> shown_;
};

struct MVSFixture {
    explicit MVSFixture(int64_t width, int64_t height, YBitmapPixelFormat format = kYBitmapFormatRGBA32)
    {
        framebuffer = YMake<RFBFramebuffer>(0);
        framebuffer->setInternalFormat(format);
        EXPECT_EQ(framebuffer->setPhysicalSize(width, height), kYResultOK);
        std::memset(framebuffer->pixelData(), 0x33, size_t(framebuffer->byteCount()));
        layer = HVGLFrameBufferLayer::create(framebuffer.get());
        decoder = YMake<HVDecoderMVS>();
    }

    YResult decode(const std::vector<uint8_t>& message, int64_t x, int64_t y, int64_t width, int64_t height)
    {
        // A copy of exactly the message's size, so that a read past it is caught.
        std::unique_ptr<uint8_t[]> exact(new uint8_t[message.size() ? message.size() : 1]);
        if (!message.empty()) std::memcpy(exact.get(), message.data(), message.size());
        return decoder->decode(exact.get(), int64_t(message.size()), layer.get(), x, y, width, height);
    }

    int64_t width() const { return framebuffer->size().width; }
    int64_t height() const { return framebuffer->size().height; }
    // The pixel at (x, y) as the framebuffer stores it.
    uint32_t pixel(int64_t x, int64_t y) const
    {
        int64_t size = YBitmapBytesPerPixel(framebuffer->pixelFormat());
        uint32_t value = 0;
        std::memcpy(&value, framebuffer->pixelData() + y * framebuffer->rowBytes() + x * size, size_t(size));
        return value;
    }
    std::vector<uint32_t> pixels() const
    {
        std::vector<uint32_t> out;
        for (int64_t y = 0; y < height(); ++y)
            for (int64_t x = 0; x < width(); ++x)
                out.push_back(pixel(x, y));
        return out;
    }
    // A colour as the framebuffer stores it.
    uint32_t rgba(uint8_t r, uint8_t g, uint8_t b) const
    {
        const uint32_t word = uint32_t(r) | uint32_t(g) << 8 | uint32_t(b) << 16 | 0xFF000000u;
        switch (framebuffer->pixelFormat()) {
        case kYBitmapFormatBGRA32:
            return YPixelSwap(word);
        case kYBitmapFormatRGB555:
            return YPixel32To555(word);
        case kYBitmapFormatRGB565:
            return YPixel32To565(word);
        default:
            return word;
        }
    }
    // A coded colour (Cb and Cr already times 4).
    uint32_t color(int y, int cb, int cr) const
    {
        uint8_t bytes[4];
        uint32_t pixel = mvs_ycc_to_xrgb_pixel(&decoder->tables(), y, cb, cr);
        std::memcpy(bytes, &pixel, 4);
        return rgba(bytes[0], bytes[1], bytes[2]);
    }
    // The 8 by 8 pixels (R, G, B, 255) of a block of coefficients with the decoder's tables.
    std::vector<uint8_t> blockPixels(const MVSCoefficients& c) const
    {
        alignas(16) int16_t samples[192];
        const HVMVSTables& t = decoder->tables();
        mvs_jpeg_idct_portable(t.lumaQuantization, c.luma, samples, &kHVMVSIDCTConstants);
        mvs_jpeg_idct_portable(t.chromaQuantization, c.cb, samples + 64, &kHVMVSIDCTConstants);
        mvs_jpeg_idct_portable(t.chromaQuantization, c.cr, samples + 128, &kHVMVSIDCTConstants);
        std::vector<uint8_t> out(256);
        mvs_ycc_xrgb_convert_portable(samples, out.data(), &kHVMVSColorConstants);
        return out;
    }
    void expectBlock(int64_t x0, int64_t y0, const MVSCoefficients& c) const
    {
        std::vector<uint8_t> expected = blockPixels(c);
        for (int64_t y = 0; y < 8 && y0 + y < height(); ++y)
            for (int64_t x = 0; x < 8 && x0 + x < width(); ++x) {
                const uint8_t* p = &expected[size_t((y * 8 + x) * 4)];
                ASSERT_EQ(pixel(x0 + x, y0 + y), rgba(p[0], p[1], p[2])) << "block " << x0 << "," << y0 << " at " << x << "," << y;
            }
    }
    // Different colours everywhere, none white or black.
    void fillPattern()
    {
        for (int64_t y = 0; y < height(); ++y)
            for (int64_t x = 0; x < width(); ++x)
                framebuffer->fillRectRGBA(uint32_t(0xFF400000u | ((x * 7 + 1) & 0x7F) | ((y * 5 + 2) & 0x7F) << 8),
                                          YIntRect{x, y, 1, 1});
    }

    YSmartPtr<RFBFramebuffer> framebuffer;
    YSmartPtr<HVGLFrameBufferLayer> layer;
    YSmartPtr<HVDecoderMVS> decoder;
};

} // namespace halvane::test
