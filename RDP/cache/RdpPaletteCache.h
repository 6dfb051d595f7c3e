#pragma once
// The palette cache: the colour tables of Cache Color Table orders, six of them.

#include "RDP/update/RdpUpdate.h"

#include "RizuDuvadudova/YObject.h"

#include <cstdint>

struct rdpClientSettings;

class rdpPaletteCache : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    static YSmartPtr<rdpPaletteCache> create(rdpClientSettings* settings);
    ~rdpPaletteCache() override;
    void* cast(YClassName name) const override;

    // 256 colours of 32 bits, or null (logged).
    uint32_t* lookup(uint32_t index);
    // Takes the table (C allocator) and frees the one it replaces; out of range it is freed.
    void store(uint32_t index, uint32_t* table);

    void attach(rdpUpdate* update);
    void cacheColorTable(const rdpCacheColorTableOrder* order);

    uint32_t slotCount = 6;
    uint32_t* slots[6] = {};
    rdpClientSettings* settings = nullptr;
};
