// The table's routines against hand-computed rows, its flags against /proc/cpuinfo, and its build
// from many threads at once.

#include "RDP/codec/Primitives.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <fstream>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

primitives_table* prims()
{
    return primitives_get();
}

std::vector<uint8_t> bgrxOf(const uint8_t* p, size_t pixels)
{
    return std::vector<uint8_t>(p, p + 4 * pixels);
}

TEST(PrimitivesCopyFill, CopiesAndFills)
{
    primitives_table* p = prims();
    // Overlapping block copy moves correctly in both directions.
    uint8_t bytes[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    p->copy_block(bytes, bytes + 2, 5);
    EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 8), (std::vector<uint8_t>{1, 2, 1, 2, 3, 4, 5, 8}));
    p->copy_bytes(bytes + 2, bytes, 5);
    EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 8), (std::vector<uint8_t>{1, 2, 3, 4, 5, 4, 5, 8}));

    // A 3 x 3 rectangle moved one pixel right within its own rows, and a zero height that writes nothing.
    uint32_t image[4 * 3];
    for (uint32_t i = 0; i < 12; i++) image[i] = i;
    p->copy_pixels_32(reinterpret_cast<uint8_t*>(image), 16, reinterpret_cast<uint8_t*>(image + 1), 16, 3, 3);
    EXPECT_EQ(std::vector<uint32_t>(image, image + 12), (std::vector<uint32_t>{0, 0, 1, 2, 4, 4, 5, 6, 8, 8, 9, 10}));
    p->copy_pixels_32(reinterpret_cast<uint8_t*>(image), 16, reinterpret_cast<uint8_t*>(image + 1), 16, 3, 0);
    EXPECT_EQ(image[1], 0u);

    for (int32_t count : {1, 255, 256, 257, 1000}) {
        std::vector<int32_t> words(size_t(count) + 1, 7);
        p->fill_int32(-5, words.data(), count);
        EXPECT_EQ(std::count(words.begin(), words.end() - 1, -5), count) << count;
        EXPECT_EQ(words.back(), 7) << "wrote past the count " << count;
        std::vector<uint32_t> unsignedWords(static_cast<size_t>(count));
        p->fill_uint32(0xDEADBEEF, unsignedWords.data(), count);
        EXPECT_EQ(std::count(unsignedWords.begin(), unsignedWords.end(), 0xDEADBEEFu), count);
    }
    uint8_t fill[5] = {9, 9, 9, 9, 9};
    p->fill_bytes(0xAB, fill, 4);
    p->zero_bytes(fill, 2);
    EXPECT_EQ(std::vector<uint8_t>(fill, fill + 5), (std::vector<uint8_t>{0, 0, 0xAB, 0xAB, 9}));
}

