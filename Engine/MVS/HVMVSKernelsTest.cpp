// The transform kernels: the flat cases worked out by hand, the vector kernels against the
// portable ones and both against the Python model of the fixed-point arithmetic (random blocks and
// extremes), a floating-point inverse DCT as a sanity check, and the single-colour conversion.

#include "Engine/MVS/HVMVSKernels.h"
#include "Engine/MVS/HVMVSTables.h"
#include "Tests/Support/ExternalCommand.h"
#include "Tests/Support/ExternalTool.h"
#include "Tests/Support/SourcePath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

using namespace halvane::test;

namespace {

// One block as its kernels take it: coefficients for Y, Cb and Cr and the two scaled quantisation
// tables. modelResults() hands the struct to the Python model as raw bytes, so the order, types
// and sizes of the members are part of that exchange.
struct KernelCase {
    int16_t coefficients[3][64] = {};
    uint16_t luma[64] = {};
    uint16_t chroma[64] = {};
};

// Samples are 3 runs of 64 and the pixels 64 groups of 4 bytes. Results from the model leave xbgr
// empty.
struct KernelResult {
    std::vector<int16_t> samples; // Y, Cb, Cr
    std::vector<uint8_t> xrgb, xbgr;
};

// The portable and vector kernels share their signatures, so picking three function pointers is
// all that differs between the two runs.
KernelResult runKernels(const KernelCase& c, bool vector)
{
    HVMVSIDCTKernel idct = vector ? mvs_opt_jpeg_idct_x86_64 : mvs_jpeg_idct_portable;
    HVMVSConvertKernel xrgb = vector ? mvs_opt_ycc_xrgb_convert_x86_64 : mvs_ycc_xrgb_convert_portable;
    HVMVSConvertKernel xbgr = vector ? mvs_opt_ycc_xbgr_convert_x86_64 : mvs_ycc_xbgr_convert_portable;
    // The same 16-byte alignment that HVMVSWorkBlock gives the samples in the decoder.
    alignas(16) int16_t samples[192];
    idct(c.luma, c.coefficients[0], samples, &kHVMVSIDCTConstants);
    // The planes must lie back to back at 0, 64 and 128, because the converters get one pointer
    // and find Cb and Cr behind Y. Both chroma planes use the one chroma table.
    idct(c.chroma, c.coefficients[1], samples + 64, &kHVMVSIDCTConstants);
    idct(c.chroma, c.coefficients[2], samples + 128, &kHVMVSIDCTConstants);
    KernelResult r;
    r.samples.assign(samples, samples + 192);
    r.xrgb.resize(256);
    r.xbgr.resize(256);
    xrgb(samples, r.xrgb.data(), &kHVMVSColorConstants);
    xbgr(samples, r.xbgr.data(), &kHVMVSColorConstants);
    return r;
}

KernelCase defaultTables()
{
    KernelCase c;
    for (int i = 0; i < 64; ++i) {
        // Scaled by 16 as in HVMVSTablesSetQuantization(), so the kernels see the same numbers as
        // in the decoder.
        c.luma[i] = uint16_t(kHVMVSDefaultLumaQuantization[i] * 16);
        c.chroma[i] = uint16_t(kHVMVSDefaultChromaQuantization[i] * 16);
    }
    return c;
}

// The Python model's samples and xrgb pixels of each case.
std::vector<KernelResult> modelResults(const std::vector<KernelCase>& cases)
{
    std::vector<uint8_t> input;
    for (const KernelCase& c : cases) {
        const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&c);
        input.insert(input.end(), bytes, bytes + sizeof(KernelCase));
    }
    // 640 bytes without padding. The cases are joined with no separator, so one stray byte would
    // shift every case after the first.
    static_assert(sizeof(KernelCase) == 3 * 128 + 256);
    std::string script = (sourceFolder(__FILE__) / "TestData" / "mvs_transform_model.py").string();
    std::istringstream lines(runOnBytes("python3 " + script, input));
    std::vector<KernelResult> out;
    std::string line;
    // The model answers with one line per case: the samples in decimal, a bar, then the xrgb
    // pixels in hex.
    while (std::getline(lines, line)) {
        KernelResult r;
        size_t bar = line.find('|');
        std::istringstream numbers(line.substr(0, bar));
        int value = 0;
        while (numbers >> value)
            r.samples.push_back(int16_t(value));
        r.xrgb = fromHex(line.substr(bar + 1));
        out.push_back(r);
    }
    return out;
}

