// The software GDI core: surface depth and format from the colour flags (and the conversion of
// order colours and brush patterns at those depths), the screen surface and its resize, the
// wiring of the update object and the caches, palettes and surface bits.

#include "RDP/gdi/RdpGdi.h"

#include "RDP/cache/RdpBitmapCache.h"
#include "RDP/cache/RdpBrushCache.h"
#include "RDP/cache/RdpGlyphCache.h"
#include "RDP/cache/RdpCacheSet.h"
#include "RDP/cache/RdpOffscreenCache.h"
#include "RDP/cache/RdpPaletteCache.h"
#include "RDP/codec/Nsc.h"
#include "RDP/codec/PixelPacking.h"
#include "RDP/codec/Rfx.h"
#include "RDP/core/RdpInstance.h"
#include "RDP/update/RdpSettings.h"
#include "RDP/gdi/GdiBitBlt.h"
#include "RDP/gdi/GdiObjects.h"
#include "RDP/gdi/GdiRegion.h"
#include "RDP/gdi/RdpGdiBitmap.h"
#include "RDP/gdi/RdpGdiGlyph.h"

#include "RizuDuvadudova/YLog.h"

#include <cstdlib>
#include <cstring>

const YClassName rdpGdi::kClassName = "rdpGdi";

namespace {

const char* const kRdpGdiTag = "hrdp.gdi";
constexpr uint32_t kRdpGdiCodecUncompressed = 0;
constexpr uint32_t kRdpGdiCodecNSCodec = 1;
constexpr uint32_t kRdpGdiCodecRemoteFX = 3;
constexpr int32_t kRdpGdiTile = 64;

int32_t rdpGdiSurfaceDepth(int32_t sessionBpp, uint32_t flags)
{
    if (sessionBpp <= 16) {
        if (flags & kRdpGdiSurface16) return 16;
        return 32;
    }
    if (flags & kRdpGdiSurface32) return 32;
    if (flags & kRdpGdiSurface24) return 24;
    if (flags & kRdpGdiSurface16) return 16;
    return 32;
}

// The top-down picture (rows of width × pixelBytes) with its rows in reverse order, in place.
void rdpGdiReverseRows(uint8_t* pixels, uint32_t w, uint32_t h, uint32_t pixelBytes)
{
    const size_t row = size_t(w) * pixelBytes;
    auto* swap = static_cast<uint8_t*>(std::malloc(row ? row : 1));
    if (!swap) return;
    for (uint32_t top = 0, bottom = h ? h - 1 : 0; top < bottom; ++top, --bottom) {
        std::memcpy(swap, pixels + top * row, row);
        std::memcpy(pixels + top * row, pixels + bottom * row, row);
        std::memcpy(pixels + bottom * row, swap, row);
    }
    std::free(swap);
}

} // namespace

YSmartPtr<rdpGdi> rdpGdi::create(rdpInstanceContext* context, uint32_t colorFlags)
{
    YSmartPtr<rdpGdi> gdi = YMake<rdpGdi>();
    gdi->init(context, colorFlags);
    return gdi;
}

rdpGdi::rdpGdi() = default;

rdpGdi::~rdpGdi()
{
    detach();
    delete primarySurface;
    delete tileSurface;
    delete imageSurface;
    gdi_DeleteDC(baseContext);
    rfx_context_free(remoteFxDecoder);
    nsc_context_free(nsCodecDecoder);
    hrdp_clrconv_free(colorConverter);
    rdp_codecs_free(&codecSet);
}

void* rdpGdi::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

void rdpGdi::detach()
{
    std::vector<std::function<void()>> removals;
    removals.swap(removals_);
    for (const std::function<void()>& remove : removals) remove();
    if (sessionContext && sessionContext->gdi == this) sessionContext->gdi = nullptr;
    sessionContext = nullptr;
}

