// Showing the graphics pipeline's surfaces: frames, the graphics reset that enables drawing, the
// mappings to the output and to RemoteApp windows, and the copy of a surface's invalid area into
// the GDI's screen or a window's framebuffer inside the session's paint cycle.

#include "RDP/channels/RDPGFXClientContext.h"

#include "RDP/channels/RDPGFXPlugin.h"
#include "RDP/channels/RDPGFXSurface.h"
#include "RDP/codec/ImageCopy.h"
#include "RDP/codec/Region16.h"
#include "RDP/core/RdpCodecs.h"
#include "RDP/core/RdpCore.h"
#include "RDP/core/RdpInstance.h"
#include "RDP/update/RdpSettings.h"
#include "RDP/gdi/GdiRegion.h"
#include "RDP/gdi/RdpGdi.h"
#include "RDP/gdi/RdpGdiBitmap.h"
#include "RDP/update/RDPWindowList.h"

#include "Engine/ViewerScene/Framebuffer/RFBFramebuffer.h"
#include "Engine/RemoteConnection/Windows/HVWindow.h"
#include "ZoduDideruz/Bitmap/YBitmapPixelFormat.h"

#include <algorithm>
#include <mutex>

namespace {

// Both codec resets in ResetGraphics take this mask, so a mapped surface's codecs and the GDI's
// own set are reset for the same seven codecs.
constexpr uint32_t kRDPGFXClientContextOutputAllCodecs = kRdpCodecPlanar | kRdpCodecNSCodec | kRdpCodecRemoteFX |
                                                         kRdpCodecClearCodec | kRdpCodecProgressive | kRdpCodecAVC420 |
                                                         kRdpCodecAVC444;

// Follows the links from GDI to session to core and gives null when one is missing, so callers
// test the result once and simply fire no event when there is no session behind the GDI.
rdpUpdate* rdpgfxClientContextOutputUpdate(const rdpGdi* gdi)
{
    return gdi && gdi->sessionContext && gdi->sessionContext->core ? gdi->sessionContext->core->update : nullptr;
}

// The part of a box at (x, y) that lies within width x height: false when none does. The source
// corner moves with a cut left or top edge.
struct RDPGFXClientContextOutputClip {
    // Signed 64-bit fields let a surface origin and a box edge be added without wrapping, and let
    // x or y stay negative until the clip moves them.
    int64_t x, y, sourceX, sourceY, width, height;
};
// On a 64 x 48 desktop a 16 x 16 box at (56, 44) becomes 8 x 4. A box at x = -3 with width 10
// becomes x = 0, sourceX = 3, width 7. One at x = 100 gets width 64 - 100 = -36, hence false. The
// fields are changed even then, so a caller must not use them after a false result.
bool rdpgfxClientContextOutputClip(RDPGFXClientContextOutputClip* c, int64_t limitWidth, int64_t limitHeight)
{
    // x is zeroed last because sourceX and width are both corrected by its negative value.
    if (c->x < 0) c->sourceX -= c->x, c->width += c->x, c->x = 0;
    if (c->y < 0) c->sourceY -= c->y, c->height += c->y, c->y = 0;
    c->width = std::min(c->width, limitWidth - c->x);
    c->height = std::min(c->height, limitHeight - c->y);
    return c->width > 0 && c->height > 0;
}

} // namespace

// While inFrame_ is set, surfaceChanged returns at once, so commands only gather their areas in
// each surface's invalid region.
uint32_t RDPGFXClientContext::StartFrame(const RDPGFXStartFrame&)
{
    inFrame_ = true;
    return 0;
}

uint32_t RDPGFXClientContext::EndFrame(const RDPGFXEndFrame&)
{
    // updateSurfaces doesn't look at inFrame_, so it can run before the flag falls. Each mapped
    // surface with a changed area on show gets a paint cycle of its own.
    updateSurfaces();
    inFrame_ = false;
    return 0;
}

