// Bitmap cache look-ups, the Cache Bitmap orders of all three revisions, MemBlt and Mem3Blt
// resolution and the painting of bitmap updates.

#include "RDP/cache/RdpBitmapCache.h"

#include "RDP/cache/RdpBitmapObject.h"
#include "RDP/cache/RdpBrushCache.h"
#include "RDP/cache/RdpCacheSet.h"
#include "RDP/cache/RdpOffscreenCache.h"
#include "RDP/core/RdpInstance.h"
#include "RDP/update/RdpSettings.h"

#include "RizuDuvadudova/YLog.h"

#include <cstdlib>

// Turns cache orders into decoded bitmaps held in cells, and hands blit orders on with their
// bitmap filled in. create() sizes the cells from the settings, and attach() then subscribes the
// handlers, after which everything is driven by the update object's lists. All three cache
// revisions meet in storeDecoded(), which fills a slot; the blits read slots back through
// findSource() and fire onMemBlt or onMem3Blt for the drawing. The cells own their bitmaps and the
// destructor deletes them. Bitmap updates bypass the cells and reuse a single object, whose
// surface is tracked by updateBitmapHasSurface.
const YClassName rdpBitmapCache::kClassName = "rdpBitmapCache";

namespace {

const char* const kRdpBitmapCacheTag = "bitmapCache";
// Replaced by the cell's entryCount before the range check, so it reaches the extra slot whatever
// the size of the cell: in a cell of 600 entries it means slot 600.
constexpr uint32_t kRdpBitmapCacheWaitingIndex = 0x7FFF;
constexpr uint32_t kRdpBitmapCacheOffscreenId = 255;
// A flag within the brush style, tested as a bit: style 0x84 has it set, and the brush's index
// then names the cached pattern.
constexpr uint32_t kRdpBitmapCacheCachedBrush = 0x80;
constexpr uint32_t kRdpBitmapCachePatternBrush = 3;

// Null when there is no context, no graphics registry or no createBitmap in it; callers then drop
// the order. The caller owns the object it gets.
rdpBitmapObject* rdpBitmapCacheNewObject(rdpInstanceContext* context)
{
    rdpGraphicsRegistry* graphics = context ? context->graphics : nullptr;
    return graphics && graphics->createBitmap ? graphics->createBitmap(context) : nullptr;
}

} // namespace

YSmartPtr<rdpBitmapCache> rdpBitmapCache::create(rdpInstanceContext* context)
{
    // The context must already carry its settings and update object, since both are copied from it
    // here and settings is read at once.
    YSmartPtr<rdpBitmapCache> cache = YMake<rdpBitmapCache>();
    cache->context = context;
    cache->settings = context->settings;
    cache->update = static_cast<rdpUpdate*>(context->update);
    const rdpClientSettings* settings = context->settings;
    // Without a cell array the count is forced to 0, so each look-up and store fails its first
    // test and the table is never indexed.
    cache->cellCount = settings->bitmapCacheCells ? settings->bitmapCacheCellCount : 0;
    cache->cellTable = static_cast<rdpBitmapCacheSlots*>(std::calloc(cache->cellCount + 1, sizeof(rdpBitmapCacheSlots)));
    for (uint32_t i = 0; i < cache->cellCount; ++i) {
        rdpBitmapCacheSlots& cell = cache->cellTable[i];
        cell.entryCount = settings->bitmapCacheCells[i].entries;
        // Zeroed memory makes each slot start as null, which look-ups report as an empty slot and
        // the destructor can delete harmlessly. The added one is the waiting-list slot.
        cell.entries = static_cast<rdpBitmapObject**>(std::calloc(size_t(cell.entryCount) + 1, sizeof(rdpBitmapObject*)));
    }
    return cache;
}

rdpBitmapCache::~rdpBitmapCache()
{
    for (uint32_t i = 0; cellTable && i < cellCount; ++i) {
        rdpBitmapCacheSlots& cell = cellTable[i];
        // Runs up to and including entryCount, or the bitmap in the waiting-list slot would leak.
        for (uint32_t j = 0; cell.entries && j <= cell.entryCount; ++j) delete cell.entries[j];
        std::free(cell.entries);
    }
    std::free(cellTable);
    delete updateBitmap;
    onMemBlt.clear();
    onMem3Blt.clear();
}

void* rdpBitmapCache::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

rdpBitmapObject* rdpBitmapCache::lookup(uint32_t id, uint32_t index)
{
    if (id >= cellCount || !cellTable[id].entries) {
        YLog(kRdpBitmapCacheTag, this, kYLogLevelDebug, "get invalid bitmap cell id: %d\n", int(id));
        return nullptr;
    }
    rdpBitmapCacheSlots& cell = cellTable[id];
    if (index == kRdpBitmapCacheWaitingIndex) index = cell.entryCount;
    // An index equal to entryCount passes because it is the waiting-list slot. With 600 entries,
    // 600 is accepted and 601 refused.
    if (index > cell.entryCount) {
        YLog(kRdpBitmapCacheTag, this, kYLogLevelDebug, "get invalid bitmap index %d in cell id: %d\n", int(index),
             int(id));
        return nullptr;
    }
    return cell.entries[index];
}