void rdpGdi::init(rdpInstanceContext* context, uint32_t flags)
{
    sessionContext = context;
    const rdpClientSettings* settings = context->settings;
    width = int32_t(settings->desktopWidth);
    height = int32_t(settings->desktopHeight);
    baseContext = gdi_GetDC();
    colorConverter = hrdp_clrconv_new(flags & (kRdpGdiAlpha | kRdpGdiSwapRedBlue | kRdpGdiRgb555));
    baseContext->alpha_mode = colorConverter->alpha;
    baseContext->swap_red_blue = colorConverter->invert;
    baseContext->rgb555 = colorConverter->rgb555;
    takeDepth(int32_t(settings->colorDepth), flags);

    // The context's GDI slot is where the bitmap objects find the GDI.
    if (!context->gdi) context->gdi = this;
    primaryPixels = nullptr;
    drawingSurface = nullptr;
    primarySurface = nullptr;
    createPrimarySurface();
    lastTextColor = 0;
    tileSurface = new rdpGdiBitmap(this, kRdpGdiTile, kRdpGdiTile);
    imageSurface = new rdpGdiBitmap(this, kRdpGdiTile, kRdpGdiTile);

    registerHandlers();
    rdp_codecs_init(&codecSet, context);
    remoteFxDecoder = rfx_context_new(false);
    nsCodecDecoder = nsc_context_new();
}

void rdpGdi::takeDepth(int32_t newSessionBpp, uint32_t flags)
{
    sessionBpp = newSessionBpp;
    surfaceBpp = rdpGdiSurfaceDepth(sessionBpp, flags);
    surfaceBytesPerPixel = bytesPerPixel(surfaceBpp);
    baseContext->pixel_bits = surfaceBpp;
    baseContext->pixel_bytes = surfaceBytesPerPixel;
    const bool swap = (flags & kRdpGdiSwapRedBlue) != 0;
    if (surfaceBytesPerPixel == 4)
        surfaceFormat = swap ? 0x20020888 : 0x20010888;
    else if (surfaceBytesPerPixel == 2)
        surfaceFormat = swap ? 0x10020565 : 0x10010565;
    else
        surfaceFormat = 0x20010888;
}

void rdpGdi::changeDepth(int32_t newSessionBpp, uint32_t colorFlags)
{
    if (!primarySurface || newSessionBpp == sessionBpp) return;
    const int32_t oldSurfaceBpp = surfaceBpp;
    takeDepth(newSessionBpp, colorFlags);
    if (surfaceBpp == oldSurfaceBpp) return;
    // Every surface of the GDI's own is made anew in the new pixel size; drawing goes to the new
    // screen (an offscreen surface chosen before was made at the old size).
    delete primarySurface;
    delete tileSurface;
    delete imageSurface;
    primarySurface = nullptr;
    primaryPixels = nullptr;
    drawingSurface = nullptr;
    createPrimarySurface();
    tileSurface = new rdpGdiBitmap(this, kRdpGdiTile, kRdpGdiTile);
    imageSurface = new rdpGdiBitmap(this, kRdpGdiTile, kRdpGdiTile);
}

void rdpGdi::createPrimarySurface()
{
    primarySurface = new rdpGdiBitmap(this, width, height);
    primaryPixels = primarySurface->bitmapSurface ? primarySurface->bitmapSurface->pixels : nullptr;
    if (!drawingSurface) drawingSurface = primarySurface;
    if (primarySurface->bitmapContext) primarySurface->bitmapContext->invalid_area = gdi_CreateInvalidArea();
}

void rdpGdi::resize(int32_t newWidth, int32_t newHeight)
{
    if (!primarySurface || (newWidth == width && newHeight == height)) return;
    if (drawingSurface == primarySurface) drawingSurface = nullptr;
    width = newWidth;
    height = newHeight;
    delete primarySurface;
    primarySurface = nullptr;
    primaryPixels = nullptr;
    createPrimarySurface();
}

void rdpGdi::noteFrameMarker() {}

