// Canvas fills, copies, conversions, scaling and moves over a 1920 x 1080 frame, each next to its
// reference: std::fill_n, memcpy, memmove and pixman's SRC composites (the same conversion or
// bilinear scale). Compare the reported times pairwise. The copy runs at several placements of
// the target's rows against the source's (its argument: bytes ahead modulo 4 KiB), memcpy of the
// same rows at the same placement beside each                      target: <= 1.25x memcpy

#include "ZoduDideruz/Bitmap/YBitmapCanvas.h"
#include "ZoduDideruz/Bitmap/YBitmapGeneric.h"

#include <benchmark/benchmark.h>
#include <pixman.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

constexpr int64_t kWidth = 1920;
constexpr int64_t kHeight = 1080;

// Each byte comes from its index, cut to 8 bits, and the pattern shifts by one every 4096 bytes:
// byte 0 gives 0, byte 4096 gives 28672 + 1, which is cut to 1. Writing it here also touches the
// memory before any timing starts.
YSmartPtr<YBitmapGeneric> frame(YBitmapPixelFormat format, int64_t width = kWidth, int64_t height = kHeight)
{
    YSmartPtr<YBitmapGeneric> bitmap = YBitmapGeneric::bitmapWithFormat(format);
    bitmap->setSize(width, height);
    uint8_t* bytes = bitmap->pixels();
    for (int64_t i = 0; i < bitmap->dataSize(); ++i) bytes[i] = static_cast<uint8_t>(i * 7 + (i >> 12));
    return bitmap;
}

// Wraps the bitmap's own pixels without a copy. pixman does not take ownership of them, so the
// bitmap must outlive the image. The stride is passed in bytes, and pixman needs it to be a
// multiple of 4.
pixman_image_t* pixmanOver(const YBitmap* bitmap, pixman_format_code_t format)
{
    YIntSize size = bitmap->size();
    return pixman_image_create_bits(format, static_cast<int>(size.width), static_cast<int>(size.height),
                                    reinterpret_cast<uint32_t*>(bitmap->pixels()),
                                    static_cast<int>(bitmap->bytesPerRow()));
}

void BM_FillRect32_Canvas(benchmark::State& state)
{
    YSmartPtr<YBitmapGeneric> target = frame(kYBitmapFormatBGRA32);
    YBitmapCanvas canvas(target);
    for (auto _ : state) {
        canvas.fillRect32(0xFF336699u, YIntRect{0, 0, kWidth, kHeight});
        // Makes the compiler treat the pixels as read, so the stores of an iteration cannot be
        // dropped as dead.
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * kWidth * kHeight * 4);
}

void BM_FillRect32_FillN(benchmark::State& state)
{
    YSmartPtr<YBitmapGeneric> target = frame(kYBitmapFormatBGRA32);
    for (auto _ : state) {
        // Goes row by row through pixelsOfRow, so the loop does not depend on rows lying back to
        // back.
        for (int64_t y = 0; y < kHeight; ++y)
            std::fill_n(reinterpret_cast<uint32_t*>(target->pixelsOfRow(y)), kWidth, 0xFF996633u);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * kWidth * kHeight * 4);
}

// The source rows at a placement against the target's: the target's rows lie `ahead` bytes past
// the source's modulo 4 KiB (the C library's string moves are slow from 1 to 31 bytes ahead).
struct PlacedSource {
    std::vector<uint8_t> storage;
    // Points into storage, so a copy of this struct would still point into the buffer of the one
    // it was copied from.
    const uint8_t* rows = nullptr;

    PlacedSource(const YBitmap* target, int64_t ahead)
        : storage(static_cast<size_t>(target->bytesPerRow() * kHeight + 8192))
    {
        // The low 12 bits of the two addresses decide the shift. Say the target ends in 0x040,
        // ahead is 64 and start ends in 0x010: wanted is 0, the shift is (0 - 0x010) & 4095 =
        // 4080, and rows ends in 0x000, 64 behind the target. The shift is at most 4095, so with
        // the 4096 in front it fits in the 8192 extra bytes.
        const auto start = reinterpret_cast<uintptr_t>(storage.data()) + 4096;
        const auto wanted = (reinterpret_cast<uintptr_t>(target->pixels()) - static_cast<uintptr_t>(ahead)) & 4095;
        rows = storage.data() + 4096 + ((wanted - start) & 4095);
        for (size_t i = 0; i < storage.size(); ++i) storage[i] = static_cast<uint8_t>(i * 7 + (i >> 12));
    }
};