bool rdpBitmapCache::store(uint32_t id, uint32_t index, rdpBitmapObject* bitmap)
{
    if (id >= cellCount || !cellTable[id].entries) {
        YLog(kRdpBitmapCacheTag, this, kYLogLevelDebug, "put invalid bitmap cell id: %d\n", int(id));
        return false;
    }
    rdpBitmapCacheSlots& cell = cellTable[id];
    if (index == kRdpBitmapCacheWaitingIndex) index = cell.entryCount;
    if (index > cell.entryCount) {
        YLog(kRdpBitmapCacheTag, this, kYLogLevelDebug, "put invalid bitmap index %d in cell id: %d\n", int(index),
             int(id));
        return false;
    }
    // On success the cell takes ownership. A caller replacing a bitmap must fetch the old pointer
    // first, as it is lost here; on false the caller still owns the new one.
    cell.entries[index] = bitmap;
    return true;
}

void rdpBitmapCache::attach(rdpUpdate* u)
{
    // The handlers capture a bare this, so the cache must be alive whenever these lists fire.
    // Calling attach() twice on one update object would run each handler twice.
    u->primary.onMemBlt.add([this](void*, rdpMemBltOrder* order) { drawMemBlt(order); });
    u->primary.onMem3Blt.add([this](void*, rdpMem3BltOrder* order) { drawMem3Blt(order); });
    u->secondary.onCacheBitmap.add([this](void*, rdpCacheBitmapOrder* order) { cacheBitmap(order); });
    u->secondary.onCacheBitmapV2.add([this](void*, rdpCacheBitmapV2Order* order) { cacheBitmapV2(order); });
    u->secondary.onCacheBitmapV3.add([this](void*, rdpCacheBitmapV3Order* order) { cacheBitmapV3(order); });
    u->onBitmapUpdate.add([this](const rdpBitmapUpdate& bitmapUpdate) { paintBitmapUpdate(bitmapUpdate); });
}

rdpBitmapObject* rdpBitmapCache::findSource(uint32_t cacheId, uint32_t cacheIndex)
{
    // Compared before the mask below, so only an id of exactly 255 goes to the offscreen cache.
    // Other ids keep their low byte: 0x0102 looks in cell 2.
    if (cacheId == kRdpBitmapCacheOffscreenId) {
        rdpCacheSet* set = static_cast<rdpCacheSet*>(context->cache);
        return set && set->offscreenCache ? set->offscreenCache->lookup(cacheIndex) : nullptr;
    }
    return lookup(cacheId & 0xFF, cacheIndex);
}

void rdpBitmapCache::drawMemBlt(rdpMemBltOrder* order)
{
    rdpBitmapObject* bitmap = findSource(order->cacheId, order->cacheIndex);
    if (!bitmap) return;
    // The order only borrows the bitmap, which stays owned by its cache, so listeners must not
    // delete it.
    order->bitmap = bitmap;
    onMemBlt.fire(context, order);
}

void rdpBitmapCache::drawMem3Blt(rdpMem3BltOrder* order)
{
    rdpBitmapObject* bitmap = findSource(order->cacheId, order->cacheIndex);
    if (!bitmap) return;
    order->bitmap = bitmap;
    const uint32_t style = order->brush.style;
    if (style & kRdpBitmapCacheCachedBrush) {
        rdpCacheSet* set = static_cast<rdpCacheSet*>(context->cache);
        // The look-up also writes the cached brush's depth into the order, so pattern and bpp
        // match when the listeners read them.
        uint8_t* pattern = set && set->brushCache ? set->brushCache->lookup(order->brush.index, &order->brush.bpp) : nullptr;
        // Without its brush the order would read a pattern that is not there.
        if (!pattern) return;
        order->brush.data = pattern;
        order->brush.style = kRdpBitmapCachePatternBrush;
    }
    onMem3Blt.fire(context, order);
    // The style is put back so that the same record, fired again, still asks for its cached brush.
    // Style 0x84 is seen as 3 by the listeners and is 0x84 again afterwards.
    order->brush.style = style;
}