// The steps depend on their order: the size check, the new settings, the resize handlers, the
// codec resets at the resulting sizes, and last the flag that lets updateSurfaces draw.
uint32_t RDPGFXClientContext::ResetGraphics(const RDPGFXResetGraphics& pdu)
{
    // The desktop is allocated at this size: what no GDI can be is refused before anything changes.
    if (pdu.width == 0 || pdu.height == 0 || pdu.width > rdpGdi::kMaximumSide || pdu.height > rdpGdi::kMaximumSide)
        return kRDPGFXDataTooShort;
    rdpGdi* gdi = output_.gdi.get();
    rdpClientSettings* settings = gdi && gdi->sessionContext ? gdi->sessionContext->settings : nullptr;
    if (settings && (settings->desktopWidth != pdu.width || settings->desktopHeight != pdu.height)) {
        // The settings hold the new size before the handlers fire, so a handler can read it from
        // there. A reset to the size already set fires nothing.
        settings->desktopWidth = pdu.width;
        settings->desktopHeight = pdu.height;
        if (rdpUpdate* update = rdpgfxClientContextOutputUpdate(gdi)) update->onDesktopResize.fire();
    }
    for (uint16_t id : plugin_->surfaceIds()) {
        RDPGFXSurface* s = surface(id);
        // Surfaces not mapped yet keep their codecs and their invalid region; MapSurfaceToOutput
        // clears that region later.
        if (!s || !s->outputMapped) continue;
        if (!hrdp_client_codecs_reset(&s->codecs, kRDPGFXClientContextOutputAllCodecs, s->width, s->height))
            return kRDPGFXInternalError;
        // What was drawn before the reset stays in the surface's pixels but is not shown until it
        // changes again.
        region16_clear(&s->invalidRegion);
    }
    // This comes after the resize event so that gdi->width and gdi->height are the ones the
    // handlers left. Without a GDI the step is skipped and the reset still succeeds.
    if (gdi && !hrdp_client_codecs_reset(&gdi->codecSet, kRDPGFXClientContextOutputAllCodecs, uint32_t(gdi->width),
                                         uint32_t(gdi->height)))
        return kRDPGFXInternalError;
    // Reached only when every codec reset succeeded; after a failure the flag keeps its earlier
    // value.
    graphicsReset_ = true;
    return 0;
}

// Nothing is painted here. A surface filled before it is mapped at (40, 30) shows none of that
// fill; a later fill of {0, 0, 4, 4} appears at (40, 30) and the rest stays as it was.
uint32_t RDPGFXClientContext::MapSurfaceToOutput(const RDPGFXMapSurfaceToOutput& pdu)
{
    RDPGFXSurface* target = surface(pdu.surfaceId);
    if (!target) return kRDPGFXInternalError;
    target->outputMapped = true;
    target->outputOriginX = pdu.outputOriginX;
    target->outputOriginY = pdu.outputOriginY;
    region16_clear(&target->invalidRegion);
    return 0;
}

// The mapping is recorded before the surface is looked up, so it stays even if the surface is
// unknown, and the result is 0 either way. Unlike MapSurfaceToOutput, this keeps the invalid
// region, because that area is what the window must receive first.
uint32_t RDPGFXClientContext::MapSurfaceToWindow(const RDPGFXMapSurfaceToWindow& pdu)
{
    if (!output_.windows) return 0;
    // Only the low 32 bits name the window: 0x100000007 means window 7.
    const uint32_t windowId = uint32_t(pdu.windowId);
    output_.windows->addSurfaceMapping(pdu.surfaceId, windowId, pdu.mappedWidth, pdu.mappedHeight);
    RDPGFXSurface* target = surface(pdu.surfaceId);
    if (!target) return 0;
    // updateSurfaces visits only surfaces with this flag; updateSurfaceArea then asks the window
    // list whether the target is a window or the screen.
    target->outputMapped = true;
    if (HVWindow* window = windowOf(windowId)) window->setActive(target->hasAlpha());
    updateSurfaceArea(target);
    return 0;
}

// Draws what the surface gathered while its window did not exist; updateSurfaceArea left that area
// in the invalid region for this call.
void RDPGFXClientContext::mappedWindowCreated(RDPWindowMapping* mapping)
{
    if (!mapping || !mapping->surfaceId) return;
    RDPGFXSurface* target = surface(uint16_t(mapping->surfaceId->unsignedIntValue()));
    if (!target) return;
    if (HVWindow* window = windowOf(mapping->windowId ? mapping->windowId->unsignedIntValue() : 0))
        window->setActive(target->hasAlpha());
    updateSurfaceArea(target);
}

