// The MVS codec's hot paths, each next to its reference in this program: the inverse DCT and
// colour conversion of 10,000 blocks by the vector kernels against the portable kernels, and a
// 1920 x 1080 full update of DCT blocks decoded into the framebuffer against libjpeg-turbo
// decoding a baseline 4:4:4 JPEG of the same picture. Compare the reported times pairwise.

#include "Engine/MVS/HVDecoderMVS.h"
#include "Engine/MVS/HVMVSTestWriter.h"
#include "Engine/ViewerScene/Layers/HVGLFrameBufferLayer.h"

#include <benchmark/benchmark.h>
#include <turbojpeg.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

namespace {

constexpr int kMVSBenchBlocks = 10000;
constexpr int64_t kMVSBenchWidth = 1920;
constexpr int64_t kMVSBenchHeight = 1080;

struct MVSBenchBlocks {
    MVSBenchBlocks()
    {
        HVMVSTablesBuild(&tables);
        std::mt19937 random(1011);
        std::uniform_int_distribution<int> value(-20, 20);
        coefficients.resize(size_t(kMVSBenchBlocks) * 192);
        // Picture-like blocks: a DC and a few low frequencies.
        for (size_t i = 0; i < coefficients.size(); ++i)
            coefficients[i] = int16_t(i % 64 < 10 ? value(random) : 0);
    }
    HVMVSTables tables;
    std::vector<int16_t> coefficients;
};

const MVSBenchBlocks& mvsBenchBlocks()
{
    static const MVSBenchBlocks blocks;
    return blocks;
}

void mvsBenchKernels(benchmark::State& state, HVMVSIDCTKernel idct, HVMVSConvertKernel convert)
{
    const MVSBenchBlocks& blocks = mvsBenchBlocks();
    alignas(16) int16_t samples[192];
    alignas(16) uint8_t pixels[256];
    for (auto _ : state) {
        for (int n = 0; n < kMVSBenchBlocks; ++n) {
            const int16_t* c = blocks.coefficients.data() + size_t(n) * 192;
            idct(blocks.tables.lumaQuantization, c, samples, &kHVMVSIDCTConstants);
            idct(blocks.tables.chromaQuantization, c + 64, samples + 64, &kHVMVSIDCTConstants);
            idct(blocks.tables.chromaQuantization, c + 128, samples + 128, &kHVMVSIDCTConstants);
            convert(samples, pixels, &kHVMVSColorConstants);
            benchmark::DoNotOptimize(pixels);
        }
    }
    state.SetItemsProcessed(state.iterations() * kMVSBenchBlocks);
}

void BM_MVSKernelsVector(benchmark::State& state)
{
    mvsBenchKernels(state, mvs_opt_jpeg_idct_x86_64, mvs_opt_ycc_xrgb_convert_x86_64);
}
BENCHMARK(BM_MVSKernelsVector);

void BM_MVSKernelsReference_Portable(benchmark::State& state)
{
    mvsBenchKernels(state, mvs_jpeg_idct_portable, mvs_ycc_xrgb_convert_portable);
}
BENCHMARK(BM_MVSKernelsReference_Portable);

// A full-screen picture: smooth gradients, a few hard-edged shapes and some texture.
const std::vector<uint8_t>& mvsBenchPicture()
{
    static const std::vector<uint8_t> picture = [] {
        std::vector<uint8_t> rgb(size_t(kMVSBenchWidth * kMVSBenchHeight) * 4);
        std::mt19937 random(7);
        for (int64_t y = 0; y < kMVSBenchHeight; ++y)
            for (int64_t x = 0; x < kMVSBenchWidth; ++x) {
                uint8_t* p = &rgb[size_t((y * kMVSBenchWidth + x) * 4)];
                double wave = 40 * std::sin(x / 90.0) * std::cos(y / 70.0);
                int noise = int(random() % 9) - 4;
                bool box = (x / 240 + y / 180) % 3 == 0 && x % 240 > 30 && y % 180 > 30;
                p[0] = uint8_t(std::clamp(int(x * 200 / kMVSBenchWidth + wave) + noise + (box ? 40 : 0), 0, 255));
                p[1] = uint8_t(std::clamp(int(y * 180 / kMVSBenchHeight + 40 - wave) + noise, 0, 255));
                p[2] = uint8_t(std::clamp(int(160 + wave) + noise - (box ? 90 : 0), 0, 255));
                p[3] = 255;
            }
        return rgb;
    }();
    return picture;
}

// The picture as one full update of DCT blocks: a floating-point forward DCT of each channel,
// quantised with the default tables and the multipliers of cut 20, chroma with its DCs only.
std::vector<uint8_t> mvsBenchFullUpdate()
{
    using namespace halvane::test;
    const std::vector<uint8_t>& picture = mvsBenchPicture();
    HVMVSTables zigzag;
    HVMVSTablesBuild(&zigzag);
    MVSTestFullUpdate u;
    u.cutA = 20;
    const int64_t blocks = ((kMVSBenchWidth + 7) / 8) * ((kMVSBenchHeight + 7) / 8);
    putRunHeader(u.commands, 5, blocks);
    int previous[3] = {0, 0, 0};
    double cosines[8][8];
    for (int i = 0; i < 8; ++i)
        for (int u2 = 0; u2 < 8; ++u2)
            cosines[i][u2] = std::cos((2 * i + 1) * u2 * M_PI / 16) * (u2 ? 1 : std::sqrt(0.5));
    for (int64_t by = 0; by < kMVSBenchHeight; by += 8)
        for (int64_t bx = 0; bx < kMVSBenchWidth; bx += 8) {
            double channels[3][64];
            for (int y = 0; y < 8; ++y)
                for (int x = 0; x < 8; ++x) {
                    int64_t px = std::min(bx + x, kMVSBenchWidth - 1), py = std::min(by + y, kMVSBenchHeight - 1);
                    const uint8_t* p = &picture[size_t((py * kMVSBenchWidth + px) * 4)];
                    channels[0][y * 8 + x] = 0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2] - 128;
                    channels[1][y * 8 + x] = -0.168736 * p[0] - 0.331264 * p[1] + 0.5 * p[2];
                    channels[2][y * 8 + x] = 0.5 * p[0] - 0.418688 * p[1] - 0.081312 * p[2];
                }
            int quantised[3][64];
            for (int c = 0; c < 3; ++c)
                for (int v = 0; v < 8; ++v)
                    for (int u2 = 0; u2 < 8; ++u2) {
                        double sum = 0;
                        for (int y = 0; y < 8; ++y)
                            for (int x = 0; x < 8; ++x)
                                sum += channels[c][y * 8 + x] * cosines[x][u2] * cosines[y][v];
                        const uint8_t* table = c ? kHVMVSDefaultChromaQuantization : kHVMVSDefaultLumaQuantization;
                        quantised[c][v * 8 + u2] = int(std::lround(sum / 4 / table[v * 8 + u2]));
                    }
            MVSTestDCT block;
            block.flags = 0;
            // Chroma DCs are sent in steps of 2 against the previous value.
            int cb = quantised[1][0] / 2 * 2, cr = quantised[2][0] / 2 * 2;
            block.cbDifference = previous[1] / 2 - cb / 2;
            block.crDifference = previous[2] / 2 - cr / 2;
            block.lumaDifference = previous[0] - quantised[0][0];
            previous[0] = quantised[0][0];
            previous[1] = cb;
            previous[2] = cr;
            for (int k = 1; k < 64; ++k) {
                int frequency = zigzag.scanOrder[k];
                int multiplier = k < 20 ? 2 : 8;
                int unit = int(std::lround(double(quantised[0][frequency]) / multiplier));
                const int largest = k <= 5 ? 249 : 143;
                unit = std::clamp(unit, -largest, largest);
                if (unit) block.units.push_back({k, unit});
            }
            putDCTBlock(u.data, block);
        }
    return u.message();
}

