/*
 * Carries out the surface and cache commands on pixel buffers that the plugin keeps by surface id
 * and cache slot. A drawing command looks up its surfaces, checks its rectangles, writes pixels
 * and then alpha, adds the changed boxes to the target's invalid region and ends with
 * surfaceChanged, which decides when they are shown. All surfaces and cache entries are made in
 * the one format chosen at construction. The cache byte total must change together with the slots,
 * because the size limit is tested against it.
 */
#include "RDP/channels/RDPGFXClientContext.h"

#include "RDP/channels/RDPGFXPlugin.h"
#include "RDP/channels/RDPGFXSurface.h"
#include "RDP/codec/ClearCodec.h"
#include "RDP/codec/ImageCopy.h"
#include "RDP/gdi/RdpGdi.h"
#include "RDP/update/RDPWindowList.h"

#include "RizuDuvadudova/YLog.h"

#include <cstring>

namespace {

constexpr const char* kRDPGFXClientContextTag = "HRDP.GFX";

// Alpha rows of a rectangle from one plane to another, bottom-up when they overlap downwards.
void rdpgfxClientContextCopyAlpha(RDPGFXSurface* from, uint32_t fromX, uint32_t fromY, RDPGFXSurface* to, uint32_t toX,
                                  uint32_t toY, uint32_t width, uint32_t height)
{
    // Without an alpha plane on both sides nothing is copied, and a target that has one keeps its
    // old values.
    if (!from->hasAlpha() || !to->hasAlpha() || width == 0) return;
    // Moving three rows from y 0 to y 1 on one surface copies rows 2, 1, 0, so each row is read
    // before it is overwritten. Overlap within a row is left to memmove.
    const bool upwards = from == to && toY >= fromY;
    for (uint32_t i = 0; i < height; ++i) {
        const uint32_t row = upwards ? height - 1 - i : i;
        std::memmove(to->alphaAt(toX, toY + row), from->alphaAt(fromX, fromY + row), width);
    }
}

bool rdpgfxClientContextRectFits(const RDPGFXSurface* surface, const RDPGFXRect16& r)
{
    return surface->contains(r.left, r.top, r.right, r.bottom);
}

} // namespace

const YClassName RDPGFXClientContext::kClassName = "RDPGFXClientContext";

RDPGFXClientContext::RDPGFXClientContext(RDPGFXPlugin* plugin, Output output)
    : plugin_(plugin), output_(std::move(output)), format_(HRDP_PIXEL_FORMAT_XRGB32),
      clear_(clear_context_new(0)), self_(std::make_shared<RDPGFXClientContext*>(this))
{
    // An inverting colour converter means that red and blue are swapped, so surfaces are made as
    // XBGR32 from the start.
    if (output_.gdi && output_.gdi->colorConverter && output_.gdi->colorConverter->invert)
        format_ = HRDP_PIXEL_FORMAT_XBGR32;
    if (output_.windows) {
        // The handler stays in the window list and may outlive this context. Holding only a weak
        // pointer, it does nothing once the context is gone, and it does not keep the context
        // alive.
        std::weak_ptr<RDPGFXClientContext*> self = self_;
        output_.windows->onMappedWindowCreated.add([self](RDPWindowMapping* mapping) {
            if (std::shared_ptr<RDPGFXClientContext*> context = self.lock(); context && *context)
                (*context)->mappedWindowCreated(mapping);
        });
    }
}

// The empty Output means no window handler is registered. The format set by the first constructor
// is then replaced, before any surface can have been made with it.
RDPGFXClientContext::RDPGFXClientContext(RDPGFXPlugin* plugin, bool swapRedBlue)
    : RDPGFXClientContext(plugin, Output{})
{
    format_ = swapRedBlue ? HRDP_PIXEL_FORMAT_XBGR32 : HRDP_PIXEL_FORMAT_XRGB32;
}

RDPGFXClientContext::~RDPGFXClientContext()
{
    *self_ = nullptr;
    clear_context_free(clear_);
}

void* RDPGFXClientContext::cast(YClassName name) const
{
    if (name == kClassName) return self();
    // The interface is a second base class, so its address can differ from the object's own; the
    // static_cast makes that adjustment.
    if (name == MRDPGFXClientContext::kClassName)
        return const_cast<MRDPGFXClientContext*>(static_cast<const MRDPGFXClientContext*>(this));
    return YObject::cast(name);
}

// The result is borrowed: it is good only while the plugin keeps the surface under this id, so
// look it up again for each command. Callers must handle null.
RDPGFXSurface* RDPGFXClientContext::surface(uint16_t surfaceId) const
{
    return YCastPtr<RDPGFXSurface>(plugin_->surfaceData(surfaceId).get());
}

