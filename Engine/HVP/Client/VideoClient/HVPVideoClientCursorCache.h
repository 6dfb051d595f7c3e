#pragma once
// The cursor images the agent has told the video client to keep, by slot (32 of them), each with
// its hot spot and scale: a new image fills its slot, and a later message shows a slot's image
// again without sending it. A slot never filled, or outside the cache, shows no image with the
// hot spot at -1 and a scale of 1. The video client's mutex guards it.

#include "RizuDuvadudova/YMutableArray.h"

#include <cstdint>

class YBitmap;

class HVPVideoClientCursorCache {
public:
    static constexpr int32_t kSlots = 32;

    struct Entry {
        YBitmap* image;
        int64_t hotX;
        int64_t hotY;
        double scale;
    };

    HVPVideoClientCursorCache();
    ~HVPVideoClientCursorCache();

    // Keeps the image (null for none) in its slot; a slot beyond the cache keeps nothing.
    void store(int32_t slot, YBitmap* image, int64_t hotX, int64_t hotY, double scale);
    Entry entry(int32_t slot) const;

private:
    static bool holds(int32_t slot) { return slot >= 0 && slot < kSlots; }

    YSmartPtr<YMutableArray> images_;
    int64_t hotX_[kSlots];
    int64_t hotY_[kSlots];
    double scales_[kSlots];
};
