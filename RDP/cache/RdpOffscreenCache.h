#pragma once
// The offscreen cache: the server's offscreen drawing surfaces by id, the id drawing goes to, and
// the memory they take, held to the size the client announced.

#include "RDP/update/RdpUpdate.h"

#include "RizuDuvadudova/YObject.h"

#include <cstdint>

class rdpBitmapObject;
struct rdpClientSettings;
struct rdpInstanceContext;

class rdpOffscreenCache : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    static constexpr uint32_t kScreenSurfaceId = 0xFFFF;
    static constexpr uint32_t kMaximumSide = 16384;

    // Announces its size and slot count in the settings.
    static YSmartPtr<rdpOffscreenCache> create(rdpInstanceContext* context);
    ~rdpOffscreenCache() override;
    void* cast(YClassName name) const override;

    // Null (logged) out of range or for an empty slot.
    rdpBitmapObject* lookup(uint32_t index);
    // Deletes what the slot held first; out of range nothing is stored (and false).
    bool store(uint32_t index, rdpBitmapObject* bitmap);
    void remove(uint32_t index);

    void attach(rdpUpdate* update);
    void createOffscreenBitmap(const rdpCreateOffscreenBitmapOrder* order);
    void switchSurface(uint32_t id);

    uint32_t sizeLimit = 7680; // kilobytes
    uint32_t slotCount = 2000;
    rdpBitmapObject** slots = nullptr;
    uint64_t* slotBytes = nullptr; // what each stored surface counts against the limit
    uint32_t drawingSurfaceId = kScreenSurfaceId;
    uint64_t totalBytes = 0;
    uint64_t peakBytes = 0; // the most the surfaces took at once
    rdpUpdate* update = nullptr;
    rdpClientSettings* settings = nullptr;
    rdpInstanceContext* context = nullptr;

private:
    void selectScreen();
    // The bytes a surface of that size takes, or 0 when it may not be made.
    uint64_t admissibleBytes(uint32_t index, uint32_t cx, uint32_t cy) const;
};