void BM_CopyPixels32_Canvas(benchmark::State& state)
{
    YSmartPtr<YBitmapGeneric> target = frame(kYBitmapFormatBGRA32);
    PlacedSource source(target.get(), state.range(0));
    YBitmapCanvas canvas(target);
    for (auto _ : state) {
        // The source is stepped by the target's own row size, so the placement set up for the
        // first row holds for every row.
        canvas.copyPixels32(source.rows, kWidth, kHeight, target->bytesPerRow(), YIntPoint{0, 0});
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * kWidth * kHeight * 4);
}

void BM_CopyPixels32_Memcpy(benchmark::State& state)
{
    YSmartPtr<YBitmapGeneric> target = frame(kYBitmapFormatBGRA32);
    PlacedSource source(target.get(), state.range(0));
    const int64_t step = target->bytesPerRow();
    for (auto _ : state) {
        for (int64_t y = 0; y < kHeight; ++y) std::memcpy(target->pixelsOfRow(y), source.rows + y * step, kWidth * 4);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * kWidth * kHeight * 4);
}

// Every placement the string moves treat apart, and some around them.
void placements(benchmark::internal::Benchmark* benchmark)
{
    // 0 and 32 sit just outside the slow range and 8, 16 and 24 inside it. 4064 is 4096 - 32,
    // which puts the target 32 bytes behind the source.
    for (int64_t ahead : {0, 8, 16, 24, 32, 40, 64, 2048, 4064})
        benchmark->Arg(ahead);
}

// Conversions: the canvas copy against pixman's SRC composite between the same layouts.
void canvasConversion(benchmark::State& state, YBitmapPixelFormat from, YBitmapPixelFormat to)
{
    YSmartPtr<YBitmapGeneric> source = frame(from);
    YSmartPtr<YBitmapGeneric> target = frame(to);
    YBitmapCanvas canvas(target);
    for (auto _ : state) {
        // The source format alone picks the call; any format but RGBA32 takes the swapped copy.
        // The test runs once per frame, which is nothing beside 2,073,600 pixels.
        if (from == kYBitmapFormatRGBA32)
            canvas.copyPixelsRGBA32(source->pixels(), kWidth, kHeight, source->bytesPerRow(), YIntPoint{0, 0});
        else
            canvas.copyPixels32Swapped(source->pixels(), kWidth, kHeight, source->bytesPerRow(), YIntPoint{0, 0});
        benchmark::ClobberMemory();
    }
    // Counts pixels, not bytes, because the two layouts can differ in size: 4 bytes a pixel
    // against 2 for RGB565.
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}

// Each bitmap format and its pixman code must describe the same layout; nothing here checks that
// they do.
void pixmanConversion(benchmark::State& state, YBitmapPixelFormat from, pixman_format_code_t fromCode,
                      YBitmapPixelFormat to, pixman_format_code_t toCode)
{
    YSmartPtr<YBitmapGeneric> source = frame(from);
    YSmartPtr<YBitmapGeneric> target = frame(to);
    pixman_image_t* src = pixmanOver(source, fromCode);
    pixman_image_t* dst = pixmanOver(target, toCode);
    for (auto _ : state) {
        pixman_image_composite32(PIXMAN_OP_SRC, src, nullptr, dst, 0, 0, 0, 0, 0, 0, kWidth, kHeight);
        benchmark::ClobberMemory();
    }
    // Drops only pixman's views; the pixels stay with the bitmaps, which are released after this,
    // at the end of the function.
    pixman_image_unref(src);
    pixman_image_unref(dst);
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}

void BM_RGBA32ToRGB565_Canvas(benchmark::State& state)
{
    canvasConversion(state, kYBitmapFormatRGBA32, kYBitmapFormatRGB565);
}

// pixman names channels from the high bits of the word down, so on a little-endian machine
// a8b8g8r8 lies in memory as R, G, B, A. In the same way a8r8g8b8 matches BGRA32.
void BM_RGBA32ToRGB565_Pixman(benchmark::State& state)
{
    pixmanConversion(state, kYBitmapFormatRGBA32, PIXMAN_a8b8g8r8, kYBitmapFormatRGB565, PIXMAN_r5g6b5);
}

void BM_BGRA32ToRGBA32_Canvas(benchmark::State& state)
{
    canvasConversion(state, kYBitmapFormatBGRA32, kYBitmapFormatRGBA32);
}

void BM_BGRA32ToRGBA32_Pixman(benchmark::State& state)
{
    pixmanConversion(state, kYBitmapFormatBGRA32, PIXMAN_a8r8g8b8, kYBitmapFormatRGBA32, PIXMAN_a8b8g8r8);
}

