#pragma once
// A glyph of the software GDI: its 1-bit rows expanded to one byte a pixel, drawn in the text
// colour where the mask is set; and the hooks around a run of glyphs.

#include "RDP/cache/RdpGlyphObject.h"
#include "RDP/gdi/GdiTypes.h"

class rdpGdiGlyph : public rdpGlyphObject {
public:
    rdpGdiGlyph() = default;
    ~rdpGdiGlyph() override;

    void createMask(rdpInstanceContext* context) override;
    void drawAt(rdpInstanceContext* context, int32_t x, int32_t y) override;

    GDI_DC* glyphContext = nullptr;
    GDI_BITMAP* glyphMask = nullptr;
    GDIOBJECT* previousObject = nullptr;
};

// Fills the rectangle in fillColor and sets textColor as the text colour (both of the session's
// depth); the finish hook only sets the text colour.
void gdi_glyph_run_start(rdpInstanceContext* context, int32_t x, int32_t y, int32_t width, int32_t height,
                         uint32_t textColor, uint32_t fillColor);
void gdi_glyph_run_finish(rdpInstanceContext* context, int32_t x, int32_t y, int32_t width, int32_t height,
                          uint32_t textColor, uint32_t fillColor);
// The bitmap and glyph creators, the glyph-run hooks and the drawing-surface switch.
void gdi_install_graphics_kinds(rdpGraphicsRegistry* registry);
