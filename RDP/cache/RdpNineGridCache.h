#pragma once
// The nine-grid cache: its size announced in the settings and its slots; no order fills it.

#include "RizuDuvadudova/YObject.h"

#include <cstdint>

struct rdpClientSettings;

class rdpNineGridCache : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    static YSmartPtr<rdpNineGridCache> create(rdpClientSettings* settings);
    ~rdpNineGridCache() override;
    void* cast(YClassName name) const override;

    // Null (written to standard error) out of range or for an empty slot.
    void* lookup(uint32_t index);
    // Takes the entry (C allocator) and frees the one it replaces; out of range it is freed.
    void store(uint32_t index, void* entry);

    uint32_t slotCount = 256;
    uint32_t sizeLimit = 2560;
    void** slots = nullptr;
    rdpClientSettings* settings = nullptr;
};