// Works on its own copy and exchanges bytes 0 and 2 of each pixel; green and the 255 stay in
// place.
std::vector<uint8_t> swapRedBlue(std::vector<uint8_t> pixels)
{
    for (size_t i = 0; i < pixels.size(); i += 4)
        std::swap(pixels[i], pixels[i + 2]);
    return pixels;
}

} // namespace

TEST(HVMVSKernels, FlatBlocks)
{
    for (bool vector : {false, true}) {
        SCOPED_TRACE(vector ? "vector" : "portable");
        KernelCase zero = defaultTables();
        KernelResult r = runKernels(zero, vector);
        for (int i = 0; i < 192; ++i)
            ASSERT_EQ(r.samples[size_t(i)], 0);
        // The conversion adds the level shift, so a sample of 0 comes out as 128.
        for (int i = 0; i < 256; i += 4)
            ASSERT_EQ(std::vector<uint8_t>(r.xrgb.begin() + i, r.xrgb.begin() + i + 4),
                      (std::vector<uint8_t>{128, 128, 128, 255}));
        // A luma DC of 1 with the default table: 64 times 1.98 in every position.
        KernelCase dc = defaultTables();
        dc.coefficients[0][0] = 1;
        r = runKernels(dc, vector);
        // Exact arithmetic gives 1 * 16 / 8 = 2 levels, or 128 at 64 units a level. The
        // fixed-point steps lose one unit, and the conversion still rounds 127 / 64 to 2, hence
        // 130 below.
        for (int i = 0; i < 64; ++i)
            ASSERT_EQ(r.samples[size_t(i)], 127);
        for (int i = 0; i < 256; i += 4)
            ASSERT_EQ(std::vector<uint8_t>(r.xrgb.begin() + i, r.xrgb.begin() + i + 4),
                      (std::vector<uint8_t>{130, 130, 130, 255}));
    }
}

TEST(HVMVSKernels, VectorAndPortableEqualThePythonModel)
{
    HALVANE_REQUIRE_TOOL("python3");
    // A fixed seed, so a failing case number means the same case on the next run.
    std::mt19937 random(1011);
    std::vector<KernelCase> cases;
    // Coefficients of a picture's size, a few large ones, and the extremes.
    for (int n = 0; n < 300; ++n) {
        KernelCase c = defaultTables();
        // Cases 0 to 149 stay within 40, 150 to 249 within 600, and the last 50 use nearly the
        // whole 16-bit range. Random tables start at 200, so both wider spreads also meet them.
        const int spread = n < 150 ? 40 : n < 250 ? 600 : 32767;
        std::uniform_int_distribution<int> value(-spread, spread);
        std::uniform_int_distribution<int> table(1, 255);
        // About two thirds of the coefficients are left at zero.
        for (auto& block : c.coefficients)
            for (int16_t& v : block)
                v = int16_t(random() % 3 == 0 ? value(random) : 0);
        if (n >= 200)
            for (int i = 0; i < 64; ++i) {
                c.luma[i] = uint16_t(table(random) * 16);
                c.chroma[i] = uint16_t(table(random) * 16);
            }
        cases.push_back(c);
    }
    for (int16_t extreme : {int16_t(32767), int16_t(-32768), int16_t(-32767)}) {
        KernelCase c;
        for (int i = 0; i < 64; ++i) {
            c.luma[i] = c.chroma[i] = 255 * 16;
            c.coefficients[0][i] = c.coefficients[1][i] = extreme;
            // Cr alternates in sign. For -32768 the negated value does not fit 16 bits and turns
            // back into -32768, so that case has one sign throughout; -32767 does alternate with
            // 32767.
            c.coefficients[2][i] = int16_t(i % 2 ? extreme : -extreme);
        }
        cases.push_back(c);
    }
    std::vector<KernelResult> model = modelResults(cases);
    // Must hold before the loop, which indexes the model's results by case number.
    ASSERT_EQ(model.size(), cases.size());
    for (size_t n = 0; n < cases.size(); ++n) {
        SCOPED_TRACE(n);
        KernelResult portable = runKernels(cases[n], false), vector = runKernels(cases[n], true);
        // The portable kernels are held to the model and the vector ones to the portable, so a
        // failure tells which of the two has moved.
        ASSERT_EQ(portable.samples, model[n].samples);
        ASSERT_EQ(portable.xrgb, model[n].xrgb);
        // The model prints only the xrgb order; the other is derived from it.
        ASSERT_EQ(portable.xbgr, swapRedBlue(model[n].xrgb));
        ASSERT_EQ(vector.samples, portable.samples);
        ASSERT_EQ(vector.xrgb, portable.xrgb);
        ASSERT_EQ(vector.xbgr, portable.xbgr);
    }
}

