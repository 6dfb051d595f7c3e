/*
 * Turns quantised coefficients into samples and samples into 32-bit pixels with plain 16-bit
 * integer steps. The inverse DCT runs one 8-point pass over the rows and then one over the
 * columns; its output keeps six fraction bits, which the colour conversion rounds away at the end.
 * Small helpers imitate single vector instructions, so the order of the sums and the choice
 * between saturating and wrapping are part of the result. The constant tables defined here also
 * feed the vector kernels, which load whole rows of lanes where this code reads lane 0.
 */
#include "Engine/MVS/HVMVSKernels.h"


#define HVMVS_LANES(v) {v, v, v, v, v, v, v, v}

// A signed 16-bit constant over 65536 stays below one half, so larger factors are stored less 1
// and the input is added back: cos(pi/4) is 0.70711, and (0.70711 - 1) * 65536 = -19195.
const HVMVSIDCTConstants kHVMVSIDCTConstants = {{
    HVMVS_LANES(-1259),   // C1: M gives cos(pi/16)
    HVMVS_LANES(12785),   // S1: H gives sin(pi/16)
    HVMVS_LANES(-4988),   // C2: cos(pi/8)
    HVMVS_LANES(25080),   // S2: sin(pi/8)
    HVMVS_LANES(-11044),  // C3: cos(3pi/16)
    HVMVS_LANES(-19195),  // C4: cos(pi/4)
    HVMVS_LANES(-29126),  // C5: cos(5pi/16)
}};

const HVMVSColorConstants kHVMVSColorConstants = {{
    HVMVS_LANES(8192),   // the level shift of 128, six fraction bits
    HVMVS_LANES(18734),  // Cr to G: 0.28586 - 1
    HVMVS_LANES(-22554), // Cb to G: -0.34414
    HVMVS_LANES(-14942), // Cb to B: 0.772 - 1
    HVMVS_LANES(26345),  // Cr to R: 0.402
    HVMVS_LANES(32),     // rounding before the shift by 6
}};

#undef HVMVS_LANES

namespace {

int16_t mvsKernelSat(int32_t value)
{
    return static_cast<int16_t>(value < -32768 ? -32768 : value > 32767 ? 32767 : value);
}
int16_t mvsKernelAdds(int16_t a, int16_t b)
{
    return mvsKernelSat(int32_t(a) + b);
}
int16_t mvsKernelSubs(int16_t a, int16_t b)
{
    return mvsKernelSat(int32_t(a) - b);
}
int16_t mvsKernelAddWrap(int16_t a, int16_t b)
{
    // Wraps modulo 65536, so 32767 + 1 gives -32768 where mvsKernelAdds would stay at 32767.
    return static_cast<int16_t>(static_cast<uint16_t>(a) + static_cast<uint16_t>(b));
}
int16_t mvsKernelSubWrap(int16_t a, int16_t b)
{
    return static_cast<int16_t>(static_cast<uint16_t>(a) - static_cast<uint16_t>(b));
}
// floor(x * c / 65536): the high half of the signed product.
int16_t mvsKernelHigh(int16_t x, int16_t c)
{
    return static_cast<int16_t>((int32_t(x) * c) >> 16);
}
// x times (1 + c / 65536), saturated.
int16_t mvsKernelMul(int16_t x, int16_t c)
{
    // With x = 1000 and c = -19195 the high half is floor(-292.9) = -293, giving 707.
    return mvsKernelAdds(x, mvsKernelHigh(x, c));
}

// One 8-point pass, inputs `stride` apart in frequency order, outputs in position order.
void mvsKernelPass(const int16_t* in, int16_t* out, int32_t stride, const HVMVSIDCTConstants* k)
{
    const int16_t c1 = k->lanes[0][0], s1 = k->lanes[1][0], c2 = k->lanes[2][0], s2 = k->lanes[3][0];
    const int16_t c3 = k->lanes[4][0], c4 = k->lanes[5][0], c5 = k->lanes[6][0];
    int16_t x[8];
    // All eight inputs are copied before any output is written, which lets the row pass work in
    // place.
    for (int32_t i = 0; i < 8; ++i)
        x[i] = in[i * stride];
    // Odd half: frequencies 1, 3, 5 and 7 become g0 to g3, the parts that change sign between
    // mirrored positions.
    int16_t a = mvsKernelMul(mvsKernelSubs(x[3], x[5]), c4), b = mvsKernelMul(mvsKernelAdds(x[3], x[5]), c4);
    int16_t p = mvsKernelAdds(x[7], a), q = mvsKernelAdds(x[1], b);
    int16_t r = mvsKernelSubs(x[7], a), s = mvsKernelSubs(x[1], b);
    // g0 and g3 wrap while their neighbours saturate; the vector pass makes the same choice, and
    // changing one side alone would break equality on large inputs.
    int16_t g0 = mvsKernelAddWrap(mvsKernelMul(q, c1), mvsKernelHigh(p, s1));
    int16_t g3 = mvsKernelSubWrap(mvsKernelMul(p, c1), mvsKernelHigh(q, s1));
    int16_t g1 = mvsKernelSubs(mvsKernelMul(s, c3), mvsKernelMul(r, c5));
    int16_t g2 = mvsKernelAdds(mvsKernelMul(s, c5), mvsKernelMul(r, c3));
    // Even half, from frequencies 0, 4, 2 and 6. With only x[0] = 1000 set, e0 and e1 are 707, the
    // rest is 0 and all eight outputs are 707.
    int16_t e0 = mvsKernelMul(mvsKernelAdds(x[0], x[4]), c4), e1 = mvsKernelMul(mvsKernelSubs(x[0], x[4]), c4);
    int16_t t = mvsKernelAdds(mvsKernelMul(x[2], c2), mvsKernelHigh(x[6], s2));
    int16_t w = mvsKernelSubs(mvsKernelMul(x[6], c2), mvsKernelHigh(x[2], s2));
    int16_t f0 = mvsKernelAdds(e0, t), f3 = mvsKernelSubs(e0, t);
    int16_t f1 = mvsKernelSubs(e1, w), f2 = mvsKernelAdds(e1, w);
    // Positions i and 7 - i share one even and one odd part. g3 is computed with the opposite
    // sign, so position 3 subtracts it and position 4 adds it.
    const int16_t y[8] = {mvsKernelAdds(f0, g0), mvsKernelAdds(f1, g1), mvsKernelAdds(f2, g2), mvsKernelSubs(f3, g3),
                          mvsKernelAdds(f3, g3), mvsKernelSubs(f2, g2), mvsKernelSubs(f1, g1), mvsKernelSubs(f0, g0)};
    for (int32_t i = 0; i < 8; ++i)
        out[i * stride] = y[i];
}

uint8_t mvsKernelChannel(int16_t value)
{
    // The sum has to saturate: 32767 + 32 wrapped would turn negative and give 0 instead of 255.
    int16_t shifted = static_cast<int16_t>(mvsKernelAdds(value, 32) >> 6);
    return static_cast<uint8_t>(shifted < 0 ? 0 : shifted > 255 ? 255 : shifted);
}

void mvsKernelConvert(const int16_t* samples, uint8_t* pixels, const HVMVSColorConstants* k, bool redFirst)
{
    const int16_t level = k->lanes[0][0], crG = k->lanes[1][0], cbG = k->lanes[2][0];
    const int16_t cbB = k->lanes[3][0], crR = k->lanes[4][0];
    for (int32_t i = 0; i < 64; ++i) {
        // Only luma gets the level shift, as chroma stays centred on zero. Three zero samples give
        // (8192 + 32) >> 6 = 128 in each colour channel.
        int16_t y = mvsKernelAddWrap(samples[i], level), cb = samples[64 + i], cr = samples[128 + i];
        int16_t r = mvsKernelAdds(mvsKernelAdds(cr, y), mvsKernelHigh(cr, crR));
        int16_t g = mvsKernelAdds(mvsKernelAdds(mvsKernelHigh(cb, cbG), y), mvsKernelSubs(mvsKernelHigh(cr, crG), cr));
        // Cb is added twice and 0.228 of it taken off, for a factor of 1.772, which is too large
        // for one stored constant.
        int16_t b = mvsKernelAdds(mvsKernelAdds(cb, y), mvsKernelAdds(mvsKernelHigh(cb, cbB), cb));
        uint8_t* out = pixels + i * 4;
        out[0] = mvsKernelChannel(redFirst ? r : b);
        out[1] = mvsKernelChannel(g);
        out[2] = mvsKernelChannel(redFirst ? b : r);
        out[3] = 255;
    }
}

} // namespace

