// Offscreen surfaces: creation with its delete list, the switch of the drawing surface, and the
// bound on their sizes and total.

#include "RDP/cache/RdpOffscreenCache.h"
#include "RDP/portability/WinLog.h"

#include "RDP/cache/RdpBitmapObject.h"
#include "RDP/core/RdpInstance.h"
#include "RDP/update/RdpSettings.h"

#include "RizuDuvadudova/YLog.h"

#include <cstdio>
#include <cstdlib>

const YClassName rdpOffscreenCache::kClassName = "rdpOffscreenCache";

namespace {

const char* const kRdpOffscreenCacheTag = "OffscreenBitmapCache";

} // namespace

YSmartPtr<rdpOffscreenCache> rdpOffscreenCache::create(rdpInstanceContext* context)
{
    YSmartPtr<rdpOffscreenCache> cache = YMake<rdpOffscreenCache>();
    cache->context = context;
    cache->settings = context->settings;
    cache->update = static_cast<rdpUpdate*>(context->update);
    // Zeroed tables are the empty state: a null slot holds no surface and counts 0 bytes.
    cache->slots = static_cast<rdpBitmapObject**>(std::calloc(cache->slotCount, sizeof(rdpBitmapObject*)));
    cache->slotBytes = static_cast<uint64_t*>(std::calloc(cache->slotCount, sizeof(uint64_t)));
    // admissibleBytes reads the limit back from the settings, not from sizeLimit, so a later
    // change of this setting moves the bound.
    cache->settings->offscreenCacheKilobytes = cache->sizeLimit;
    cache->settings->offscreenCacheSlots = cache->slotCount;
    return cache;
}

rdpOffscreenCache::~rdpOffscreenCache()
{
    for (uint32_t i = 0; slots && i < slotCount; ++i) delete slots[i];
    std::free(slots);
    std::free(slotBytes);
}

void* rdpOffscreenCache::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

rdpBitmapObject* rdpOffscreenCache::lookup(uint32_t index)
{
    if (index >= slotCount) {
        YLog(kRdpOffscreenCacheTag, this, kYLogLevelDebug,
             "Bitmap index 0x%04X above max entries, primary surface substituted", index);
        return nullptr;
    }
    if (!slots[index]) {
        YLog(kRdpOffscreenCacheTag, this, kYLogLevelDebug,
             "Non-exsiting bitmap requested by index 0x%04X, primary surface substituted", index);
        return nullptr;
    }
    return slots[index];
}

// On false the bitmap still belongs to the caller. On true the slot counts 0 bytes until the
// caller enters its size in slotBytes and totalBytes, as createOffscreenBitmap does.
bool rdpOffscreenCache::store(uint32_t index, rdpBitmapObject* bitmap)
{
    if (index >= slotCount) {
        wpl_log("hrdp.cache", kYLogLevelDebug, "invalid offscreen bitmap index: 0x%04X\n", index);
        return false;
    }
    remove(index);
    slots[index] = bitmap;
    return true;
}

void rdpOffscreenCache::remove(uint32_t index)
{
    if (index >= slotCount) {
        wpl_log("hrdp.cache", kYLogLevelDebug, "invalid offscreen bitmap index (delete): 0x%04X\n", index);
        return;
    }
    if (!slots[index]) return;
    // Drawing must not go on into a surface that is gone.
    if (index == drawingSurfaceId) selectScreen();
    // drawingSurfaceId keeps the id, so a surface made again under it becomes the drawing target
    // at once.
    delete slots[index];
    slots[index] = nullptr;
    totalBytes -= slotBytes[index];
    slotBytes[index] = 0;
}

void rdpOffscreenCache::attach(rdpUpdate* u)
{
    // The handlers hold a bare this, so the cache must stay alive for as long as u can fire them.
    u->altsec.onCreateOffscreenBitmap.add(
        [this](void*, rdpCreateOffscreenBitmapOrder* order) { createOffscreenBitmap(order); });
    u->onSwitchSurface.add([this](void*, uint32_t id) { switchSurface(id); });
}

uint64_t rdpOffscreenCache::admissibleBytes(uint32_t index, uint32_t cx, uint32_t cy) const
{
    // 0 can stand for a refusal because a surface with two nonzero sides takes at least one byte.
    if (cx == 0 || cy == 0 || cx > kMaximumSide || cy > kMaximumSide) return 0;
    const uint32_t depth = settings->colorDepth ? settings->colorDepth : 32;
    const uint64_t bytes = uint64_t(cx) * cy * ((depth + 7) / 8);
    const uint64_t replaced = index < slotCount ? slotBytes[index] : 0;
    const uint64_t limit = uint64_t(settings->offscreenCacheKilobytes) * 1024;
    // The surface being replaced is taken off first; its bytes are part of totalBytes, so this
    // cannot go below zero. With a limit of 7680 KB, or 7864320 bytes, a 1920x1000 surface at 32
    // bits takes 7680000: it may replace itself, but a second one under another id would make
    // 15360000 and is refused.
    if (totalBytes - replaced + bytes > limit) return 0;
    return bytes;
}

void rdpOffscreenCache::createOffscreenBitmap(const rdpCreateOffscreenBitmapOrder* order)
{
    const uint32_t id = order->id;
    const uint64_t bytes = admissibleBytes(id, order->cx, order->cy);
    rdpGraphicsRegistry* graphics = context->graphics;
    if (!bytes) {
        YLog(kRdpOffscreenCacheTag, this, kYLogLevelDebug,
             "offscreen bitmap 0x%04X of %ux%u refused: outside the announced %u KB", id, order->cx, order->cy,
             settings->offscreenCacheKilobytes);
        // A refusal still ends the old surface under this id, so later drawing cannot land in one
        // the server has given up.
        remove(id);
    } else if (graphics && graphics->createBitmap) {
        rdpBitmapObject* bitmap = graphics->createBitmap(context);
        bitmap->setDimensions(order->cx, order->cy);
        bitmap->createSurface(context);
        // store may have switched drawing to the screen while deleting the old surface, so the new
        // one is selected after it, below.
        if (store(id, bitmap)) {
            slotBytes[id] = bytes;
            totalBytes += bytes;
            // store has already subtracted the replaced surface, so the peak does not count old
            // and new together.
            if (totalBytes > peakBytes) peakBytes = totalBytes;
            if (drawingSurfaceId == id) bitmap->setAsDrawingSurface(context, false);
        } else {
            delete bitmap;
        }
    }
    // The list is worked through last and after a refusal too, so the bytes it frees make room for
    // later orders, not for this one.
    for (uint32_t i = 0; order->deleteList.indices && i < order->deleteList.cIndices; ++i)
        remove(order->deleteList.indices[i]);
}

void rdpOffscreenCache::selectScreen()
{
    rdpGraphicsRegistry* graphics = context->graphics;
    if (graphics && graphics->setDrawingSurface) graphics->setDrawingSurface(graphics, nullptr, true);
}

void rdpOffscreenCache::switchSurface(uint32_t id)
{
    rdpBitmapObject* bitmap = id == kScreenSurfaceId ? nullptr : lookup(id);
    rdpGraphicsRegistry* graphics = context->graphics;
    if (graphics && graphics->setDrawingSurface) graphics->setDrawingSurface(graphics, bitmap, bitmap == nullptr);
    // Kept even when lookup found nothing and the screen was selected, so that creating this id
    // later selects the new surface.
    drawingSurfaceId = id;
}