void BM_Scale32Half_Canvas(benchmark::State& state)
{
    YSmartPtr<YBitmapGeneric> source = frame(kYBitmapFormatBGRA32);
    YSmartPtr<YBitmapGeneric> target = frame(kYBitmapFormatBGRA32, kWidth / 2, kHeight / 2);
    YBitmapCanvas canvas(target);
    for (auto _ : state) {
        canvas.scaleBitmap32(source, YIntRect{0, 0, kWidth, kHeight}, YIntRect{0, 0, kWidth / 2, kHeight / 2});
        benchmark::ClobberMemory();
    }
    // Counts target pixels, 960 x 540 = 518,400 a frame, as the pixman side does, so the two rates
    // compare directly.
    state.SetItemsProcessed(state.iterations() * kWidth / 2 * kHeight / 2);
}

void BM_Scale32Half_PixmanBilinear(benchmark::State& state)
{
    YSmartPtr<YBitmapGeneric> source = frame(kYBitmapFormatBGRA32);
    YSmartPtr<YBitmapGeneric> target = frame(kYBitmapFormatBGRA32, kWidth / 2, kHeight / 2);
    pixman_image_t* src = pixmanOver(source, PIXMAN_a8r8g8b8);
    pixman_image_t* dst = pixmanOver(target, PIXMAN_a8r8g8b8);
    pixman_transform_t transform;
    // pixman's transform maps target positions to source positions, so halving the picture takes a
    // factor of 2, not 0.5. The centre of target pixel 0, at 0.5, lands on 1.0, midway between
    // source pixels 0 and 1, so bilinear weighs both equally.
    pixman_transform_init_scale(&transform, pixman_double_to_fixed(2.0), pixman_double_to_fixed(2.0));
    pixman_image_set_transform(src, &transform);
    // Without this pixman would use its default, the nearest pixel, which is less work than a
    // bilinear scale.
    pixman_image_set_filter(src, PIXMAN_FILTER_BILINEAR, nullptr, 0);
    for (auto _ : state) {
        pixman_image_composite32(PIXMAN_OP_SRC, src, nullptr, dst, 0, 0, 0, 0, 0, 0, kWidth / 2, kHeight / 2);
        benchmark::ClobberMemory();
    }
    pixman_image_unref(src);
    pixman_image_unref(dst);
    state.SetItemsProcessed(state.iterations() * kWidth / 2 * kHeight / 2);
}

// Scrolling the frame up by one row, the way a remote copy-rectangle does.
void BM_MoveRect_Canvas(benchmark::State& state)
{
    YSmartPtr<YBitmapGeneric> target = frame(kYBitmapFormatBGRA32);
    YBitmapCanvas canvas(target);
    for (auto _ : state) {
        // Rows 1 to 1079 land on rows 0 to 1078, so source and target overlap in all but one row
        // each. The last row stays as it was.
        canvas.moveRect(YIntPoint{0, 0}, YIntRect{0, 1, kWidth, kHeight - 1});
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * kWidth * (kHeight - 1) * 4);
}

void BM_MoveRect_Memmove(benchmark::State& state)
{
    YSmartPtr<YBitmapGeneric> target = frame(kYBitmapFormatBGRA32);
    for (auto _ : state) {
        // Top to bottom matters: each row is read before the next step overwrites it. From the
        // bottom up, the last row would be smeared over the whole frame.
        for (int64_t y = 0; y < kHeight - 1; ++y)
            std::memmove(target->pixelsOfRow(y), target->pixelsOfRow(y + 1), kWidth * 4);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * kWidth * (kHeight - 1) * 4);
}

} // namespace

BENCHMARK(BM_FillRect32_Canvas);
BENCHMARK(BM_FillRect32_FillN);
// Both copies take the same nine placements, so each canvas result has a memcpy result with the
// same argument.
BENCHMARK(BM_CopyPixels32_Canvas)->Apply(placements);
BENCHMARK(BM_CopyPixels32_Memcpy)->Apply(placements);
BENCHMARK(BM_RGBA32ToRGB565_Canvas);
BENCHMARK(BM_RGBA32ToRGB565_Pixman);
BENCHMARK(BM_BGRA32ToRGBA32_Canvas);
BENCHMARK(BM_BGRA32ToRGBA32_Pixman);
BENCHMARK(BM_Scale32Half_Canvas);
BENCHMARK(BM_Scale32Half_PixmanBilinear);
BENCHMARK(BM_MoveRect_Canvas);
BENCHMARK(BM_MoveRect_Memmove);