void BM_MVSFullUpdate1080p(benchmark::State& state)
{
    const std::vector<uint8_t> message = mvsBenchFullUpdate();
    auto framebuffer = YMake<RFBFramebuffer>(0);
    framebuffer->setInternalFormat(kYBitmapFormatBGRA32);
    framebuffer->setPhysicalSize(kMVSBenchWidth, kMVSBenchHeight);
    YSmartPtr<HVGLFrameBufferLayer> layer = HVGLFrameBufferLayer::create(framebuffer.get());
    auto decoder = YMake<HVDecoderMVS>();
    for (auto _ : state) {
        YResult result = decoder->decode(message.data(), int64_t(message.size()), layer.get(), 0, 0, kMVSBenchWidth,
                                         kMVSBenchHeight);
        if (result < 0) state.SkipWithError("decoding failed");
        benchmark::ClobberMemory();
    }
    state.counters["message_bytes"] = double(message.size());
}
BENCHMARK(BM_MVSFullUpdate1080p)->Unit(benchmark::kMillisecond);

void BM_MVSFullUpdateReference_TurboJPEG(benchmark::State& state)
{
    const std::vector<uint8_t>& picture = mvsBenchPicture();
    tjhandle compressor = tjInitCompress();
    unsigned char* jpeg = nullptr;
    unsigned long jpegSize = 0;
    if (tjCompress2(compressor, picture.data(), kMVSBenchWidth, kMVSBenchWidth * 4, kMVSBenchHeight, TJPF_RGBX, &jpeg,
                    &jpegSize, TJSAMP_444, 75, TJFLAG_ACCURATEDCT) != 0)
        state.SkipWithError("compression failed");
    tjDestroy(compressor);
    std::vector<uint8_t> out(picture.size());
    tjhandle decompressor = tjInitDecompress();
    for (auto _ : state) {
        if (tjDecompress2(decompressor, jpeg, jpegSize, out.data(), kMVSBenchWidth, kMVSBenchWidth * 4, kMVSBenchHeight,
                          TJPF_BGRX, 0) != 0)
            state.SkipWithError("decompression failed");
        benchmark::ClobberMemory();
    }
    tjDestroy(decompressor);
    tjFree(jpeg);
    state.counters["message_bytes"] = double(jpegSize);
}
BENCHMARK(BM_MVSFullUpdateReference_TurboJPEG)->Unit(benchmark::kMillisecond);

} // namespace
