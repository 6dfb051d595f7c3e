// The RDP pixel plumbing against the plain code it stands for, each benchmark next to its reference:
//   hrdp_image_copy of 1920 x 1080, same format, the destination's rows at several placements
//   against the source's (the argument: bytes ahead modulo 4 KiB)
//                                                            target: <= 1.25x memcpy of the same rows
//   hrdp_image_copy 0x20010888 to 0x20020888                 target: >= 0.3x memcpy of the same rows
//   yuv420_to_bgrx32 of a 1080p frame                        target: >= 0.3x TurboJPEG's tjDecodeYUVPlanes to BGRX
//   region16_union_rect of 1,000 scattered rectangles        target: >= 0.3x pixman_region32_union_rect

#include "RDP/codec/ImageCopy.h"
#include "RDP/codec/Primitives.h"
#include "RDP/codec/Region16.h"

#include <benchmark/benchmark.h>
#include <pixman.h>
#include <turbojpeg.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

namespace {

// Sets image copying, YUV conversion and region union beside a plain counterpart: memcpy of the
// same rows, TurboJPEG and pixman. Both sides of a pair get identical input from the same
// deterministic helpers, and buffers are allocated before the timing loop. For copies, the
// position of the source relative to the destination is controlled as well, because it alone can
// change the speed of a memory move.
constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kStep = kWidth * 4;

std::vector<uint8_t> frameBytes(size_t n)
{
    std::vector<uint8_t> bytes(n);
    // Without the shifted term every 4 KiB page would be the same, since 4096 * 7 is a multiple of
    // 256; with it, neighbouring pages differ by one in each byte.
    for (size_t i = 0; i < n; i++) bytes[i] = uint8_t(i * 7 + (i >> 12));
    return bytes;
}

// The source rows placed so that the destination's lie `ahead` bytes past them modulo 4 KiB.
const uint8_t* placedSource(std::vector<uint8_t>& storage, const uint8_t* dst, int64_t ahead)
{
    // The 8192 spare bytes cover the 4096 skipped at the front and an adjustment of up to 4095, so
    // the last row still ends inside the storage. The returned pointer is valid only while the
    // storage is neither resized nor destroyed.
    storage = frameBytes(size_t(kStep) * kHeight + 8192);
    const auto start = reinterpret_cast<uintptr_t>(storage.data()) + 4096;
    const auto wanted = (reinterpret_cast<uintptr_t>(dst) - uintptr_t(ahead)) & 4095;
    // The unsigned difference wraps as intended. If the storage and the destination both start at
    // 16 modulo 4096 and ahead is 8, then wanted is 8, the adjustment is 4088, and the source
    // lands at 8 modulo 4096, with the destination 8 bytes past it.
    return storage.data() + 4096 + ((wanted - start) & 4095);
}

// The source is XRGB32 throughout, so dstFormat decides between a plain copy and a conversion.
// Both steps are 7680 bytes, so the placement of the first row holds for every row.
void copyFrame(benchmark::State& state, uint32_t dstFormat, int64_t ahead = 0)
{
    std::vector<uint8_t> dst(size_t(kStep) * kHeight), storage;
    const uint8_t* src = placedSource(storage, dst.data(), ahead);
    for (auto _ : state) {
        hrdp_image_copy(dst.data(), dstFormat, kStep, 0, 0, kWidth, kHeight, src, HRDP_PIXEL_FORMAT_XRGB32,
                        kStep, 0, 0, nullptr);
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(dst.size()));
}

void memcpyRows(benchmark::State& state, int64_t ahead = 0)
{
    std::vector<uint8_t> dst(size_t(kStep) * kHeight), storage;
    const uint8_t* src = placedSource(storage, dst.data(), ahead);
    for (auto _ : state) {
        // Row by row, like the rectangle copy it is compared with, rather than one move of the
        // whole frame.
        for (int y = 0; y < kHeight; y++) std::memcpy(dst.data() + size_t(y) * kStep, src + size_t(y) * kStep, kStep);
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(dst.size()));
}

void BM_ImageCopySameFormat(benchmark::State& state)
{
    copyFrame(state, HRDP_PIXEL_FORMAT_XRGB32, state.range(0));
}

void BM_ImageCopySameFormat_Memcpy(benchmark::State& state)
{
    memcpyRows(state, state.range(0));
}

// Every placement the C library's string moves treat apart (slow from 1 to 31 bytes ahead), and
// some around them.
void placements(benchmark::internal::Benchmark* benchmark)
{
    // Each value arrives in the benchmarks as range(0). Modulo 4 KiB, 4064 bytes ahead is the same
    // as 32 bytes behind.
    for (int64_t ahead : {0, 8, 16, 24, 32, 40, 64, 2048, 4064})
        benchmark->Arg(ahead);
}

void BM_ImageCopyRedBlueExchanged(benchmark::State& state)
{
    copyFrame(state, HRDP_PIXEL_FORMAT_XBGR32);
}

void BM_ImageCopyRedBlueExchanged_Memcpy(benchmark::State& state)
{
    memcpyRows(state);
}

// Chroma is halved both ways, so u and v hold 960 x 540 samples each to the 1920 x 1080 of y.
struct Planes420 {
    std::vector<uint8_t> y = frameBytes(size_t(kWidth) * kHeight);
    std::vector<uint8_t> u = frameBytes(size_t(kWidth / 2) * (kHeight / 2));
    std::vector<uint8_t> v = frameBytes(size_t(kWidth / 2) * (kHeight / 2));
};

void BM_Yuv420ToBgrx32(benchmark::State& state)
{
    Planes420 planes;
    std::vector<uint8_t> dst(size_t(kStep) * kHeight);
    const uint8_t* src[3] = {planes.y.data(), planes.u.data(), planes.v.data()};
    // Bytes from row to row in each plane; the planes have no padding, so these equal their
    // widths.
    const uint32_t steps[3] = {kWidth, kWidth / 2, kWidth / 2};
    prim_size_t roi{kWidth, kHeight};
    primitives_table* prims = primitives_get();
    for (auto _ : state) {
        prims->yuv420_to_bgrx32(src, steps, dst.data(), kStep, &roi);
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    // Counted in pixels, as in the TurboJPEG reference.
    state.SetItemsProcessed(int64_t(state.iterations()) * kWidth * kHeight);
}

void BM_Yuv420ToBgrx32_TurboJPEG(benchmark::State& state)
{
    Planes420 planes;
    std::vector<uint8_t> dst(size_t(kStep) * kHeight);
    const unsigned char* src[3] = {planes.y.data(), planes.u.data(), planes.v.data()};
    const int strides[3] = {kWidth, kWidth / 2, kWidth / 2};
    tjhandle handle = tjInitDecompress();
    for (auto _ : state) {
        tjDecodeYUVPlanes(handle, src, strides, TJSAMP_420, dst.data(), kWidth, kStep, kHeight, TJPF_BGRX, 0);
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    tjDestroy(handle);
    state.SetItemsProcessed(int64_t(state.iterations()) * kWidth * kHeight);
}

std::vector<RECTANGLE_16> scatteredRects()
{
    std::mt19937 rng(7);
    // The largest left edge is 1856 and the largest size 64, so no rectangle passes 1920; likewise
    // 1016 + 64 = 1080 downwards. The fixed seed gives both region benchmarks the same list.
    std::uniform_int_distribution<int> x(0, kWidth - 64), y(0, kHeight - 64), size(4, 64);
    std::vector<RECTANGLE_16> rects(1000);
    for (RECTANGLE_16& r : rects) {
        r.left = uint16_t(x(rng)), r.top = uint16_t(y(rng));
        r.right = uint16_t(r.left + size(rng)), r.bottom = uint16_t(r.top + size(rng));
    }
    return rects;
}

void BM_Region16Union1000(benchmark::State& state)
{
    std::vector<RECTANGLE_16> rects = scatteredRects();
    for (auto _ : state) {
        // Every round starts from an empty region and releases it at the end, so set-up and
        // storage are part of the time, as they are for pixman.
        REGION16 region;
        region16_init(&region);
        // The region is both source and destination, so it grows in place and later unions meet a
        // more complex region than the first ones.
        for (const RECTANGLE_16& r : rects) region16_union_rect(&region, &region, &r);
        benchmark::DoNotOptimize(region.data);
        region16_uninit(&region);
    }
}

void BM_Region16Union1000_Pixman(benchmark::State& state)
{
    std::vector<RECTANGLE_16> rects = scatteredRects();
    for (auto _ : state) {
        pixman_region32_t region;
        pixman_region32_init(&region);
        // pixman takes a width and height where RECTANGLE_16 holds edges, hence the differences.
        for (const RECTANGLE_16& r : rects)
            pixman_region32_union_rect(&region, &region, r.left, r.top, r.right - r.left, r.bottom - r.top);
        benchmark::DoNotOptimize(&region);
        pixman_region32_fini(&region);
    }
}

} // namespace

// Both benchmarks get the same nine placements, so each copy result has a memcpy result with equal
// alignment to be judged by.
BENCHMARK(BM_ImageCopySameFormat)->Apply(placements);
BENCHMARK(BM_ImageCopySameFormat_Memcpy)->Apply(placements);
BENCHMARK(BM_ImageCopyRedBlueExchanged);
BENCHMARK(BM_ImageCopyRedBlueExchanged_Memcpy);
BENCHMARK(BM_Yuv420ToBgrx32);
BENCHMARK(BM_Yuv420ToBgrx32_TurboJPEG);
BENCHMARK(BM_Region16Union1000);
BENCHMARK(BM_Region16Union1000_Pixman);
