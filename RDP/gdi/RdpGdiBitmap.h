#pragma once
// A bitmap of the software GDI: decoded pixels in a device context of their own, painted onto
// the screen surface or used as the surface drawing orders paint into. The screen itself and the
// offscreen surfaces are such bitmaps too.

#include "RDP/cache/RdpBitmapObject.h"
#include "RDP/gdi/GdiTypes.h"

class rdpGdi;
struct rdpGraphicsRegistry;

class rdpGdiBitmap : public rdpBitmapObject {
public:
    // Made empty by the bitmap creator of the graphics registry.
    rdpGdiBitmap() = default;
    // A surface of the GDI's depth, cleared, selected into a context compatible with the GDI's.
    rdpGdiBitmap(rdpGdi* gdi, int32_t width, int32_t height);
    ~rdpGdiBitmap() override;

    void createSurface(rdpInstanceContext* context) override;
    void releaseSurface(rdpInstanceContext* context) override;
    void paintToScreen(rdpInstanceContext* context) override;
    bool decodeData(rdpInstanceContext* context, const uint8_t* data, uint32_t width, uint32_t height,
                    uint32_t bpp, uint32_t length, bool compressed, uint32_t codecId) override;
    void setAsDrawingSurface(rdpInstanceContext* context, bool primary) override;
    // Uncompressed 32-bit rows onto a 32-bit screen, 16-bit or 8-bit rows onto a 16-bit one,
    // converted on the way.
    bool paintDirect(rdpInstanceContext* context, const uint8_t* data, uint32_t width, uint32_t height, uint32_t bpp,
                     uint32_t length, bool compressed) override;

    GDI_DC* bitmapContext = nullptr;
    GDI_BITMAP* bitmapSurface = nullptr;
    GDIOBJECT* previousObject = nullptr;

private:
    void makeSurface(rdpGdi* gdi);
    // The surface made of the decoded pixels, which it uses up: data is null afterwards.
    GDI_BITMAP* surfaceFromData(rdpGdi* gdi);
};

// Selects the screen (primary set) or the bitmap as the surface drawing orders paint into.
void gdi_set_drawing_surface(rdpGraphicsRegistry* registry, rdpBitmapObject* bitmap, bool primary);
// A top-down picture of that depth at the GDI's surface depth and channel order, into out (or a
// new buffer when out is null); null for a depth without conversion.
uint8_t* gdi_convert_to_surface(rdpGdi* gdi, const uint8_t* pixels, uint8_t* out, int32_t width, int32_t height,
                                int32_t bpp);
// The pixels (width × height at depth bpp, top-down) converted to the GDI's surface depth, in a
// new bitmap; null for a depth without conversion.
GDI_BITMAP* gdi_make_bitmap_from_pixels(rdpGdi* gdi, int32_t width, int32_t height, int32_t bpp,
                                        const uint8_t* pixels);
