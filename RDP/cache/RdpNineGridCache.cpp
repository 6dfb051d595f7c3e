/*
 * Keeps untyped entries in a table of owned slots and announces the table's size in the client
 * settings when it is made. store moves an entry in and frees the one it displaces, and lookup
 * lends it out, so a pointer from lookup ends with the next store at that index or with the cache.
 */
#include "RDP/cache/RdpNineGridCache.h"
#include "RDP/portability/WinLog.h"

#include "RDP/update/RdpSettings.h"

#include <cstdio>
#include <cstdlib>

const YClassName rdpNineGridCache::kClassName = "rdpNineGridCache";

YSmartPtr<rdpNineGridCache> rdpNineGridCache::create(rdpClientSettings* settings)
{
    YSmartPtr<rdpNineGridCache> cache = YMake<rdpNineGridCache>();
    cache->settings = settings;
    cache->slots = static_cast<void**>(std::calloc(cache->slotCount, sizeof(void*)));
    settings->nineGridCacheSize = cache->sizeLimit;
    settings->nineGridCacheEntries = cache->slotCount;
    return cache;
}

rdpNineGridCache::~rdpNineGridCache()
{
    // slots is null if the calloc in create failed; empty slots are null too, which free ignores.
    for (uint32_t i = 0; slots && i < slotCount; ++i) std::free(slots[i]);
    std::free(slots);
}

void* rdpNineGridCache::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

void* rdpNineGridCache::lookup(uint32_t index)
{
    if (index >= slotCount) {
        wpl_log("hrdp.cache", kYLogLevelDebug, "invalid NineGrid index: 0x%04X\n", index);
        return nullptr;
    }
    if (!slots[index]) wpl_log("hrdp.cache", kYLogLevelDebug, "invalid NineGrid at index: 0x%04X\n", index);
    return slots[index];
}

void rdpNineGridCache::store(uint32_t index, void* entry)
{
    if (index >= slotCount) {
        wpl_log("hrdp.cache", kYLogLevelDebug, "invalid NineGrid index: 0x%04X\n", index);
        std::free(entry);
        return;
    }
    // The entry must not be the one already held here, since that one is freed first.
    std::free(slots[index]);
    slots[index] = entry;
}