TEST(PrimitivesArithmetic, SaturatesShiftsAndSigns)
{
    primitives_table* p = prims();
    const int16_t a[] = {32000, -32000, 5, -1};
    const int16_t b[] = {1000, -1000, -7, 1};
    int16_t sum[4];
    p->add_sat_int16(a, b, sum, 4);
    EXPECT_EQ(std::vector<int16_t>(sum, sum + 4), (std::vector<int16_t>{32767, -32768, -2, 0}));

    const int16_t s[] = {-16, 100, -1, 7};
    int16_t viaSigned[4], viaRight[4];
    p->shift_int16(s, -3, viaSigned, 4);
    p->shift_right_int16(s, 3, viaRight, 4);
    EXPECT_EQ(std::vector<int16_t>(viaSigned, viaSigned + 4), std::vector<int16_t>(viaRight, viaRight + 4));
    EXPECT_EQ(std::vector<int16_t>(viaRight, viaRight + 4), (std::vector<int16_t>{-2, 12, -1, 0}));
    p->shift_int16(s, 2, viaSigned, 4);
    EXPECT_EQ(std::vector<int16_t>(viaSigned, viaSigned + 4), (std::vector<int16_t>{-64, 400, -4, 28}));
    int16_t untouched[4] = {1, 2, 3, 4};
    p->shift_int16(s, 0, untouched, 4);
    p->shift_left_int16(s, 0, untouched, 4);
    EXPECT_EQ(std::vector<int16_t>(untouched, untouched + 4), (std::vector<int16_t>{1, 2, 3, 4}));

    const uint16_t u[] = {0x8001, 3};
    uint16_t out[2];
    p->shift_uint16(u, -1, out, 2); // logical: the top bit does not spread
    EXPECT_EQ(out[0], 0x4000);
    EXPECT_EQ(out[1], 1);
    p->shift_left_uint16(u, 4, out, 2);
    EXPECT_EQ(out[0], 0x0010);
    p->shift_right_int16(s, 40, viaRight, 4); // far past the width: the sign only
    EXPECT_EQ(std::vector<int16_t>(viaRight, viaRight + 4), (std::vector<int16_t>{-1, 0, -1, 0}));

    int16_t signs[4];
    const int16_t values[] = {-300, 0, 9, -32768};
    p->signum_int16(values, signs, 4);
    EXPECT_EQ(std::vector<int16_t>(signs, signs + 4), (std::vector<int16_t>{-1, 0, 1, -1}));

    const uint32_t words[] = {0xF0F0F0F0, 0x12345678};
    uint32_t masked[2] = {1, 1};
    p->and_const_uint32(words, 0x0FF00FF0, masked, 2);
    EXPECT_EQ(masked[0], 0x00F000F0u);
    p->or_const_uint32(words, 0x0F, masked, 2);
    EXPECT_EQ(masked[1], 0x1234567Fu);
    p->and_const_uint32(words, 0, masked, 2); // a zero constant writes nothing
    EXPECT_EQ(masked[1], 0x1234567Fu);
}

TEST(PrimitivesBlend, AlphaWeightsTheFirstSource)
{
    primitives_table* p = prims();
    // Opaque, transparent, alpha 0x80 (weight 129/256) and alpha 0x01 (weight 2/256).
    const uint32_t first[] = {0xFF112233, 0x00445566, 0x80FF0000, 0x01FFFFFF};
    const uint32_t second[] = {0x00000000, 0xAABBCCDD, 0x0000FF00, 0x00000000};
    uint32_t out[4];
    p->blend_argb32(first, 16, second, 16, out, 16, 4, 1);
    EXPECT_EQ(out[0], 0xFF112233u);
    EXPECT_EQ(out[1], 0xAABBCCDDu);
    // alpha 0x80 * 129 / 256 = 64.5, red 255 * 129 / 256 = 128.5, green 255 * 127 / 256 = 126.5, each rounded down.
    EXPECT_EQ(out[2], 0x40807E00u);
    EXPECT_EQ(out[3], 0x00010101u);
}

