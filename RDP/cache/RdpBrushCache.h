#pragma once
// The brush cache: colour and 1-bit brushes of Cache Brush orders, and the resolution of cached
// brushes in PatBlt and PolygonCB before the GDI draws them.

#include "RDP/update/RdpUpdate.h"

#include "RizuDuvadudova/YObject.h"

#include <cstdint>

struct rdpClientSettings;
struct rdpInstanceContext;

struct rdpBrushSlot {
    uint32_t bpp;
    uint8_t* pattern; // kPatternBytes, C allocator
};

class rdpBrushCache : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    // Every pattern is kept at the size of an 8 × 8 brush of 32 bits, so a reader at any depth
    // stays inside it.
    static constexpr uint32_t kPatternBytes = 256;

    static YSmartPtr<rdpBrushCache> create(rdpInstanceContext* context);
    ~rdpBrushCache() override;
    void* cast(YClassName name) const override;

    // The 1-bit table for bpp 1, else the colour table; sets *bpp to the slot's depth. Null
    // (written to standard error) out of range or for an empty slot.
    uint8_t* lookup(uint32_t index, uint32_t* bpp);
    // Takes the pattern (C allocator, kPatternBytes); out of range it is freed.
    void store(uint32_t index, uint8_t* pattern, uint32_t bpp);

    void attach(rdpUpdate* update);
    void cacheBrush(const rdpCacheBrushOrder* order);
    void drawPatBlt(rdpPatBltOrder* order);
    void drawPolygonCB(rdpPolygonCBOrder* order);

    uint32_t slotCount = 64;
    uint32_t monoSlotCount = 64;
    rdpBrushSlot slots[64] = {};
    rdpBrushSlot monoSlots[64] = {};
    rdpClientSettings* settings = nullptr;
    rdpInstanceContext* context = nullptr;
    // The GDI's drawing, fired once a cached brush is resolved.
    RdpDelegateList<void*, rdpPatBltOrder*> onPatBlt;
    RdpDelegateList<void*, rdpPolygonSCOrder*> onPolygonSC;
    RdpDelegateList<void*, rdpPolygonCBOrder*> onPolygonCB;

private:
    // Points the brush at its cached pattern; false when it is cached and not there.
    bool resolve(rdpOrderBrush* brush);
};