TEST(HVMVSKernels, TransformStaysNearTheFloatingPointInverseDCT)
{
    std::mt19937 random(8);
    // Coefficients of picture-like blocks: samples within the 8-bit range, where nothing saturates.
    std::uniform_int_distribution<int> value(-6, 6);
    for (int n = 0; n < 50; ++n) {
        KernelCase c = defaultTables();
        // The first 20 row-major entries are the rows v = 0 and 1 and the first four of v = 2, so
        // only low vertical frequencies occur.
        for (int i = 0; i < 64; ++i)
            c.coefficients[0][i] = int16_t(i < 20 ? value(random) : 0);
        KernelResult r = runKernels(c, true);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) {
                // T.81 A.3.3, without the level shift.
                double sum = 0;
                for (int v = 0; v < 8; ++v)
                    for (int u = 0; u < 8; ++u) {
                        double cu = u ? 1 : std::sqrt(0.5), cv = v ? 1 : std::sqrt(0.5);
                        // Uses the plain table byte; the factor of 16 belongs to the kernels'
                        // tables alone.
                        sum += cu * cv * c.coefficients[0][v * 8 + u] * kHVMVSDefaultLumaQuantization[v * 8 + u] *
                               std::cos((2 * x + 1) * u * M_PI / 16) * std::cos((2 * y + 1) * v * M_PI / 16);
                    }
                double expected = sum / 4;
                // Samples carry 64 units a level, so they are divided before the comparison; the
                // tolerance is 3 levels.
                ASSERT_NEAR(r.samples[size_t(y * 8 + x)] / 64.0, expected, 3.0) << n << " at " << x << "," << y;
            }
    }
}

TEST(HVMVSKernels, SingleColours)
{
    auto tables = std::make_unique<HVMVSTables>();
    ASSERT_EQ(HVMVSTablesBuild(tables.get()), 0);
    // Copies the pixel out in memory order, so the expected bytes hold whatever the machine's
    // endianness.
    auto bytesOf = [](uint32_t pixel) {
        std::vector<uint8_t> b(4);
        std::memcpy(b.data(), &pixel, 4);
        return b;
    };
    EXPECT_EQ(bytesOf(mvs_ycc_to_xrgb_pixel(tables.get(), 255, 128, 128)), (std::vector<uint8_t>{255, 255, 255, 255}));
    EXPECT_EQ(bytesOf(mvs_ycc_to_xrgb_pixel(tables.get(), 0, 128, 128)), (std::vector<uint8_t>{0, 0, 0, 255}));
    // Against the JFIF formulas in floating point, both orders, clamped at both ends.
    for (int y : {0, 40, 128, 200, 255})
        for (int cb : {0, 60, 128, 252})
            for (int cr : {0, 100, 128, 252}) {
                // Clamps before rounding: Y 255 with Cr 252 gives about 428.8 for red, which
                // becomes 255.
                auto clamp = [](double v) { return int(std::lround(std::fmin(255, std::fmax(0, v)))); };
                int r = clamp(y + 1.402 * (cr - 128));
                int g = clamp(y - 0.34414 * (cb - 128) - 0.71414 * (cr - 128));
                int b = clamp(y + 1.772 * (cb - 128));
                std::vector<uint8_t> xrgb = bytesOf(mvs_ycc_to_xrgb_pixel(tables.get(), y, cb, cr));
                std::vector<uint8_t> xbgr = bytesOf(mvs_ycc_to_xbgr_pixel(tables.get(), y, cb, cr));
                // One level of slack, as the tables use constants rounded to 16 fractional bits
                // and may round a near-half the other way.
                EXPECT_NEAR(xrgb[0], r, 1);
                EXPECT_NEAR(xrgb[1], g, 1);
                EXPECT_NEAR(xrgb[2], b, 1);
                EXPECT_EQ(xrgb[3], 255);
                EXPECT_EQ(xbgr, (std::vector<uint8_t>{xrgb[2], xrgb[1], xrgb[0], 255}));
            }
}
