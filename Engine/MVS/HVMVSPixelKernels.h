#pragma once
// The kernels an MVS decoder turns a block's coefficients into pixels with: the inverse DCT of
// each of the Y, Cb and Cr blocks and the conversion into 32-bit pixels in the byte order of the
// framebuffer's format (R first for RGBA and RGB555 framebuffers, B first for BGRA and RGB565).

#include "Engine/MVS/HVMVSKernels.h"
#include "Engine/MVS/HVMVSTables.h"
#include "RizuDuvadudova/YResult.h"

#include <cstdint>

// Coefficient, sample and pixel blocks of the block being decoded.
struct alignas(16) HVMVSWorkBlock {
    int16_t coefficients[3][64]; // Y, Cb, Cr by frequency
    int16_t samples[3][64];
    uint8_t pixels[64 * 4];
};

class HVMVSPixelKernels {
public:
    // The conversion for the framebuffer's format; -1 (and the one before kept) for a format the
    // codec does not write.
    YResult select(int32_t format);
    bool redFirst() const { return redFirst_; }

    // The block's coefficients, dequantised with the tables, into its samples and pixels.
    void transform(const HVMVSTables& tables, HVMVSWorkBlock* w) const
    {
        idct_(tables.lumaQuantization, w->coefficients[0], w->samples[0], idctConstants_);
        idct_(tables.chromaQuantization, w->coefficients[1], w->samples[1], idctConstants_);
        idct_(tables.chromaQuantization, w->coefficients[2], w->samples[2], idctConstants_);
        convert_(w->samples[0], w->pixels, colorConstants_);
    }

private:
    HVMVSIDCTKernel idct_ = mvs_opt_jpeg_idct_x86_64;
    HVMVSConvertKernel xrgb_ = mvs_opt_ycc_xrgb_convert_x86_64;
    HVMVSConvertKernel xbgr_ = mvs_opt_ycc_xbgr_convert_x86_64;
    HVMVSConvertKernel convert_ = mvs_opt_ycc_xrgb_convert_x86_64;
    bool redFirst_ = true;
    const HVMVSIDCTConstants* idctConstants_ = &kHVMVSIDCTConstants;
    const HVMVSColorConstants* colorConstants_ = &kHVMVSColorConstants;
};
