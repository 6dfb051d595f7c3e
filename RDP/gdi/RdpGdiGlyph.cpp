// The GDI's glyph object, the glyph-run hooks and the graphics kinds put into the registry.

#include "RDP/gdi/RdpGdiGlyph.h"

#include "RDP/codec/ColorConversion.h"
#include "RDP/core/RdpInstance.h"
#include "RDP/gdi/GdiBitBlt.h"
#include "RDP/gdi/GdiObjects.h"
#include "RDP/gdi/GdiRegion.h"
#include "RDP/gdi/GdiShapes.h"
#include "RDP/gdi/RdpGdi.h"
#include "RDP/gdi/RdpGdiBitmap.h"

#include <cstdlib>

namespace {

// Draws text from one-bit masks: createMask turns a glyph's bits into a bitmap selected into a
// context of its own, and drawAt blits that onto the current drawing surface. A run begins by
// filling its background and setting the text colour, which has to precede the glyphs or the fill
// would cover them. Without a GDI or a drawing surface the run hooks and drawAt do nothing.
rdpGdi* rdpGdiGlyphGdiOf(rdpInstanceContext* context)
{
    return context ? static_cast<rdpGdi*>(context->gdi) : nullptr;
}

GDI_DC* rdpGdiGlyphDrawingContext(rdpGdi* gdi)
{
    return gdi && gdi->drawingSurface ? gdi->drawingSurface->bitmapContext : nullptr;
}

void rdpGdiGlyphSetTextColor(rdpGdi* gdi, uint32_t textColor)
{
    GDI_DC* dc = rdpGdiGlyphDrawingContext(gdi);
    if (!dc) return;
    // Order colours come at the session's depth and are converted to 32 bits before the context
    // gets them.
    const uint32_t colour = color_convert_to_rgb32(textColor, gdi->sessionBpp, gdi->colorConverter);
    gdi->lastTextColor = gdi_SetTextColor(dc, colour);
}

} // namespace

rdpGdiGlyph::~rdpGdiGlyph()
{
    // createMask makes the context before the mask, so without a context there is no mask to
    // delete.
    if (!glyphContext) return;
    if (previousObject) gdi_SelectObject(glyphContext, previousObject);
    if (glyphMask) gdi_DeleteObject(glyphMask);
    gdi_DeleteDC(glyphContext);
}

void rdpGdiGlyph::createMask(rdpInstanceContext*)
{
    glyphContext = gdi_GetDC();
    if (!glyphContext) return;
    glyphContext->pixel_bytes = 1;
    glyphContext->pixel_bits = 1;
    // With a null aj or a zero cx or cy the glyph keeps its context but has no mask, and drawAt
    // skips it.
    uint8_t* bytes = aj && cx && cy ? hrdp_glyph_convert(int(cx), int(cy), aj) : nullptr;
    if (!bytes) return;
    glyphMask = static_cast<GDI_BITMAP*>(gdi_CreateBitmap(int(cx), int(cy), 1, bytes));
    if (!glyphMask) {
        // No bitmap was made to hold the converted bytes, so they are freed here; on success they
        // stay with the mask.
        std::free(bytes);
        return;
    }
    glyphMask->pixel_bytes = 1;
    glyphMask->pixel_bits = 1;
    gdi_SelectObject(glyphContext, glyphMask);
    previousObject = nullptr;
}

void rdpGdiGlyph::drawAt(rdpInstanceContext* context, int32_t atX, int32_t atY)
{
    GDI_DC* dc = rdpGdiGlyphDrawingContext(rdpGdiGlyphGdiOf(context));
    if (!dc || !glyphMask) return;
    // The operation is D ^ (S & (P ^ D)): a set mask bit gives the pattern, a clear one keeps the
    // destination. With D 1010 and P 1100, P ^ D is 0110, and 1010 ^ 0110 gives 1100.
    gdi_BitBlt(dc, atX, atY, glyphMask->width, glyphMask->height, glyphContext, 0, 0, GDI_DSPDxax);
}

void gdi_glyph_run_start(rdpInstanceContext* context, int32_t x, int32_t y, int32_t width, int32_t height,
                         uint32_t textColor, uint32_t fillColor)
{
    rdpGdi* gdi = rdpGdiGlyphGdiOf(context);
    GDI_DC* dc = rdpGdiGlyphDrawingContext(gdi);
    if (!dc) return;
    const uint32_t fill = color_convert_to_rgb32(fillColor, gdi->sessionBpp, gdi->colorConverter);
    GDI_BRUSH* brush = gdi_CreateSolidBrush(fill);
    GDI_RECT rect;
    gdi_CRgnToRect(x, y, width, height, &rect);
    if (brush) gdi_FillRect(dc, &rect, brush);
    gdi_DeleteObject(brush);
    rdpGdiGlyphSetTextColor(gdi, textColor);
}

void gdi_glyph_run_finish(rdpInstanceContext* context, int32_t, int32_t, int32_t, int32_t, uint32_t textColor,
                          uint32_t)
{
    rdpGdiGlyphSetTextColor(rdpGdiGlyphGdiOf(context), textColor);
}

void gdi_install_graphics_kinds(rdpGraphicsRegistry* registry)
{
    // Both creators return a bare new object and keep no pointer to it, so deleting it falls to
    // the receiver.
    registry->createBitmap = [](rdpInstanceContext*) -> rdpBitmapObject* { return new rdpGdiBitmap(); };
    registry->createGlyph = [](rdpInstanceContext*) -> rdpGlyphObject* { return new rdpGdiGlyph(); };
    registry->beginGlyphs = gdi_glyph_run_start;
    registry->endGlyphs = gdi_glyph_run_finish;
    registry->setDrawingSurface = gdi_set_drawing_surface;
}
