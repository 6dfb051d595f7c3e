#pragma once
// The 8 by 8 block an MVS decoder is working on: its coefficients (Y, Cb and Cr by frequency),
// samples and 32-bit pixels, with the kernels that turn the coefficients into pixels in the byte
// order of the framebuffer's format. Colour and mask blocks are painted straight into the pixels;
// the pixels go into the framebuffer clipped to the rectangle being decoded.

#include "Engine/MVS/HVMVSBitReader.h"
#include "Engine/MVS/HVMVSPixelKernels.h"
#include "Engine/MVS/HVMVSTables.h"
#include "Engine/ViewerScene/Framebuffer/RFBFramebuffer.h"
#include "RizuDuvadudova/YResult.h"

#include <cstdint>
#include <cstring>
#include <memory>

class HVMVSCurrentBlock {
public:
    // All zero.
    HVMVSCurrentBlock();
    ~HVMVSCurrentBlock();
    HVMVSCurrentBlock(const HVMVSCurrentBlock&) = delete;
    HVMVSCurrentBlock& operator=(const HVMVSCurrentBlock&) = delete;

    // The kernels for the framebuffer's format; -1 (and the ones before kept) for a format the
    // codec does not write.
    YResult selectFormat(int32_t format) { return kernels_.select(format); }
    bool redFirst() const { return kernels_.redFirst(); }

    // Plane 0 luma, 1 Cb, 2 Cr; 64 coefficients by frequency each.
    int16_t* coefficients(int32_t plane) { return work_->coefficients[plane]; }
    void clearCoefficients() { std::memset(work_->coefficients, 0, sizeof work_->coefficients); }
    // The coefficients, dequantised with the tables, into the pixels.
    void transform(const HVMVSTables& tables) { kernels_.transform(tables, work_.get()); }

    // Every pixel the one colour. This and the write are inline: they are made for most blocks
    // of an update.
    void fill(uint32_t pixel);
    // A two-colour block: a byte of rows that are all `set`, then a byte of pixels for each
    // other row, its first pixel in the top bit.
    void mask(HVMVSBitReader* data, uint32_t set, uint32_t clear);
    const uint8_t* pixels() const { return work_->pixels; }

    // The pixels at (x, y), at most `width` by `height` of them (8 by 8 at most).
    void write(RFBFramebuffer* framebuffer, int64_t x, int64_t y, int64_t width, int64_t height) const;

private:
    HVMVSPixelKernels kernels_;
    std::unique_ptr<HVMVSWorkBlock> work_;
};

inline void HVMVSCurrentBlock::fill(uint32_t pixel)
{
    uint32_t* out = reinterpret_cast<uint32_t*>(work_->pixels);
    for (int32_t i = 0; i < 64; ++i)
        out[i] = pixel;
}

inline void HVMVSCurrentBlock::write(RFBFramebuffer* framebuffer, int64_t x, int64_t y, int64_t width,
                                     int64_t height) const
{
    YIntRect rect{x, y, width < 8 ? width : 8, height < 8 ? height : 8};
    if (kernels_.redFirst())
        framebuffer->copyPixelsRGBA(work_->pixels, 8, rect);
    else
        framebuffer->copyPixelsBGRA(work_->pixels, 8, rect);
}