void mvs_jpeg_idct_portable(const uint16_t* quantization, const int16_t* coefficients, int16_t* samples,
                            const HVMVSIDCTConstants* constants)
{
    // The product keeps its low 16 bits. A lone DC of 10 with entry 160 gives 1600, then 1131
    // after the rows and 799 after the columns, close to 10 * 10 / 8 = 12.5 in units of 1/64.
    int16_t work[64];
    for (int32_t i = 0; i < 64; ++i)
        work[i] = static_cast<int16_t>(static_cast<uint16_t>(coefficients[i]) * quantization[i]);
    // Rows come before columns because each pass rounds and saturates; swapping them could change
    // low bits.
    for (int32_t row = 0; row < 8; ++row)
        mvsKernelPass(work + row * 8, work + row * 8, 1, constants);
    for (int32_t column = 0; column < 8; ++column)
        mvsKernelPass(work + column, samples + column, 8, constants);
}

void mvs_ycc_xrgb_convert_portable(const int16_t* samples, uint8_t* pixels, const HVMVSColorConstants* constants)
{
    mvsKernelConvert(samples, pixels, constants, true);
}

void mvs_ycc_xbgr_convert_portable(const int16_t* samples, uint8_t* pixels, const HVMVSColorConstants* constants)
{
    mvsKernelConvert(samples, pixels, constants, false);
}

#if !(defined(__x86_64__) && defined(__SSE2__))
// Processors without the vector kernels run the portable ones under the shared names.
extern "C" void mvs_opt_jpeg_idct_x86_64(const uint16_t* quantization, const int16_t* coefficients,
                                         int16_t* samples, const HVMVSIDCTConstants* constants)
{
    mvs_jpeg_idct_portable(quantization, coefficients, samples, constants);
}
extern "C" void mvs_opt_ycc_xrgb_convert_x86_64(const int16_t* samples, uint8_t* pixels,
                                                const HVMVSColorConstants* constants)
{
    mvs_ycc_xrgb_convert_portable(samples, pixels, constants);
}
extern "C" void mvs_opt_ycc_xbgr_convert_x86_64(const int16_t* samples, uint8_t* pixels,
                                                const HVMVSColorConstants* constants)
{
    mvs_ycc_xbgr_convert_portable(samples, pixels, constants);
}
#endif