void rdpGdi::registerHandlers()
{
    auto* update = static_cast<rdpUpdate*>(sessionContext->update);
    if (update) {
        addHandler(update->onPalette, [this](const rdpPalette& palette) { applyPalette(palette); });
        addHandler(update->onSurfaceBits, [this](void*, const rdpSurfaceBits& command) { drawSurfaceBits(command); });
        registerOrderHandlers(update);
        if (auto* caches = static_cast<rdpCacheSet*>(sessionContext->cache)) {
            if (caches->brushCache) caches->brushCache->attach(update);
            if (caches->glyphCache) caches->glyphCache->attach(update);
            if (caches->bitmapCache) caches->bitmapCache->attach(update);
            if (caches->offscreenCache) caches->offscreenCache->attach(update);
            if (caches->paletteCache) caches->paletteCache->attach(update);
        }
    }
    if (sessionContext->graphics) gdi_install_graphics_kinds(sessionContext->graphics);
}

void rdpGdi::applyPalette(const rdpPalette& palette)
{
    CLRCONV_PALETTE* target = colorConverter->palette;
    target->count = palette.numberColors;
    for (uint32_t i = 0; i < 256; ++i)
        target->entries[i] = PALETTE_ENTRY{palette.entries[i].red, palette.entries[i].green, palette.entries[i].blue};
    palettePairs16Ready_ = false;
}

const uint32_t* rdpGdi::palettePairs16()
{
    if (!palettePairs16Ready_) {
        uint16_t single[256];
        hrdp_palette_to16(colorConverter, single);
        palettePairs16_.resize(size_t(256) * 256);
        for (uint32_t second = 0; second < 256; ++second)
            for (uint32_t first = 0; first < 256; ++first)
                palettePairs16_[second << 8 | first] = uint32_t(single[first]) | uint32_t(single[second]) << 16;
        palettePairs16Ready_ = true;
    }
    return palettePairs16_.data();
}

uint32_t rdpGdi::orderColor(uint32_t color) const
{
    return color_convert_to_rgb32(color, sessionBpp, colorConverter);
}

uint8_t* rdpGdi::hatchPixels(const uint8_t* rows, int side, uint32_t back, uint32_t fore) const
{
    return hrdp_mono_image_convert(rows, side, side, 1, surfaceBpp, back, fore, colorConverter);
}

uint8_t* rdpGdi::brushPatternPixels(const rdpOrderBrush& brush, int side, uint32_t back, uint32_t fore) const
{
    return brush.bpp < 2
               ? hrdp_mono_image_convert(brush.data, side, side, sessionBpp, surfaceBpp, back, fore,
                                         colorConverter)
               : hrdp_image_convert(brush.data, nullptr, side, side, sessionBpp, surfaceBpp, colorConverter);
}

void rdpGdi::drawSurfaceBits(const rdpSurfaceBits& command)
{
    switch (command.codecID) {
    case kRdpGdiCodecRemoteFX: drawRemoteFxBits(command); break;
    case kRdpGdiCodecNSCodec: drawNSCodecBits(command); break;
    case kRdpGdiCodecUncompressed: drawUncompressedBits(command); break;
    default: YLog(kRdpGdiTag, this, kYLogLevelDebug, "Unsupported codecID %d", int(command.codecID)); break;
    }
}

