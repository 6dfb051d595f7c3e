/*
 * Gives a test a context with a zeroed bitmap already selected, and reads and writes its pixels
 * directly, without the drawing functions under test.
 */
#pragma once
// A context drawing on a bitmap of its own, freed with the test.

#include "RDP/gdi/GdiObjects.h"
#include "RDP/gdi/GdiRegion.h"

#include <cstdlib>
#include <cstring>
#include <random>

namespace gdi_test {

struct Surface {
    GDI_DC* dc;
    GDI_BITMAP* bmp;

    Surface(int width, int height, int bpp, bool invalidArea = true)
    {
        dc = gdi_GetDC();
        dc->pixel_bits = bpp;
        // Gives 1, 2, 2 and 4 bytes for depths 8, 15, 16 and 32; the added 1 lifts depth 15 to two
        // bytes.
        dc->pixel_bytes = (bpp + 1) / 8;
        if (invalidArea) dc->invalid_area = gdi_CreateInvalidArea();
        bmp = static_cast<GDI_BITMAP*>(gdi_CreateCompatibleBitmap(dc, width, height));
        std::memset(bmp->pixels, 0, size_t(width) * height * size_t(bmp->pixel_bytes));
        gdi_SelectObject(dc, bmp);
    }
    ~Surface()
    {
        gdi_DeleteObject(bmp);
        gdi_DeleteDC(dc);
    }
    // A copy would delete the same bitmap and context a second time.
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;

    size_t bytes() const { return size_t(bmp->width) * bmp->height * size_t(bmp->pixel_bytes); }
    void randomize(std::mt19937& rng)
    {
        for (size_t k = 0; k < bytes(); k++) bmp->pixels[k] = uint8_t(rng());
    }
    uint32_t at(int x, int y) const
    {
        uint32_t v = 0;
        std::memcpy(&v, bmp->pixels + (size_t(y) * bmp->width + x) * bmp->pixel_bytes, size_t(bmp->pixel_bytes));
        return v;
    }
    void set(int x, int y, uint32_t v) { std::memcpy(bmp->pixels + (size_t(y) * bmp->width + x) * bmp->pixel_bytes, &v, size_t(bmp->pixel_bytes)); }
    // Old entries stay in rect_list; only the count and the empty flag of the bounds start over.
    void resetInvalid()
    {
        dc->invalid_area->used = 0;
        dc->invalid_area->bounds->empty = 1;
    }
};

} // namespace gdi_test
