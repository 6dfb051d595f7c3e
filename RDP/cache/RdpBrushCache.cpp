/*
 * Stores brush patterns in a colour table and a 1-bit table and puts them into drawing orders that
 * name them by index. attach routes the update's orders here: cacheBrush copies a pattern into a
 * slot through store, while drawPatBlt and drawPolygonCB have resolve swap the index for the
 * pattern before firing the cache's own lists. The slots own their patterns, which the destructor
 * frees.
 */
#include "RDP/cache/RdpBrushCache.h"
#include "RDP/portability/WinLog.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

const YClassName rdpBrushCache::kClassName = "rdpBrushCache";

namespace {

// A flag within the style, tested as a bit: a style of 0x83 counts as cached and becomes 3 once
// resolved.
constexpr uint32_t kRdpBrushCacheCached = 0x80;
constexpr uint32_t kRdpBrushCachePattern = 3;

} // namespace

YSmartPtr<rdpBrushCache> rdpBrushCache::create(rdpInstanceContext* context)
{
    YSmartPtr<rdpBrushCache> cache = YMake<rdpBrushCache>();
    cache->context = context;
    return cache;
}

rdpBrushCache::~rdpBrushCache()
{
    for (rdpBrushSlot& slot : slots) std::free(slot.pattern);
    for (rdpBrushSlot& slot : monoSlots) std::free(slot.pattern);
    onPatBlt.clear();
    onPolygonSC.clear();
    onPolygonCB.clear();
}

void* rdpBrushCache::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

uint8_t* rdpBrushCache::lookup(uint32_t index, uint32_t* bpp)
{
    const bool mono = *bpp == 1;
    if (index >= (mono ? monoSlotCount : slotCount)) {
        wpl_log("hrdp.cache", kYLogLevelDebug, "invalid brush (%d bpp) index: 0x%04X\n", int(*bpp), index);
        return nullptr;
    }
    rdpBrushSlot& slot = mono ? monoSlots[index] : slots[index];
    *bpp = slot.bpp;
    if (!slot.pattern) {
        wpl_log("hrdp.cache", kYLogLevelDebug, "invalid brush (%d bpp) at index: 0x%04X\n", int(slot.bpp), index);
        return nullptr;
    }
    return slot.pattern;
}

void rdpBrushCache::store(uint32_t index, uint8_t* pattern, uint32_t bpp)
{
    const bool mono = bpp == 1;
    if (index >= (mono ? monoSlotCount : slotCount)) {
        wpl_log("hrdp.cache", kYLogLevelDebug, "invalid brush (%d bpp) index: 0x%04X\n", int(bpp), index);
        std::free(pattern);
        return;
    }
    rdpBrushSlot& slot = mono ? monoSlots[index] : slots[index];
    // A second store at an index replaces the first; freeing null for a slot not yet filled does
    // nothing.
    std::free(slot.pattern);
    slot.bpp = bpp;
    slot.pattern = pattern;
}

void rdpBrushCache::attach(rdpUpdate* u)
{
    u->primary.onPatBlt.add([this](void*, rdpPatBltOrder* order) { drawPatBlt(order); });
    // This order goes on unchanged, with no brush to resolve.
    u->primary.onPolygonSC.add([this](void*, rdpPolygonSCOrder* order) { onPolygonSC.fire(context, order); });
    u->primary.onPolygonCB.add([this](void*, rdpPolygonCBOrder* order) { drawPolygonCB(order); });
    u->secondary.onCacheBrush.add([this](void*, rdpCacheBrushOrder* order) { cacheBrush(order); });
}

void rdpBrushCache::cacheBrush(const rdpCacheBrushOrder* order)
{
    auto* pattern = static_cast<uint8_t*>(std::calloc(1, kPatternBytes));
    if (!pattern) return;
    // Eight rows of eight pixels take bpp * 8 bytes: 8 at 1 bpp, 128 at 16, 256 at 32. Greater
    // depths are cut to kPatternBytes, and calloc leaves the rest of a shorter pattern zero.
    const size_t bytes = size_t(order->bpp) * 8;
    std::memcpy(pattern, order->data, bytes < kPatternBytes ? bytes : kPatternBytes);
    store(order->cacheIndex, pattern, order->bpp);
}

bool rdpBrushCache::resolve(rdpOrderBrush* brush)
{
    if (!(brush->style & kRdpBrushCacheCached)) return true;
    uint8_t* pattern = lookup(brush->index, &brush->bpp);
    if (!pattern) return false;
    // Borrowed from the slot, so it is valid only until that index is stored again or the cache is
    // destroyed.
    brush->data = pattern;
    brush->style = kRdpBrushCachePattern;
    return true;
}

void rdpBrushCache::drawPatBlt(rdpPatBltOrder* order)
{
    // resolve overwrites the style, so it is put back after the drawing; an order record fired
    // again is then looked up afresh by its index.
    const uint32_t style = order->brush.style;
    if (!resolve(&order->brush)) return;
    onPatBlt.fire(context, order);
    order->brush.style = style;
}

void rdpBrushCache::drawPolygonCB(rdpPolygonCBOrder* order)
{
    const uint32_t style = order->brush.style;
    if (!resolve(&order->brush)) return;
    onPolygonCB.fire(context, order);
    order->brush.style = style;
}