// The returned pointer is borrowed from the record's localWindow, so it is for immediate use and
// not for keeping.
HVWindow* RDPGFXClientContext::windowOf(uint32_t windowId) const
{
    YSmartPtr<RDPWindow> record = output_.windows ? output_.windows->windowForId(windowId) : nullptr;
    return record ? YCastPtr<HVWindow>(record->localWindow.get()) : nullptr;
}

// Outside a frame a change redraws every mapped surface with an invalid area. With no change,
// paintWhenUnchanged fires the end handlers alone, without a matching begin.
void RDPGFXClientContext::surfaceChanged(bool changed, bool paintWhenUnchanged)
{
    if (inFrame_) return;
    if (changed) updateSurfaces();
    else if (paintWhenUnchanged) endPaint();
}

void RDPGFXClientContext::beginPaint() const
{
    if (rdpUpdate* update = rdpgfxClientContextOutputUpdate(output_.gdi.get())) update->onPaintBegin.fire();
}

void RDPGFXClientContext::endPaint() const
{
    if (rdpUpdate* update = rdpgfxClientContextOutputUpdate(output_.gdi.get())) update->onPaintEnd.fire();
}

// Callers may pass a box larger than the desktop, such as a whole surface; it is cut here, which
// also makes the narrowing to int fit.
void RDPGFXClientContext::invalidateScreen(int64_t x, int64_t y, int64_t width, int64_t height) const
{
    rdpGdi* gdi = output_.gdi.get();
    if (!gdi || !gdi->primarySurface || !gdi->primarySurface->bitmapContext) return;
    RDPGFXClientContextOutputClip c{x, y, 0, 0, width, height};
    if (rdpgfxClientContextOutputClip(&c, gdi->width, gdi->height))
        gdi_InvalidateRegion(gdi->primarySurface->bitmapContext, int(c.x), int(c.y), int(c.width), int(c.height));
}

void RDPGFXClientContext::updateSurfaces()
{
    if (!graphicsReset_) return;
    for (uint16_t id : plugin_->surfaceIds())
        if (RDPGFXSurface* s = surface(id); s && s->outputMapped) updateSurfaceArea(s);
}

// One box is copied, not the region's separate rectangles: changes at {0, 0, 2, 2}, {30, 10, 34,
// 12} and {60, 40, 62, 42} give {0, 0, 62, 42}. An empty region returns before any paint cycle
// starts.
void RDPGFXClientContext::updateSurfaceArea(RDPGFXSurface* target)
{
    const RECTANGLE_16 whole{0, 0, uint16_t(target->width), uint16_t(target->height)};
    region16_intersect_rect(&target->invalidRegion, &target->invalidRegion, &whole);
    if (region16_is_empty(&target->invalidRegion)) return;
    const RECTANGLE_16 box = *region16_extents(&target->invalidRegion);
    // Set by windowForSurface, this tells a surface whose window is still missing from one with no
    // window mapping, which belongs on the screen.
    bool mapped = false;
    uint32_t mappedWidth = 0, mappedHeight = 0;
    YSmartPtr<RDPWindow> record =
        output_.windows ? output_.windows->windowForSurface(target->surfaceId, &mappedWidth, &mappedHeight, &mapped)
                        : nullptr;
    if (mapped) {
        // The window may come later: its area waits for it.
        HVWindow* window = record ? YCastPtr<HVWindow>(record->localWindow.get()) : nullptr;
        if (!window) return;
        updateWindowArea(target, window, box);
    } else {
        updateScreenArea(target, box);
    }
    // The region is cleared even if the copy found no target pixels; only the wait for a window
    // above keeps it.
    region16_clear(&target->invalidRegion);
}