void rdpGdi::drawRemoteFxBits(const rdpSurfaceBits& command)
{
    RFX_MESSAGE* message = rfx_process_message(remoteFxDecoder, command.bitmapData, command.bitmapDataLength);
    if (!message) return;
    GDI_DC* screen = primarySurface->bitmapContext;
    GDI_BITMAP* tile = tileSurface->bitmapSurface;
    const int32_t left = int32_t(command.destLeft), top = int32_t(command.destTop);
    for (uint16_t t = 0; t < message->numTiles; ++t) {
        const RFX_TILE* decoded = message->tiles[t];
        if (!decoded || !decoded->data) continue;
        // Into the tile surface at the screen's depth, so that the copy needs no conversion.
        gdi_convert_to_surface(this, decoded->data, tile->pixels, kRdpGdiTile, kRdpGdiTile, 32);
        for (uint16_t r = 0; r < message->numRects; ++r) {
            const RFX_RECT& rect = message->rects[r];
            gdi_SetClipRgn(screen, rect.x + left, rect.y + top, rect.width, rect.height);
            gdi_BitBlt(screen, decoded->x + left, decoded->y + top, kRdpGdiTile, kRdpGdiTile,
                       tileSurface->bitmapContext, 0, 0, GDI_SRCCOPY);
        }
    }
    gdi_SetNullClipRgn(screen);
    rfx_message_free(remoteFxDecoder, message);
}

uint8_t* rdpGdi::prepareImage(uint32_t imageWidth, uint32_t imageHeight)
{
    GDI_BITMAP* image = imageSurface->bitmapSurface;
    const size_t bytes = size_t(imageWidth) * imageHeight * size_t(surfaceBytesPerPixel);
    auto* pixels = static_cast<uint8_t*>(std::realloc(image->pixels, bytes ? bytes : 1));
    if (!pixels) return nullptr;
    image->pixels = pixels;
    image->width = int32_t(imageWidth);
    image->height = int32_t(imageHeight);
    image->row_bytes = int32_t(imageWidth) * surfaceBytesPerPixel;
    return pixels;
}

void rdpGdi::copyImageToScreen(const rdpSurfaceBits& command)
{
    gdi_BitBlt(primarySurface->bitmapContext, int(command.destLeft), int(command.destTop), int(command.width),
               int(command.height), imageSurface->bitmapContext, 0, 0, GDI_SRCCOPY);
}

void rdpGdi::drawNSCodecBits(const rdpSurfaceBits& command)
{
    if (command.width == 0 || command.height == 0 || command.width > kMaximumSide || command.height > kMaximumSide)
        return;
    if (nsc_process_message(nsCodecDecoder, uint16_t(command.bpp), uint16_t(command.width), uint16_t(command.height),
                            command.bitmapData, command.bitmapDataLength) < 0)
        return;
    uint8_t* pixels = prepareImage(command.width, command.height);
    if (!pixels) return;
    if (!gdi_convert_to_surface(this, nsCodecDecoder->BitmapData, pixels, int32_t(command.width),
                                int32_t(command.height), 32))
        return;
    rdpGdiReverseRows(pixels, command.width, command.height, uint32_t(surfaceBytesPerPixel));
    copyImageToScreen(command);
}

void rdpGdi::drawUncompressedBits(const rdpSurfaceBits& command)
{
    const uint32_t w = command.width, h = command.height;
    if (w == 0 || h == 0 || w > kMaximumSide || h > kMaximumSide || command.bpp == 0 || command.bpp > 32) return;
    const uint64_t needed = uint64_t(w) * h * uint64_t(bytesPerPixel(int(command.bpp)));
    if (!command.bitmapData || command.bitmapDataLength < needed) {
        YLog(kRdpGdiTag, this, kYLogLevelDebug, "surface bits of %u bytes for %ux%u at %u bpp dropped",
             command.bitmapDataLength, w, h, command.bpp);
        return;
    }
    uint8_t* pixels = prepareImage(w, h);
    if (!pixels) return;
    if (int32_t(command.bpp) == surfaceBpp && !(surfaceBpp == 32 && (colorConverter->alpha || colorConverter->invert))) {
        hrdp_image_flip(command.bitmapData, pixels, int(w), int(h), int(command.bpp));
    } else {
        if (!gdi_convert_to_surface(this, command.bitmapData, pixels, int32_t(w), int32_t(h), int32_t(command.bpp)))
            return;
        rdpGdiReverseRows(pixels, w, h, uint32_t(surfaceBytesPerPixel));
    }
    copyImageToScreen(command);
}