void rdpBitmapCache::storeDecoded(uint32_t id, uint32_t index, uint32_t width, uint32_t height, uint32_t bpp,
                                  const uint8_t* data, uint32_t length, bool isCompressed, uint32_t codecId)
{
    rdpBitmapObject* bitmap = rdpBitmapCacheNewObject(context);
    if (!bitmap) return;
    bitmap->setDimensions(width, height);
    if (!bitmap->decodeData(context, data, width, height, bpp, length, isCompressed, codecId)) {
        delete bitmap;
        return;
    }
    // The surface is made only after a successful decode and before the bitmap enters its slot, so
    // a blit never finds one half prepared.
    bitmap->createSurface(context);
    // Read before store() overwrites the slot. For a bad id or index this gives null, and store()
    // then refuses too, so the new object is deleted.
    rdpBitmapObject* previous = lookup(id, index);
    if (!store(id, index, bitmap)) {
        delete bitmap;
        return;
    }
    // Deleted last, when the slot already points at the replacement. For a slot that was empty
    // this deletes null, which does nothing.
    delete previous;
}

void rdpBitmapCache::cacheBitmap(rdpCacheBitmapOrder* order)
{
    storeDecoded(order->cacheId, order->cacheIndex, order->bitmapWidth, order->bitmapHeight, order->bitmapBpp,
                 order->bitmapDataStream, order->bitmapLength, order->compressed, 0);
}

namespace {

// The depth of a cached bitmap's pixels: the revision 2 and 3 orders have no code for 15 bits, so
// in a 15-bit session their 16-bit code stands for the session's 5-5-5 pixels.
uint32_t rdpBitmapCacheOrderDepth(uint32_t orderBpp, uint32_t sessionBpp)
{
    // A code of 0 also means the session's depth. In a 32-bit session 0 gives 32 while 16 stays
    // 16; in a 15-bit session both give 15.
    if (orderBpp == 0 || (orderBpp == 16 && sessionBpp == 15)) return sessionBpp;
    return orderBpp;
}

} // namespace

void rdpBitmapCache::cacheBitmapV2(rdpCacheBitmapV2Order* order)
{
    // Written back into the order, so whoever reads the record after this handler sees the
    // resolved depth and not 0.
    order->bitmapBpp = rdpBitmapCacheOrderDepth(order->bitmapBpp, settings->colorDepth);
    storeDecoded(order->cacheId, order->cacheIndex, order->bitmapWidth, order->bitmapHeight, order->bitmapBpp,
                 order->bitmapDataStream, order->bitmapLength, order->compressed, 0);
}

void rdpBitmapCache::cacheBitmapV3(rdpCacheBitmapV3Order* order)
{
    order->bpp = rdpBitmapCacheOrderDepth(order->bpp, settings->colorDepth);
    const rdpBitmapDataEx& data = order->bitmapData;
    // This revision has its own codec id and is always passed as compressed; the two earlier ones
    // pass codec 0 and their own flag.
    storeDecoded(order->cacheId, order->cacheIndex, data.width, data.height, order->bpp, data.data, data.length,
                 true, data.codecID);
}

void rdpBitmapCache::paintBitmapUpdate(const rdpBitmapUpdate& bitmapUpdate)
{
    // Made at the first update and kept until the destructor. If no object can be made the update
    // is dropped, and the next one tries again.
    if (!updateBitmap) {
        updateBitmap = rdpBitmapCacheNewObject(context);
        if (!updateBitmap) return;
        updateBitmap->ephemeral = true;
        updateBitmapHasSurface = false;
    }
    rdpBitmapObject* bitmap = updateBitmap;
    // Bounded by both the announced count and the rectangles present, so a count larger than the
    // list cannot read past its end.
    for (uint32_t i = 0; i < bitmapUpdate.numberRectangles && i < bitmapUpdate.rectangles.size(); ++i) {
        const rdpBitmapData& r = bitmapUpdate.rectangles[i];
        // The object still holds the previous rectangle's values, so its fields, position and size
        // are all set again before it paints.
        bitmap->bpp = r.bitsPerPixel;
        bitmap->length = r.bitmapLength;
        bitmap->compressed = r.compressed;
        bitmap->setRectangle(r.destLeft, r.destTop, r.destRight, r.destBottom);
        bitmap->setDimensions(r.width, r.height);
        // When this succeeds the rectangle is finished: no decode, no surface, and
        // updateBitmapHasSurface stays as it was.
        if (bitmap->paintDirect(context, r.bitmapDataStream, r.width, r.height, r.bitsPerPixel, r.bitmapLength,
                                r.compressed))
            continue;
        // A rectangle that does not decode is not painted: its pixels would be the last one's.
        if (!bitmap->decodeData(context, r.bitmapDataStream, r.width, r.height, r.bitsPerPixel, r.bitmapLength,
                                r.compressed, 0))
            continue;
        // The surface of an earlier rectangle, perhaps from an earlier update, is released before
        // a new one replaces it. The first time there is none, hence the flag.
        if (updateBitmapHasSurface) bitmap->releaseSurface(context);
        bitmap->createSurface(context);
        updateBitmapHasSurface = true;
        bitmap->paintToScreen(context);
    }
}