uint32_t RDPGFXClientContext::CreateSurface(const RDPGFXCreateSurface& pdu)
{
    // Zero and oversized sides are refused before any memory is requested.
    if (pdu.width > RDPGFXSurface::kMaximumSide || pdu.height > RDPGFXSurface::kMaximumSide || !pdu.width ||
        !pdu.height)
        return kRDPGFXDataTooShort;
    YSmartPtr<RDPGFXSurface> created =
        RDPGFXSurface::make(pdu.width, pdu.height, pdu.pixelFormat == RDPGFXSurface::kPixelFormatARGB, format_);
    if (!created) {
        YLog(kRDPGFXClientContextTag, nullptr, kYLogLevelDebug, "Can't create surface");
        return kRDPGFXInternalError;
    }
    created->surfaceId = pdu.surfaceId;
    created->codecs.context = output_.gdi ? output_.gdi->sessionContext : nullptr;
    plugin_->setSurfaceData(pdu.surfaceId, created.get());
    return 0;
}

uint32_t RDPGFXClientContext::DeleteSurface(const RDPGFXDeleteSurface& pdu)
{
    // An unknown id is not reported as an error. Cache entries taken from the surface stay valid,
    // since they are copies of their own.
    plugin_->setSurfaceData(pdu.surfaceId, nullptr);
    return 0;
}

uint32_t RDPGFXClientContext::SolidFill(const RDPGFXSolidFill& pdu)
{
    RDPGFXSurface* target = surface(pdu.surfaceId);
    if (!target) return kRDPGFXInternalError;
    // This is a separate pass because a bad third rectangle would otherwise be found only after
    // two had been filled.
    for (const RDPGFXRect16& r : pdu.fillRects)
        if (!rdpgfxClientContextRectFits(target, r)) return kRDPGFXDataTooShort;
    // With xa FF, r 11, g 22, b 33 (hex), the colour becomes FF112233 for XRGB32 and FF332211 for
    // XBGR32.
    const uint32_t rb = format_ == HRDP_PIXEL_FORMAT_XBGR32 ? (uint32_t(pdu.b) << 16 | pdu.r)
                                                             : (uint32_t(pdu.r) << 16 | pdu.b);
    const uint32_t color = uint32_t(pdu.xa) << 24 | uint32_t(pdu.g) << 8 | rb;
    for (const RDPGFXRect16& r : pdu.fillRects) {
        // Right and bottom are exclusive: left 10 and right 14 give a width of 4.
        const uint32_t w = uint32_t(r.right - r.left), h = uint32_t(r.bottom - r.top);
        hrdp_image_fill(target->pixels.data(), target->format, int32_t(target->scanline), r.left, r.top, int32_t(w),
                        int32_t(h), color);
        // The alpha plane is separate from the pixels, so the fill above does not reach it and it
        // is set row by row.
        if (target->hasAlpha())
            for (uint32_t y = 0; y < h; ++y) std::memset(target->alphaAt(r.left, r.top + y), pdu.xa, w);
        target->invalidate(r.left, r.top, r.right, r.bottom);
    }
    surfaceChanged(!pdu.fillRects.empty(), true);
    return 0;
}

uint32_t RDPGFXClientContext::SurfaceToSurface(const RDPGFXSurfaceToSurface& pdu)
{
    RDPGFXSurface* from = surface(pdu.surfaceIdSrc);
    RDPGFXSurface* to = surface(pdu.surfaceIdDest);
    if (!from || !to) return kRDPGFXInternalError;
    const RDPGFXRect16& r = pdu.rectSrc;
    if (!rdpgfxClientContextRectFits(from, r)) return kRDPGFXDataTooShort;
    const uint32_t w = uint32_t(r.right - r.left), h = uint32_t(r.bottom - r.top);
    for (const RDPGFXPoint16& p : pdu.destPts)
        if (!to->contains(p.x, p.y, p.x + w, p.y + h)) return kRDPGFXDataTooShort;
    // Points are served in list order and the source is read afresh for each. Within one surface,
    // a copy that lands on the source rectangle therefore changes what later points receive.
    for (const RDPGFXPoint16& p : pdu.destPts) {
        // Source and target may overlap within one surface, which calls for a move instead of a
        // plain copy.
        if (from == to)
            hrdp_image_move(to->pixels.data(), to->format, int32_t(to->scanline), p.x, p.y, int32_t(w), int32_t(h),
                            r.left, r.top);
        else
            hrdp_image_copy(to->pixels.data(), to->format, int32_t(to->scanline), p.x, p.y, int32_t(w), int32_t(h),
                            from->pixels.data(), from->format, int32_t(from->scanline), r.left, r.top, nullptr);
        rdpgfxClientContextCopyAlpha(from, r.left, r.top, to, p.x, p.y, w, h);
        to->invalidate(p.x, p.y, p.x + w, p.y + h);
    }
    surfaceChanged(!pdu.destPts.empty(), true);
    return 0;
}

