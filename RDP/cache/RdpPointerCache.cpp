// The pointer cache and the update object's pointer handlers.

#include "RDP/cache/RdpPointerCache.h"

#include "RDP/cache/MRDPPointerCallbacks.h"
#include "RDP/cache/RdpCacheSet.h"
#include "RDP/cache/RdpPointerShape.h"
#include "RDP/core/RdpInstance.h"
#include "RDP/update/RdpSettings.h"

#include "RizuDuvadudova/YLog.h"

#include <cstdlib>

const YClassName rdpPointerCache::kClassName = "rdpPointerCache";
const YClassName MRDPPointerCallbacks::kClassName = "MRDPPointerCallbacks";

namespace {

const char* const kRdpPointerCacheTag = "pointer";
constexpr uint32_t kRdpPointerCacheNull = 0;
constexpr uint32_t kRdpPointerCacheDefault = 0x7F00;

// Null when the context or its graphics registry is missing, or when no callbacks are set; callers
// test for it before use.
MRDPPointerCallbacks* rdpPointerCacheCallbacks(void* context)
{
    auto* c = static_cast<rdpInstanceContext*>(context);
    return c && c->graphics ? c->graphics->pointerCallbacks : nullptr;
}

// The cache is looked up through the context at the time of the call, so the handlers need no
// pointer of their own and get null when there is no cache set.
rdpPointerCache* rdpPointerCacheOf(void* context)
{
    auto* c = static_cast<rdpInstanceContext*>(context);
    auto* set = c ? static_cast<rdpCacheSet*>(c->cache) : nullptr;
    return set ? set->pointerCache.get() : nullptr;
}

void rdpPointerCacheSystem(void* context, const rdpUpdatePointer& pointer)
{
    MRDPPointerCallbacks* callbacks = rdpPointerCacheCallbacks(context);
    if (pointer.systemPointerType == kRdpPointerCacheDefault) {
        if (callbacks) callbacks->pointerSetDefault();
    } else if (pointer.systemPointerType == kRdpPointerCacheNull) {
        if (callbacks) callbacks->pointerSetNull();
    } else {
        // An unknown type is logged and reaches no callback, so the pointer on show stays as it
        // was.
        YLog(kRdpPointerCacheTag, context, kYLogLevelDebug, "Unknown system pointer type (0x%08X)\n",
             pointer.systemPointerType);
    }
}

// Keeps the shape at its index and shows it; a shape that cannot be kept is shown and dropped.
void rdpPointerCacheShow(void* context, const rdpPointerColor& color, uint32_t xorBpp)
{
    auto* shape = new rdpPointerShape();
    shape->xorBpp = xorBpp;
    shape->xPos = color.xPos;
    shape->yPos = color.yPos;
    shape->width = color.width;
    shape->height = color.height;
    shape->setXorMask(color.xorMaskData.data(), uint32_t(color.xorMaskData.size()));
    shape->setAndMask(color.andMaskData.data(), uint32_t(color.andMaskData.size()));
    // Whoever turns the shape into a picture reads whole rows of both masks.
    if (!shape->masksFit()) {
        YLog(kRdpPointerCacheTag, context, kYLogLevelDebug,
             "pointer %ux%u at %u bpp dropped: masks of %u and %u bytes are too short\n", shape->width,
             shape->height, xorBpp, shape->lengthXorMask, shape->lengthAndMask);
        // This happens before store, so the shape already kept at that index survives and the
        // pointer on show does not change.
        delete shape;
        return;
    }
    rdpPointerCache* cache = rdpPointerCacheOf(context);
    // A true result passes the shape to the cache, which has by then deleted the one it held at
    // that index. Without a cache, or with an index out of range, the shape stays ours.
    const bool kept = cache && cache->store(color.cacheIndex, shape);
    if (MRDPPointerCallbacks* callbacks = rdpPointerCacheCallbacks(context)) callbacks->pointerSet(shape);
    // This has to follow pointerSet, which still reads the shape. A callback must not hold on to a
    // shape past its return, since one that was not kept ends here.
    if (!kept) delete shape;
}

void rdpPointerCacheCached(void* context, const rdpUpdatePointer& pointer)
{
    rdpPointerCache* cache = rdpPointerCacheOf(context);
    rdpPointerShape* shape = cache ? cache->lookup(pointer.cacheIndex) : nullptr;
    MRDPPointerCallbacks* callbacks = rdpPointerCacheCallbacks(context);
    // An empty slot changes nothing and logs nothing; an index out of range has been logged by
    // lookup.
    if (shape && callbacks) callbacks->pointerSet(shape);
}

} // namespace

YSmartPtr<rdpPointerCache> rdpPointerCache::create(rdpInstanceContext* context)
{
    YSmartPtr<rdpPointerCache> cache = YMake<rdpPointerCache>();
    cache->settings = context->settings;
    cache->update = static_cast<rdpUpdate*>(context->update);
    // The count is taken from the settings once, so pointerCacheEntries must be final before the
    // cache is made; later changes do not resize the table.
    cache->slotCount = cache->settings->pointerCacheEntries;
    // With pointerCacheEntries at 0 this still asks for one pointer, while lookup and store refuse
    // any index. The extra slot lies past slotCount and is never used.
    cache->slots = static_cast<rdpPointerShape**>(std::calloc(cache->slotCount + 1, sizeof(rdpPointerShape*)));
    return cache;
}

rdpPointerCache::~rdpPointerCache()
{
    for (uint32_t i = 0; slots && i < slotCount; ++i) delete slots[i];
    std::free(slots);
}

void* rdpPointerCache::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

rdpPointerShape* rdpPointerCache::lookup(uint32_t index)
{
    if (index >= slotCount) {
        // The index is printed as a signed number, so 0xFFFFFFFF shows as -1.
        YLog(kRdpPointerCacheTag, this, kYLogLevelDebug, "invalid pointer index:%d\n", int(index));
        return nullptr;
    }
    return slots[index];
}

bool rdpPointerCache::store(uint32_t index, rdpPointerShape* shape)
{
    if (index >= slotCount) {
        YLog(kRdpPointerCacheTag, this, kYLogLevelDebug, "invalid pointer index:%d\n", int(index));
        return false;
    }
    // The shape must not be the one already held here, since that one is deleted first. Pointers
    // handed out by lookup for this index end here too.
    delete slots[index];
    slots[index] = shape;
    return true;
}

// Fills the five handlers of the update object. They capture nothing and work from the context
// passed with the call, so they can be registered before a cache set exists.
void pointer_cache_register_callbacks(rdpUpdate* update)
{
    rdpUpdatePointer& pointer = update->pointer;
    // Position updates are accepted and ignored; the empty handler keeps the slot callable.
    pointer.positionHandler = [](void*, const rdpUpdatePointer&) {};
    pointer.systemHandler = rdpPointerCacheSystem;
    // Colour pointers are shown with a fixed depth of 24 bits, while new pointers bring their own
    // xorBpp; both then take the same path through rdpPointerCacheShow.
    pointer.colorHandler = [](void* context, const rdpUpdatePointer& p) {
        rdpPointerCacheShow(context, p.colorPointer, 24);
    };
    pointer.newHandler = [](void* context, const rdpUpdatePointer& p) {
        rdpPointerCacheShow(context, p.newPointer.colorPointer, p.newPointer.xorBpp);
    };
    pointer.cachedHandler = rdpPointerCacheCached;
}
