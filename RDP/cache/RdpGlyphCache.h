#pragma once
// The glyph cache: glyphs of the Cache Glyph and FastGlyph orders in ten numbered caches, the 256
// fragments that glyph runs store and replay, and the walk of a run that draws each glyph through
// the glyph objects and the run hooks of the graphics registry.

#include "RDP/update/RdpUpdate.h"

#include "RizuDuvadudova/YObject.h"

#include <cstdint>

class rdpGlyphObject;
struct rdpClientSettings;
struct rdpInstanceContext;

struct rdpGlyphCacheSlots {
    uint32_t entryCount;
    uint32_t cellSizeLimit;
    rdpGlyphObject** entries; // entryCount, null while empty
};

struct rdpGlyphFragment {
    uint8_t* bytes; // C allocator
    uint32_t size;
};

// Left, top, width, height.
struct rdpGlyphRect {
    int32_t x, y, width, height;
};

class rdpGlyphCache : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    static constexpr uint32_t kCacheCount = 10;
    static constexpr uint32_t kFragmentCount = 256;

    // Sized by the settings' glyph cache definitions.
    static YSmartPtr<rdpGlyphCache> create(rdpInstanceContext* context);
    ~rdpGlyphCache() override;
    void* cast(YClassName name) const override;

    // Null (logged) for an id or index out of range or an empty slot.
    rdpGlyphObject* lookup(uint32_t id, uint32_t index);
    // Takes the glyph: it replaces (deletes) the slot's glyph, or is deleted when out of range.
    void store(uint32_t id, uint32_t index, rdpGlyphObject* glyph);
    // Null (logged) for an empty slot.
    const uint8_t* fragmentAt(uint32_t index, uint32_t* size);
    // Copies size bytes into the slot, freeing what it held.
    void storeFragment(uint32_t index, uint32_t size, const uint8_t* bytes);

    void drawRun(const uint8_t* bytes, uint32_t length, uint32_t cacheId, uint32_t ulCharInc, uint32_t flAccel,
                 uint32_t backColor, uint32_t foreColor, int32_t x, int32_t y, rdpGlyphRect background,
                 rdpGlyphRect opaque);
    // Draws the glyph at bytes[*position] and advances the pen; moves *position past the advance
    // bytes it read. False when an advance is cut off by the end of the run.
    bool drawGlyph(const uint8_t* bytes, uint32_t length, uint32_t* position, int32_t* x, int32_t* y,
                   uint32_t cacheId, uint32_t ulCharInc, uint32_t flAccel);

    void attach(rdpUpdate* update);
    void drawGlyphIndex(const rdpGlyphIndexOrder* order);
    void drawFastIndex(const rdpFastIndexOrder* order);
    void drawFastGlyph(const rdpFastGlyphOrder* order);
    void cacheGlyphs(uint32_t cacheId, const rdpGlyphEntry* glyphs, uint32_t count);

    rdpGlyphFragment fragments[kFragmentCount] = {};
    rdpGlyphCacheSlots caches[kCacheCount] = {};
    rdpInstanceContext* context = nullptr;
    rdpClientSettings* settings = nullptr;

private:
    // A new glyph object of the registry holding a copy of the entry's bits, its mask made.
    rdpGlyphObject* makeGlyph(const rdpGlyphEntry& entry);
    void drawFragment(uint32_t fragmentIndex, int32_t* x, int32_t* y, uint32_t cacheId, uint32_t ulCharInc,
                      uint32_t flAccel);
};
