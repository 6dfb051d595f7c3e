#pragma once
// The pointer cache: the server's pointer shapes by cache index, and the pointer handlers of the
// update object that keep them and hand the shape to show to the session.

#include "RDP/update/RdpUpdate.h"

#include "RizuDuvadudova/YObject.h"

#include <cstdint>

class rdpPointerShape;
struct rdpClientSettings;
struct rdpInstanceContext;

class rdpPointerCache : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    static YSmartPtr<rdpPointerCache> create(rdpInstanceContext* context);
    ~rdpPointerCache() override;
    void* cast(YClassName name) const override;

    // Null (logged) out of range; the slot as it is otherwise.
    rdpPointerShape* lookup(uint32_t index);
    // Destroys the shape it replaces; false (logged), keeping nothing, out of range.
    bool store(uint32_t index, rdpPointerShape* shape);

    uint32_t slotCount = 0;
    rdpPointerShape** slots = nullptr;
    rdpUpdate* update = nullptr;
    rdpClientSettings* settings = nullptr;
};

// Fills the update object's pointer handlers: the position is ignored, the system, colour, new and
// cached pointers go through the cache of the context's cache set to its pointer callbacks.
void pointer_cache_register_callbacks(rdpUpdate* update);
