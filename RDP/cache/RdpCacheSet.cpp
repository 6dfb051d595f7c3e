/*
 * Builds the caches of a connection together and releases them together. create passes the context
 * to some caches and its settings to others, so the context must be non-null with its settings
 * already in place.
 */
#include "RDP/cache/RdpCacheSet.h"

#include "RDP/cache/RdpBitmapCache.h"
#include "RDP/cache/RdpBrushCache.h"
#include "RDP/cache/RdpGlyphCache.h"
#include "RDP/cache/RdpNineGridCache.h"
#include "RDP/cache/RdpOffscreenCache.h"
#include "RDP/cache/RdpPaletteCache.h"
#include "RDP/cache/RdpPointerCache.h"
#include "RDP/core/RdpInstance.h"

rdpCacheSet* rdpCacheSet::create(rdpInstanceContext* context)
{
    auto* set = new rdpCacheSet();
    set->brushCache = rdpBrushCache::create(context);
    set->glyphCache = rdpGlyphCache::create(context);
    set->pointerCache = rdpPointerCache::create(context);
    set->bitmapCache = rdpBitmapCache::create(context);
    set->offscreenCache = rdpOffscreenCache::create(context);
    set->paletteCache = rdpPaletteCache::create(context->settings);
    set->nineGridCache = rdpNineGridCache::create(context->settings);
    return set;
}

void rdpCacheSet::destroy(rdpCacheSet* set)
{
    if (!set) return;
    // The reverse of the members' declaration order; written out, it holds even if the header's
    // members are rearranged.
    set->nineGridCache = nullptr;
    set->paletteCache = nullptr;
    set->offscreenCache = nullptr;
    set->pointerCache = nullptr;
    set->brushCache = nullptr;
    set->glyphCache = nullptr;
    set->bitmapCache = nullptr;
    delete set;
}