TEST(PrimitivesRemoteFX, ColourConversionRows)
{
    primitives_table* p = prims();
    // Y, Cb, Cr with 5 fractional bits; an odd roi of 3 x 1.
    int16_t y[] = {0, 4095, -4096}, cb[] = {0, 0, 0}, cr[] = {0, 0, 0};
    const int16_t* planes[3] = {y, cb, cr};
    uint8_t out[12];
    prim_size_t roi{3, 1};
    p->ycbcr_to_bgrx32(planes, 6, out, 12, &roi);
    EXPECT_EQ(bgrxOf(out, 3), (std::vector<uint8_t>{128, 128, 128, 0xFF, 255, 255, 255, 0xFF, 0, 0, 0, 0xFF}));

    // Strong red chroma: red saturates, blue shifts only by Cb = 0; the two byte orders swap.
    int16_t y2[] = {0}, cb2[] = {0}, cr2[] = {4095};
    const int16_t* red[3] = {y2, cb2, cr2};
    prim_size_t one{1, 1};
    p->ycbcr_to_bgrx32(red, 2, out, 4, &one);
    EXPECT_EQ(bgrxOf(out, 1), (std::vector<uint8_t>{128, 37, 255, 0xFF}));
    p->ycbcr_to_rgbx32(red, 2, out, 4, &one);
    EXPECT_EQ(bgrxOf(out, 1), (std::vector<uint8_t>{255, 37, 128, 0xFF}));

    int16_t r[3], g[3], b[3];
    int16_t* rgb[3] = {r, g, b};
    p->ycbcr_to_rgb_planes(planes, 6, rgb, 6, &roi);
    EXPECT_EQ(std::vector<int16_t>(r, r + 3), (std::vector<int16_t>{128, 255, 0}));
    EXPECT_EQ(std::vector<int16_t>(b, b + 3), (std::vector<int16_t>{128, 255, 0}));

    // Encoder direction: white and black to the extremes of Y, zero chroma.
    int16_t R[] = {255, 0}, G[] = {255, 0}, B[] = {255, 0};
    const int16_t* in[3] = {R, G, B};
    int16_t Y[2], Cb[2], Cr[2];
    int16_t* ycc[3] = {Y, Cb, Cr};
    prim_size_t two{2, 1};
    p->rgb_planes_to_ycbcr(in, 4, ycc, 4, &two);
    EXPECT_EQ(Y[0], 4064); // (32768 * 255 >> 10) - 4096
    EXPECT_EQ(Y[1], -4096);
    EXPECT_EQ(Cb[0], 0);
    EXPECT_EQ(Cr[0], 0);

    int16_t pr[] = {0x110, 0x22}, pg[] = {0x33, 0x44}, pb[] = {0x55, 0x66};
    const int16_t* packed[3] = {pr, pg, pb};
    p->rgb_planes_to_bgrx32(packed, 4, out, 8, &two);
    EXPECT_EQ(bgrxOf(out, 2), (std::vector<uint8_t>{0x55, 0x33, 0x10, 0xFF, 0x66, 0x44, 0x22, 0xFF}));
}

// The one-pass conversion gives the bytes of the two steps, on picture-like samples and on the
// extremes of a damaged stream (where the sums wrap), at widths that leave a tail past the vectors.
TEST(PrimitivesColors, YcbcrPlanesToPixelsInOnePassAsInTwo)
{
    primitives_table* p = prims();
    std::mt19937 rng(87);
    for (uint32_t width : {1u, 7u, 8u, 13u, 64u}) {
        const uint32_t height = 3, pixels = width * height;
        std::vector<int16_t> planes[3];
        for (auto& plane : planes) {
            plane.resize(pixels);
            for (int16_t& v : plane)
                v = rng() % 4 ? int16_t(int(rng() % 8192) - 4096) : int16_t(rng());
        }
        const int16_t* src[3] = {planes[0].data(), planes[1].data(), planes[2].data()};
        const int32_t step = int32_t(width * 2);
        const prim_size_t roi{width, height};
        std::vector<int16_t> r(pixels), g(pixels), b(pixels);
        int16_t* rgb[3] = {r.data(), g.data(), b.data()};
        p->ycbcr_to_rgb_planes(src, step, rgb, step, &roi);
        for (bool swap : {false, true}) {
            std::vector<uint8_t> twoSteps(4 * pixels), onePass(4 * pixels);
            const int16_t* order[3] = {swap ? b.data() : r.data(), g.data(), swap ? r.data() : b.data()};
            p->rgb_planes_to_bgrx32(order, step, twoSteps.data(), int32_t(width * 4), &roi);
            p->ycbcr_planes_to_bgrx32(src, step, onePass.data(), int32_t(width * 4), &roi, swap);
            EXPECT_EQ(onePass, twoSteps) << "width " << width << (swap ? ", red first" : "");
        }
    }
}

