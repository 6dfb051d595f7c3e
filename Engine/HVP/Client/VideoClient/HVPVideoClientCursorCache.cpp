/*
 * Slots are parallel arrays under one index, which store() and entry() both check with holds()
 * before touching them. An empty slot holds YNull's shared object in images_, and entry()'s cast
 * to YBitmap turns that back into a null image.
 */
#include "Engine/HVP/Client/VideoClient/HVPVideoClientCursorCache.h"

#include "RizuDuvadudova/YNull.h"
#include "ZoduDideruz/Bitmap/YBitmap.h"

HVPVideoClientCursorCache::HVPVideoClientCursorCache()
    : images_(YMake<YMutableArray>())
{
    for (int32_t slot = 0; slot < kSlots; ++slot) {
        images_->addObject(YNull::null().get());
        hotX_[slot] = -1;
        hotY_[slot] = -1;
        scales_[slot] = 1.0;
    }
}

HVPVideoClientCursorCache::~HVPVideoClientCursorCache() = default;

void HVPVideoClientCursorCache::store(int32_t slot, YBitmap* image, int64_t hotX, int64_t hotY, double scale)
{
    // Ignored whole: storing to slot 32 or -1 changes no slot.
    if (!holds(slot)) return;
    images_->replaceObjectAtIndex(uint64_t(slot), image ? static_cast<YObject*>(image) : YNull::null().get());
    hotX_[slot] = hotX;
    hotY_[slot] = hotY;
    scales_[slot] = scale;
}

HVPVideoClientCursorCache::Entry HVPVideoClientCursorCache::entry(int32_t slot) const
{
    if (!holds(slot)) return Entry{nullptr, -1, -1, 1.0};
    return Entry{YCastPtr<YBitmap>(images_->objectAtIndex(uint64_t(slot))), hotX_[slot], hotY_[slot], scales_[slot]};
}