uint32_t RDPGFXClientContext::SurfaceToCache(const RDPGFXSurfaceToCache& pdu)
{
    RDPGFXSurface* from = surface(pdu.surfaceId);
    if (!from) return kRDPGFXInternalError;
    const RDPGFXRect16& r = pdu.rectSrc;
    if (!rdpgfxClientContextRectFits(from, r) || r.right == r.left || r.bottom == r.top) return kRDPGFXDataTooShort;
    // Slots count from 1, and the plugin's maximum is itself a valid slot.
    if (pdu.cacheSlot == 0 || pdu.cacheSlot > plugin_->maxCacheSlots()) return RDPGFXPlugin::kInvalidCacheSlot;
    const uint32_t w = uint32_t(r.right - r.left), h = uint32_t(r.bottom - r.top);
    // The entry this one replaces no longer counts.
    auto* replaced = YCastPtr<RDPGFXSurface>(plugin_->cacheSlotData(pdu.cacheSlot));
    // The total holds the pixel bytes of every filled slot, so the replaced entry's share can be
    // taken off without going below zero.
    const uint64_t kept = cacheBytes_ - (replaced ? replaced->pixels.size() : 0);
    const uint64_t limit = plugin_->settings().smallCache ? kSmallCacheBytes : kCacheBytes;
    // The width is rounded up to a multiple of 4 pixels of 4 bytes each: 5 x 10 counts as 8 * 4 *
    // 10 = 320 bytes. The widening to 64 bits keeps large products from wrapping.
    if (kept + uint64_t((w + 3) / 4 * 4) * 4 * h > limit) return kRDPGFXDataTooShort;
    YSmartPtr<RDPGFXSurface> entry = RDPGFXSurface::make(w, h, from->hasAlpha(), format_);
    if (!entry) return kRDPGFXInternalError;
    hrdp_image_copy(entry->pixels.data(), entry->format, int32_t(entry->scanline), 0, 0, int32_t(w), int32_t(h),
                    from->pixels.data(), from->format, int32_t(from->scanline), r.left, r.top, nullptr);
    rdpgfxClientContextCopyAlpha(from, r.left, r.top, entry.get(), 0, 0, w, h);
    // The slot and the total change only after every check and the allocation have succeeded, so a
    // refused command leaves the old entry in place. The replaced entry may be gone after this
    // call and must not be used below it.
    plugin_->setCacheSlotData(pdu.cacheSlot, entry.get());
    cacheBytes_ = kept + entry->pixels.size();
    return 0;
}

uint32_t RDPGFXClientContext::CacheToSurface(const RDPGFXCacheToSurface& pdu)
{
    RDPGFXSurface* to = surface(pdu.surfaceId);
    auto* entry = YCastPtr<RDPGFXSurface>(plugin_->cacheSlotData(pdu.cacheSlot));
    if (!to || !entry) return kRDPGFXInternalError;
    // The command names no size; the whole entry is copied, so its width and height decide whether
    // each point fits.
    for (const RDPGFXPoint16& p : pdu.destPts)
        if (!to->contains(p.x, p.y, p.x + entry->width, p.y + entry->height)) return kRDPGFXDataTooShort;
    for (const RDPGFXPoint16& p : pdu.destPts) {
        // A plain copy is enough here, because an entry has its own buffer and cannot overlap the
        // surface.
        hrdp_image_copy(to->pixels.data(), to->format, int32_t(to->scanline), p.x, p.y, int32_t(entry->width),
                        int32_t(entry->height), entry->pixels.data(), entry->format, int32_t(entry->scanline), 0, 0,
                        nullptr);
        rdpgfxClientContextCopyAlpha(entry, 0, 0, to, p.x, p.y, entry->width, entry->height);
        to->invalidate(p.x, p.y, p.x + entry->width, p.y + entry->height);
    }
    surfaceChanged(!pdu.destPts.empty(), true);
    return 0;
}

uint32_t RDPGFXClientContext::EvictCacheEntry(const RDPGFXEvictCacheEntry& pdu)
{
    // Evicting an empty slot succeeds and changes nothing. The size is subtracted first, as the
    // entry may not survive the clearing of its slot.
    if (auto* entry = YCastPtr<RDPGFXSurface>(plugin_->cacheSlotData(pdu.cacheSlot))) {
        cacheBytes_ -= entry->pixels.size();
        plugin_->setCacheSlotData(pdu.cacheSlot, nullptr);
    }
    return 0;
}

// Accepted without effect; 0 keeps the command from counting as a failed PDU.
uint32_t RDPGFXClientContext::DeleteEncodingContext(const RDPGFXDeleteEncodingContext&)
{
    return 0;
}

// The reply is likewise accepted and ignored, so no cache slot is filled from it.
uint32_t RDPGFXClientContext::CacheImportReply(const RDPGFXCacheImportReply&)
{
    return 0;
}