// The float conversions eight pixels at a time give the bytes of one pixel at a time, in both
// byte orders, on picture-like samples and on the extremes of a damaged stream.
TEST(PrimitivesColors, FloatYcbcrRowsAsPixelByPixel)
{
    primitives_table* p = prims();
    std::mt19937 rng(88);
    const uint32_t width = 29;
    std::vector<int16_t> planes[3];
    for (auto& plane : planes) {
        plane.resize(width);
        for (int16_t& v : plane)
            v = rng() % 4 ? int16_t(int(rng() % 8192) - 4096) : int16_t(rng());
    }
    const int16_t* src[3] = {planes[0].data(), planes[1].data(), planes[2].data()};
    for (auto convert : {p->ycbcr_to_bgrx32, p->ycbcr_to_rgbx32}) {
        std::vector<uint8_t> row(4 * width), pixels(4 * width);
        const prim_size_t whole{width, 1}, one{1, 1};
        convert(src, int32_t(width * 2), row.data(), int32_t(width * 4), &whole);
        for (uint32_t x = 0; x < width; x++) {
            const int16_t* at[3] = {src[0] + x, src[1] + x, src[2] + x};
            convert(at, 2, pixels.data() + 4 * x, 4, &one);
        }
        EXPECT_EQ(row, pixels);
    }
}

TEST(PrimitivesYCoCg, PlanarPixels)
{
    primitives_table* p = prims();
    // Bytes Cg, Co, Y, A. Shift 1 keeps the chroma as is; shift 2 doubles it.
    const uint8_t src[] = {0, 0, 100, 7, 10, 20, 100, 9, uint8_t(-10), 0, 250, 0x33};
    uint8_t out[12];
    p->ycocg_to_bgrx32(src, 12, out, 12, 3, 1, 1, false, false);
    // pixel 2: t = 90, green 110, red 110, blue 70; pixel 3: t = 260 -> clamped, green 240.
    EXPECT_EQ(bgrxOf(out, 3), (std::vector<uint8_t>{100, 100, 100, 0xFF, 70, 110, 110, 0xFF, 255, 240, 255, 0xFF}));
    p->ycocg_to_bgrx32(src, 12, out, 12, 3, 1, 2, true, true);
    // pixel 2 with doubled chroma: Cg 20, Co 40: t = 80, green 120, red 120, blue 40; swapped and alpha kept.
    EXPECT_EQ(bgrxOf(out, 3)[4], 120);
    EXPECT_EQ(bgrxOf(out, 3)[6], 40);
    EXPECT_EQ(out[7], 9);
    EXPECT_EQ(out[3], 7);
}

TEST(PrimitivesYUV, Yuv420ToBgrx32OnAnOddSize)
{
    primitives_table* p = prims();
    // 3 x 3: two blocks a row, the last column and row belong to half-filled blocks.
    const uint32_t w = 3, h = 3;
    uint8_t yPlane[3 * 3] = {16, 255, 16, 255, 16, 255, 16, 16, 255};
    uint8_t uPlane[2 * 2] = {128, 128, 128, 128};
    uint8_t vPlane[2 * 2] = {128, 128, 128, 128};
    const uint8_t* planes[3] = {yPlane, uPlane, vPlane};
    const uint32_t steps[3] = {3, 2, 2};
    const uint32_t dstStep = 4 * w + 4; // one pixel of slack a row that must stay untouched
    std::vector<uint8_t> out(dstStep * h + 4, 0xEE);
    prim_size_t roi{w, h};
    p->yuv420_to_bgrx32(planes, steps, out.data(), dstStep, &roi);
    for (uint32_t y = 0; y < h; y++) {
        for (uint32_t x = 0; x < w; x++) {
            uint8_t luma = yPlane[y * 3 + x];
            const uint8_t* px = out.data() + y * dstStep + 4 * x;
            EXPECT_EQ(std::vector<uint8_t>(px, px + 4), (std::vector<uint8_t>{luma, luma, luma, 0xFF})) << x << "," << y;
        }
        EXPECT_EQ(out[y * dstStep + 4 * w], 0xEE) << "wrote past the row " << y;
    }
    EXPECT_EQ(out.back(), 0xEE);

    // Chroma: U = 255 pushes blue up and green down; V = 0 pulls red down.
    uint8_t y1[] = {128}, u1[] = {255}, v1[] = {0};
    const uint8_t* colour[3] = {y1, u1, v1};
    const uint32_t ones[3] = {1, 1, 1};
    prim_size_t one{1, 1};
    uint8_t px[4];
    p->yuv420_to_bgrx32(colour, ones, px, 4, &one);
    // blue (32768 + 121125 - 60800) >> 8 = 362 -> 255; green (32768 - 12240 + 21504) >> 8 = 164; red (32768 - 51584) -> 0.
    EXPECT_EQ(std::vector<uint8_t>(px, px + 4), (std::vector<uint8_t>{255, 164, 0, 0xFF}));
    p->yuv444_to_bgrx32(colour, ones, px, 4, &one);
    EXPECT_EQ(std::vector<uint8_t>(px, px + 4), (std::vector<uint8_t>{255, 164, 0, 0xFF}));
}

