/*
 * Copies the 256 colours of an incoming colour table order into a heap block and files it by index
 * in a fixed array. attach subscribes cacheColorTable to the order event; that makes the copy and
 * hands it to store, which frees the table it displaces. A pointer from lookup is good until its
 * slot is stored again or the cache is destroyed.
 */
#include "RDP/cache/RdpPaletteCache.h"

#include "RizuDuvadudova/YLog.h"

#include <cstdlib>
#include <cstring>

const YClassName rdpPaletteCache::kClassName = "rdpPaletteCache";

namespace {

const char* const kRdpPaletteCacheTag = "palette";
constexpr size_t kRdpPaletteCacheTableBytes = 256 * sizeof(uint32_t);

} // namespace

YSmartPtr<rdpPaletteCache> rdpPaletteCache::create(rdpClientSettings* settings)
{
    YSmartPtr<rdpPaletteCache> cache = YMake<rdpPaletteCache>();
    cache->settings = settings;
    return cache;
}

rdpPaletteCache::~rdpPaletteCache()
{
    for (uint32_t* table : slots) std::free(table);
}

void* rdpPaletteCache::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

uint32_t* rdpPaletteCache::lookup(uint32_t index)
{
    if (index >= slotCount) {
        YLog(kRdpPaletteCacheTag, this, kYLogLevelDebug, "invalid color table index: 0x%04X\n", index);
        return nullptr;
    }
    if (!slots[index])
        YLog(kRdpPaletteCacheTag, this, kYLogLevelDebug, "invalid color table at index: 0x%04X\n", index);
    return slots[index];
}

void rdpPaletteCache::store(uint32_t index, uint32_t* table)
{
    if (index >= slotCount) {
        YLog(kRdpPaletteCacheTag, this, kYLogLevelDebug, "invalid color table index: 0x%04X\n", index);
        std::free(table);
        return;
    }
    std::free(slots[index]);
    slots[index] = table;
}

void rdpPaletteCache::attach(rdpUpdate* u)
{
    // The handler holds a bare this, so the cache must outlive the firing of this event.
    u->secondary.onCacheColorTable.add([this](void*, rdpCacheColorTableOrder* order) { cacheColorTable(order); });
}

void rdpPaletteCache::cacheColorTable(const rdpCacheColorTableOrder* order)
{
    auto* table = static_cast<uint32_t*>(std::malloc(kRdpPaletteCacheTableBytes));
    // Without memory the order is dropped and the slot keeps its old table.
    if (!table) return;
    std::memcpy(table, order->colorTable, kRdpPaletteCacheTableBytes);
    // The index is not checked before this point; store frees the copy if it is out of range.
    store(order->cacheIndex, table);
}