void RDPGFXClientContext::updateScreenArea(RDPGFXSurface* target, const RECTANGLE_16& box)
{
    rdpGdi* gdi = output_.gdi.get();
    if (!gdi || !gdi->primaryPixels) return;
    RDPGFXClientContextOutputClip c{int64_t(target->outputOriginX) + box.left,
                                    int64_t(target->outputOriginY) + box.top,
                                    box.left,
                                    box.top,
                                    box.right - box.left,
                                    box.bottom - box.top};
    // The cycle is opened before the clip and closed after it, so a surface lying wholly outside
    // the desktop still fires both handlers.
    beginPaint();
    if (rdpgfxClientContextOutputClip(&c, gdi->width, gdi->height)) {
        hrdp_image_copy(gdi->primaryPixels, gdi->surfaceFormat, gdi->width * gdi->surfaceBytesPerPixel, int32_t(c.x),
                        int32_t(c.y), int32_t(c.width), int32_t(c.height), target->pixels.data(), target->format,
                        int32_t(target->scanline), int32_t(c.sourceX), int32_t(c.sourceY), nullptr);
        invalidateScreen(c.x, c.y, c.width, c.height);
    }
    endPaint();
}

void RDPGFXClientContext::updateWindowArea(RDPGFXSurface* target, HVWindow* window, const RECTANGLE_16& box)
{
    window->setActive(target->hasAlpha());
    YSmartPtr<RFBFramebuffer> framebuffer = window->layerFramebuffer();
    if (!framebuffer) return;
    RDPGFXClientContextOutputClip c{int64_t(target->outputOriginX) + box.left,
                                    int64_t(target->outputOriginY) + box.top,
                                    box.left,
                                    box.top,
                                    box.right - box.left,
                                    box.bottom - box.top};
    beginPaint();
    // Declared outside the locked block because the screen is invalidated after the lock is
    // released.
    bool copied = false;
    {
        // The paint handlers take the session's locks: the framebuffer's is held only for the copy.
        std::lock_guard<YMutexInline> lock(framebuffer->lock());
        if (framebuffer->physicalWidth() != int64_t(target->width) ||
            framebuffer->physicalHeight() != int64_t(target->height))
            framebuffer->setPhysicalSize(target->width, target->height);
        // Bytes R, G, B, A, or B, G, R, A for a framebuffer kept in that order.
        const uint32_t format = framebuffer->pixelFormat() == kYBitmapFormatBGRA32
                                    ? HRDP_PIXEL_FORMAT(0, 32, HRDP_PIXEL_FORMAT_TYPE_ARGB, 8, 8, 8, 8)
                                    : HRDP_PIXEL_FORMAT_ABGR32;
        // Pixels and row size are read after the resize above, since values taken earlier could
        // describe the old buffer.
        uint8_t* pixels = framebuffer->pixelData();
        const int64_t rowBytes = framebuffer->rowBytes();
        // A row must hold four bytes per pixel, at least 32 for a width of 8. The clip runs last,
        // so c is valid for use only when copied is true.
        copied = pixels && rowBytes >= framebuffer->physicalWidth() * 4 &&
                 rdpgfxClientContextOutputClip(&c, framebuffer->physicalWidth(), framebuffer->physicalHeight());
        if (copied) {
            hrdp_image_copy(pixels, format, int32_t(rowBytes), int32_t(c.x), int32_t(c.y),
                            int32_t(c.width), int32_t(c.height), target->pixels.data(), target->format,
                            int32_t(target->scanline), int32_t(c.sourceX), int32_t(c.sourceY), nullptr);
            // The alpha plane is kept apart from the pixels, so it is written over the fourth byte
            // after the image copy; the other way round the copy could replace it.
            if (target->hasAlpha())
                for (int64_t row = 0; row < c.height; ++row) {
                    const uint8_t* alpha = target->alphaAt(uint32_t(c.sourceX), uint32_t(c.sourceY + row));
                    // For x = 2 in row 1 this points at byte 2 * 4 + 3 = 11 of that row, and each
                    // step of four reaches the next pixel's alpha.
                    uint8_t* out = pixels + (c.y + row) * rowBytes + c.x * 4 + 3;
                    for (int64_t i = 0; i < c.width; ++i) out[i * 4] = alpha[i];
                }
            framebuffer->setComplete(true);
            framebuffer->addDirtyRect(YIntRect{c.x, c.y, c.width, c.height});
        }
    }
    if (copied) invalidateScreen(c.x, c.y, c.width, c.height);
    endPaint();
}