// Every (U, V) pair under random luma, on a width that the eight-pixel steps do not divide: each
// pixel as the integer formulas give it.
TEST(PrimitivesYUV, Yuv420ToBgrx32MatchesTheFormulasForEveryChromaPair)
{
    const uint32_t w = 511, h = 512, cw = 256, ch = 256;
    std::vector<uint8_t> yPlane(size_t(w) * h), uPlane(size_t(cw) * ch), vPlane(size_t(cw) * ch);
    uint32_t seed = 12345;
    for (uint8_t& b : yPlane) b = uint8_t((seed = seed * 1103515245u + 12345u) >> 16);
    for (uint32_t j = 0; j < ch; j++)
        for (uint32_t i = 0; i < cw; i++) uPlane[j * cw + i] = uint8_t(i), vPlane[j * cw + i] = uint8_t(j);
    const uint8_t* planes[3] = {yPlane.data(), uPlane.data(), vPlane.data()};
    const uint32_t steps[3] = {w, cw, cw};
    std::vector<uint8_t> out(size_t(w) * h * 4);
    prim_size_t roi{w, h};
    prims()->yuv420_to_bgrx32(planes, steps, out.data(), w * 4, &roi);
    auto clamp = [](int v) { return v < 0 ? 0 : v > 255 ? 255 : v; };
    size_t wrong = 0;
    for (uint32_t y = 0; y < h; y++) {
        for (uint32_t x = 0; x < w; x++) {
            int Y = yPlane[y * w + x], U = uPlane[(y / 2) * cw + x / 2], V = vPlane[(y / 2) * cw + x / 2];
            const uint8_t* px = &out[(size_t(y) * w + x) * 4];
            bool same = px[0] == clamp((256 * Y + 475 * U - 60800) >> 8) &&
                        px[1] == clamp((256 * Y - 48 * U - 120 * V + 0x5400) >> 8) &&
                        px[2] == clamp((256 * Y + 403 * V - 51584) >> 8) && px[3] == 0xFF;
            if (!same && wrong++ < 5) ADD_FAILURE() << "pixel " << x << "," << y << " of Y " << Y << " U " << U << " V " << V;
        }
    }
    EXPECT_EQ(wrong, 0u);
}

