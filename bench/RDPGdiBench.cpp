// The software GDI's hot drawing calls against the plain code they stand for:
//   gdi_BitBlt SRCCOPY of 1920 x 1080 at 32 bits between two surfaces  target: >= 0.7x memcpy of the same bytes
//   solid gdi_FillRect of 1920 x 1080 at 32 bits                        target: >= 0.5x pixman_fill of the same area
//   DSPDxax of a 1920 x 1080 glyph mask at 32 bits                      target: >= 0.5x pixman OVER of a solid through an a8 mask

#include "RDP/gdi/GdiBitBlt.h"
#include "RDP/gdi/GdiObjects.h"
#include "RDP/gdi/GdiRegion.h"
#include "RDP/gdi/GdiShapes.h"

#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Sets software GDI calls against memcpy or pixman doing the same work on surfaces of equal size.
// A Surface joins a device context to a bitmap selected into it: the GDI cases draw through dc,
// and the reference cases go straight to bmp->pixels. Surfaces, brushes, masks and pixman images
// are made before the timed loop and released after it.
constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

// Owns both handles and frees them in its destructor, so it must not be copied: two copies would
// free the same objects.
struct Surface {
    GDI_DC* dc;
    GDI_BITMAP* bmp;
    explicit Surface(int bpp)
    {
        dc = gdi_GetDC();
        dc->pixel_bits = bpp;
        // Rounds 15 bits up to two bytes: (15 + 1) / 8 = 2, while 32 gives 33 / 8 = 4 and 8 gives
        // 9 / 8 = 1. The depth must be set before the compatible bitmap is created from this
        // context.
        dc->pixel_bytes = (bpp + 1) / 8;
        bmp = static_cast<GDI_BITMAP*>(gdi_CreateCompatibleBitmap(dc, kWidth, kHeight));
        size_t n = size_t(kWidth) * kHeight * size_t(dc->pixel_bytes);
        for (size_t i = 0; i < n; i++) bmp->pixels[i] = uint8_t(i * 7 + (i >> 12));
        gdi_SelectObject(dc, bmp);
    }
    ~Surface()
    {
        gdi_DeleteObject(bmp);
        gdi_DeleteDC(dc);
    }
    size_t bytes() const { return size_t(kWidth) * kHeight * size_t(dc->pixel_bytes); }
};

void BM_GdiSrcCopy(benchmark::State& state)
{
    Surface src(32), dst(32);
    for (auto _ : state) {
        gdi_BitBlt(dst.dc, 0, 0, kWidth, kHeight, src.dc, 0, 0, GDI_SRCCOPY);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(dst.bytes()));
}

void BM_GdiSrcCopy_Memcpy(benchmark::State& state)
{
    Surface src(32), dst(32);
    for (auto _ : state) {
        std::memcpy(dst.bmp->pixels, src.bmp->pixels, dst.bytes());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(dst.bytes()));
}

void BM_GdiFillRect(benchmark::State& state)
{
    Surface dst(32);
    GDI_BRUSH* brush = gdi_CreateSolidBrush(0x00336699);
    GDI_RECT rect{};
    // The right and bottom edges are inclusive, so 0 to 1919 and 0 to 1079 cover the full 1920 x
    // 1080.
    gdi_SetRect(&rect, 0, 0, kWidth - 1, kHeight - 1);
    for (auto _ : state) {
        gdi_FillRect(dst.dc, &rect, brush);
        benchmark::ClobberMemory();
    }
    gdi_DeleteObject(brush);
}

void BM_GdiFillRect_Pixman(benchmark::State& state)
{
    Surface dst(32);
    for (auto _ : state) {
        // pixman_fill takes its stride in 32-bit words, hence kWidth and not kWidth * 4.
        pixman_fill(reinterpret_cast<uint32_t*>(dst.bmp->pixels), kWidth, 32, 0, 0, kWidth, kHeight, 0xFF336699);
        benchmark::ClobberMemory();
    }
}

// A glyph-like mask: bytes of 0x00 or 0xFF in runs.
Surface* glyphMask()
{
    Surface* mask = new Surface(8);
    // In every 12 bytes, bytes 3 to 5 are 0xFF and the rest 0x00, so a quarter of the mask is set.
    // As 1920 is a multiple of 12, the rows are identical. The caller deletes the mask.
    for (size_t i = 0; i < mask->bytes(); i++) mask->bmp->pixels[i] = ((i / 3) % 4 == 1) ? 0xFF : 0x00;
    return mask;
}

void BM_GdiGlyphDSPDxax(benchmark::State& state)
{
    Surface dst(32);
    Surface* mask = glyphMask();
    dst.dc->foreground = 0x00102030;
    for (auto _ : state) {
        gdi_BitBlt(dst.dc, 0, 0, kWidth, kHeight, mask->dc, 0, 0, GDI_DSPDxax);
        benchmark::ClobberMemory();
    }
    delete mask;
}

void BM_GdiGlyphDSPDxax_PixmanOver(benchmark::State& state)
{
    Surface dst(32);
    Surface* mask = glyphMask();
    // Here the stride is in bytes: 7680 for the 32-bit target and 1920 for the a8 mask, both
    // multiples of four as pixman requires.
    pixman_image_t* d = pixman_image_create_bits(PIXMAN_a8r8g8b8, kWidth, kHeight,
                                                 reinterpret_cast<uint32_t*>(dst.bmp->pixels), kWidth * 4);
    pixman_image_t* m = pixman_image_create_bits(PIXMAN_a8, kWidth, kHeight,
                                                 reinterpret_cast<uint32_t*>(mask->bmp->pixels), kWidth);
    // The foreground 0x00102030 of the GDI case in 16-bit channels, each byte repeated (0x10
    // becomes 0x1010), with full alpha.
    pixman_color_t colour{0x1010, 0x2020, 0x3030, 0xFFFF};
    pixman_image_t* solid = pixman_image_create_solid_fill(&colour);
    for (auto _ : state) {
        pixman_image_composite32(PIXMAN_OP_OVER, solid, m, d, 0, 0, 0, 0, 0, 0, kWidth, kHeight);
        benchmark::ClobberMemory();
    }
    // The images only borrow the surfaces' pixels, so they are released before the mask and dst
    // are.
    pixman_image_unref(solid);
    pixman_image_unref(m);
    pixman_image_unref(d);
    delete mask;
}

} // namespace

BENCHMARK(BM_GdiSrcCopy);
BENCHMARK(BM_GdiSrcCopy_Memcpy);
BENCHMARK(BM_GdiFillRect);
BENCHMARK(BM_GdiFillRect_Pixman);
BENCHMARK(BM_GdiGlyphDSPDxax);
BENCHMARK(BM_GdiGlyphDSPDxax_PixmanOver);
