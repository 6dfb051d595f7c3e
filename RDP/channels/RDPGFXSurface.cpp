/*
 * Allocates the zeroed pixel rows and optional opaque alpha plane of a surface, checks and records
 * rectangles on it, and releases its region and codec contexts at the end.
 */
#include "RDP/channels/RDPGFXSurface.h"

#include "RDP/codec/Progressive.h"

#include <new>

const YClassName RDPGFXSurface::kClassName = "RDPGFXSurface";

RDPGFXSurface::RDPGFXSurface()
{
    region16_init(&invalidRegion);
    rdp_codecs_init(&codecs, nullptr);
}

RDPGFXSurface::~RDPGFXSurface()
{
    region16_uninit(&invalidRegion);
    // Must come before the codec set is freed, because the progressive codec holds this surface's
    // context under its id.
    if (codecs.progressive) progressive_delete_surface_context(codecs.progressive, surfaceId);
    rdp_codecs_free(&codecs);
}

void* RDPGFXSurface::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

YSmartPtr<RDPGFXSurface> RDPGFXSurface::make(uint32_t width, uint32_t height, bool alpha, uint32_t format)
{
    if (width == 0 || height == 0 || width > kMaximumSide || height > kMaximumSide) return nullptr;
    YSmartPtr<RDPGFXSurface> surface(new RDPGFXSurface());
    // Width 5 rounds to 8, giving pixel rows of 32 bytes and alpha rows of 8.
    const uint32_t rounded = (width + 3) / 4 * 4;
    surface->width = width;
    surface->height = height;
    surface->scanline = rounded * 4;
    surface->format = format;
    try {
        surface->pixels.assign(size_t(surface->scanline) * height, 0);
        if (alpha) {
            surface->alphaScanline = rounded;
            surface->alpha.assign(size_t(rounded) * height, 0xFF);
        }
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    return surface;
}

bool RDPGFXSurface::contains(uint32_t left, uint32_t top, uint32_t right, uint32_t bottom) const
{
    // An empty rectangle passes, even at the far edge.
    return left <= right && top <= bottom && right <= width && bottom <= height;
}

void RDPGFXSurface::invalidate(uint32_t left, uint32_t top, uint32_t right, uint32_t bottom)
{
    // Coordinates within a surface fit 16 bits, as sides end at 16384.
    const RECTANGLE_16 rect{uint16_t(left), uint16_t(top), uint16_t(right), uint16_t(bottom)};
    region16_union_rect(&invalidRegion, &invalidRegion, &rect);
}