TEST(PrimitivesYUV, EncoderSideFromBgrx)
{
    primitives_table* p = prims();
    // 3 x 1 pixels: white, pure blue, black; the 4:2:0 chroma of an odd width averages with its edge.
    const uint8_t src[] = {255, 255, 255, 0, 255, 0, 0, 0, 0, 0, 0, 0};
    uint8_t Y[3], U[3], V[3];
    uint8_t* planes[3] = {Y, U, V};
    const uint32_t steps[3] = {3, 3, 3};
    prim_size_t roi{3, 1};
    p->bgrx32_to_yuv444(src, 12, planes, steps, &roi);
    EXPECT_EQ(std::vector<uint8_t>(Y, Y + 3), (std::vector<uint8_t>{254, 17, 0}));
    // white: U = (0 >> 8) + 128; blue: 128 * 255 >> 8 = 127 saturates to 255; V for blue -12 * 255 >> 8 = -12 -> 116.
    EXPECT_EQ(std::vector<uint8_t>(U, U + 3), (std::vector<uint8_t>{128, 255, 128}));
    EXPECT_EQ(V[1], 116);

    uint8_t Y4[3], U4[2], V4[2];
    uint8_t* quarter[3] = {Y4, U4, V4};
    const uint32_t qsteps[3] = {3, 2, 2};
    p->bgrx32_to_yuv420(src, 12, quarter, qsteps, &roi);
    EXPECT_EQ(std::vector<uint8_t>(Y4, Y4 + 3), (std::vector<uint8_t>{254, 17, 0}));
    // block 0: average of white and blue = (127, 127, 255): U = ((32640 - 3683 - 12573) >> 8) + 128 = 192.
    EXPECT_EQ(U4[0], 192);
    EXPECT_EQ(U4[1], 128); // black alone
}

TEST(PrimitivesYUV, CombineWithOnlyTheAuxiliaryFrameRebuildsFromTheDestination)
{
    primitives_table* p = prims();
    const uint32_t w = 2, h = 2;
    uint8_t dY[4] = {1, 2, 3, 4}, dU[4] = {50, 0, 0, 0}, dV[4] = {60, 0, 0, 0};
    uint8_t* dst[3] = {dY, dU, dV};
    const uint32_t dstSteps[3] = {2, 2, 2};
    // Auxiliary luma: 16 rows; row 0 carries U's row 1, row 8 V's row 1. Chroma: column 1 of row 0.
    std::vector<uint8_t> auxY(2 * 16, 0);
    auxY[0] = 10, auxY[1] = 20, auxY[16] = 30, auxY[17] = 40;
    uint8_t auxU[1] = {5}, auxV[1] = {6};
    const uint8_t* aux[3] = {auxY.data(), auxU, auxV};
    const uint32_t auxSteps[3] = {2, 1, 1};
    prim_size_t roi{w, h};
    p->yuv420_combine_to_yuv444(nullptr, nullptr, aux, auxSteps, dst, dstSteps, &roi);
    EXPECT_EQ(std::vector<uint8_t>(dY, dY + 4), (std::vector<uint8_t>{1, 2, 3, 4})); // no main frame: luma kept
    // U: 4 * 50 - 5 - 10 - 20 = 165; V: 4 * 60 - 6 - 30 - 40 = 164.
    EXPECT_EQ(std::vector<uint8_t>(dU, dU + 4), (std::vector<uint8_t>{165, 5, 10, 20}));
    EXPECT_EQ(std::vector<uint8_t>(dV, dV + 4), (std::vector<uint8_t>{164, 6, 30, 40}));
    // The rebuild clamps: a zero average under bright neighbours gives 0.
    dU[0] = 0;
    p->yuv420_combine_to_yuv444(nullptr, nullptr, aux, auxSteps, dst, dstSteps, &roi);
    EXPECT_EQ(dU[0], 0);
    // A null plane skips the frame.
    const uint8_t* partial[3] = {auxY.data(), nullptr, auxV};
    dU[1] = 99;
    p->yuv420_combine_to_yuv444(nullptr, nullptr, partial, auxSteps, dst, dstSteps, &roi);
    EXPECT_EQ(dU[1], 99);
}

std::set<std::string> cpuinfoFlags()
{
    std::ifstream in("/proc/cpuinfo");
    std::string line;
    std::set<std::string> flags;
    while (std::getline(in, line)) {
        if (line.rfind("flags", 0) != 0) continue;
        std::istringstream words(line.substr(line.find(':') + 1));
        for (std::string w; words >> w;) flags.insert(w);
        break;
    }
    return flags;
}

