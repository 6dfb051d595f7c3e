#pragma once
// The bitmap cache: cells of bitmaps filled by the Cache Bitmap orders and blitted from by MemBlt
// and Mem3Blt, each cell with one waiting-list slot after its entries; and the one bitmap object
// through which bitmap updates are painted.

#include "RDP/update/RdpUpdate.h"

#include "RizuDuvadudova/YObject.h"

#include <cstdint>

class rdpBitmapObject;
struct rdpClientSettings;
struct rdpInstanceContext;

struct rdpBitmapCacheSlots {
    uint32_t entryCount;
    rdpBitmapObject** entries; // entryCount + 1
};

class rdpBitmapCache : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    // The cells as the settings announce them.
    static YSmartPtr<rdpBitmapCache> create(rdpInstanceContext* context);
    ~rdpBitmapCache() override;
    void* cast(YClassName name) const override;

    // Index 0x7FFF is the waiting-list slot. Null (logged) for an id or index out of range.
    rdpBitmapObject* lookup(uint32_t id, uint32_t index);
    // Overwrites the slot without deleting what it held; false (logged) out of range.
    bool store(uint32_t id, uint32_t index, rdpBitmapObject* bitmap);

    // Appends the cache's handlers to the update object's lists.
    void attach(rdpUpdate* update);

    void drawMemBlt(rdpMemBltOrder* order);
    void drawMem3Blt(rdpMem3BltOrder* order);
    void cacheBitmap(rdpCacheBitmapOrder* order);
    void cacheBitmapV2(rdpCacheBitmapV2Order* order);
    void cacheBitmapV3(rdpCacheBitmapV3Order* order);
    void paintBitmapUpdate(const rdpBitmapUpdate& bitmapUpdate);

    uint32_t cellCount = 0;
    rdpBitmapCacheSlots* cellTable = nullptr;
    rdpUpdate* update = nullptr;
    rdpInstanceContext* context = nullptr;
    rdpClientSettings* settings = nullptr;
    rdpBitmapObject* updateBitmap = nullptr;
    bool updateBitmapHasSurface = false;
    // The GDI's MemBlt and Mem3Blt drawing, fired once the bitmap is found.
    RdpDelegateList<void*, rdpMemBltOrder*> onMemBlt;
    RdpDelegateList<void*, rdpMem3BltOrder*> onMem3Blt;

private:
    rdpBitmapObject* findSource(uint32_t cacheId, uint32_t cacheIndex);
    // Decodes into a new object and keeps it in place of the slot's bitmap; a bitmap that does not
    // decode, or a slot out of range, keeps what the cache held.
    void storeDecoded(uint32_t id, uint32_t index, uint32_t width, uint32_t height, uint32_t bpp,
                      const uint8_t* data, uint32_t length, bool compressed, uint32_t codecId);
};
