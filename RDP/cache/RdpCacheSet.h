#pragma once
// The caches of one connection, made before connecting so that the capability sets carry their
// sizes, and kept in the instance context.

#include "RizuDuvadudova/YObject.h"

class rdpBitmapCache;
class rdpBrushCache;
class rdpGlyphCache;
class rdpNineGridCache;
class rdpOffscreenCache;
class rdpPaletteCache;
class rdpPointerCache;
struct rdpInstanceContext;

class rdpCacheSet {
public:
    // Made from the context's settings and update object.
    static rdpCacheSet* create(rdpInstanceContext* context);
    static void destroy(rdpCacheSet* set);

    YSmartPtr<rdpBitmapCache> bitmapCache;
    YSmartPtr<rdpGlyphCache> glyphCache;
    YSmartPtr<rdpBrushCache> brushCache;
    YSmartPtr<rdpPointerCache> pointerCache;
    YSmartPtr<rdpOffscreenCache> offscreenCache;
    YSmartPtr<rdpPaletteCache> paletteCache;
    YSmartPtr<rdpNineGridCache> nineGridCache;
};
