#pragma once
// The caches of one connection, made before connecting so that the capability sets carry their
// sizes, and kept in the instance context.

#include "RizuDuvadudova/YObject.h"

class rdpBitmapCache;
class rdpBrushCache;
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
    YSmartPtr<YObject> glyphCache; // the glyph cache, when the connection has one
    YSmartPtr<rdpBrushCache> brushCache;
    YSmartPtr<rdpPointerCache> pointerCache;
    YSmartPtr<rdpOffscreenCache> offscreenCache;
    YSmartPtr<rdpPaletteCache> paletteCache;
    YSmartPtr<rdpNineGridCache> nineGridCache;
};