TEST(PrimitivesFlags, MatchProcCpuinfoAndPrintInTableOrder)
{
    std::set<std::string> flags = cpuinfoFlags();
    ASSERT_FALSE(flags.empty());
    const struct {
        uint32_t flag;
        const char* cpuinfo;
        const char* name;
    } rows[] = {{PRIM_X86_MMX_AVAILABLE, "mmx", "MMX"},      {PRIM_X86_SSE_AVAILABLE, "sse", "SSE"},
                {PRIM_X86_SSE2_AVAILABLE, "sse2", "SSE2"},   {PRIM_X86_SSE3_AVAILABLE, "pni", "SSE3"},
                {PRIM_X86_SSSE3_AVAILABLE, "ssse3", "SSSE3"}, {PRIM_X86_SSE41_AVAILABLE, "sse4_1", "SSE4.1"},
                {PRIM_X86_SSE42_AVAILABLE, "sse4_2", "SSE4.2"}};
    uint32_t word = primitives_get_flags(prims());
    std::string expected;
    for (const auto& r : rows) {
        EXPECT_EQ((word & r.flag) != 0, flags.count(r.cpuinfo) == 1) << r.cpuinfo;
        if (word & r.flag) expected += (expected.empty() ? "" : " ") + std::string(r.name);
    }
    EXPECT_EQ(word & (PRIM_X86_AVX_AVAILABLE | PRIM_X86_FMA_AVAILABLE | PRIM_X86_AVX_AES_AVAILABLE |
                      PRIM_X86_AVX2_AVAILABLE),
              0u);
    EXPECT_EQ(word & (PRIM_X86_3DNOW_AVAILABLE | PRIM_X86_3DNOW_PREFETCH_AVAILABLE), 0u)
        << "this machine's flags name no 3DNow; adjust the expectation if it does";

    char text[128];
    primitives_flags_str(prims(), text, sizeof text);
    EXPECT_EQ(std::string(text), expected);
    char one[1] = {'x'};
    primitives_flags_str(prims(), one, 1);
    EXPECT_EQ(one[0], '\0');
}

TEST(PrimitivesFlags, NamesThatDoNotFitEndTheirList)
{
    uint32_t words[2] = {PRIM_X86_MMX_AVAILABLE | PRIM_X86_SSE_AVAILABLE | PRIM_X86_SSE2_AVAILABLE, 0x1 | 0x80};
    primitives_table table{};
    table.cpu_flags = words;
    const struct {
        size_t size;
        const char* text;
    } rows[] = {{64, "MMX SSE SSE2 VFP1 NEON"}, {9, "MMX SSE"}, {18, "MMX SSE SSE2 VFP1"}, {3, ""}, {1, ""}};
    for (const auto& r : rows) {
        std::vector<char> buffer(r.size, 'x');
        primitives_flags_str(&table, buffer.data(), r.size);
        EXPECT_EQ(std::string(buffer.data()), r.text) << r.size;
    }
    // An x86 name that does not fit ends the x86 list only: a shorter Arm name still goes in.
    words[0] = PRIM_X86_SSE42_AVAILABLE;
    words[1] = 0x10; // FPA
    char text[5];
    primitives_flags_str(&table, text, sizeof text);
    EXPECT_EQ(std::string(text), "FPA");
}

TEST(PrimitivesThreads, SixteenFirstCallersShareOneTable)
{
    primitives_deinit(); // as in a fresh process
    std::atomic<int> ready{0};
    std::vector<primitives_table*> seen(16);
    std::vector<std::thread> threads;
    for (int i = 0; i < 16; i++) {
        threads.emplace_back([&, i] {
            ready.fetch_add(1);
            while (ready.load() < 16) {
            }
            seen[size_t(i)] = primitives_get();
            // Every routine is there for the caller that won no race.
            seen[size_t(i)] = seen[size_t(i)]->yuv444_to_bgrx32 ? seen[size_t(i)] : nullptr;
        });
    }
    for (auto& t : threads) t.join();
    for (primitives_table* t : seen) EXPECT_EQ(t, seen[0]);
    EXPECT_NE(seen[0], nullptr);
    // A later init changes nothing in use.
    primitives_init();
    EXPECT_EQ(primitives_get(), seen[0]);
}

} // namespace
