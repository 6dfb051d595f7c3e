#pragma once
// The six built-in cursors of the Apple cursor encoding: simple pictures drawn here, as RGBA32
// words (R in the low byte, alpha in the top one), each width x height pixels without padding.

#include <cstdint>

struct RFBAppleCursorImage {
    int32_t width;
    int32_t height;
    int32_t hotspotX;
    int32_t hotspotY;
    const uint32_t* pixels;
};

inline constexpr int32_t kRFBAppleCursorImageCount = 6;

// Ids 0 (arrow with a soft shadow), 1 (I-beam), 2 (empty), 3 (arrow with a square badge),
// 4 (arrow with a plus badge), 5 (small arrow); null outside 0..5. Built once, kept for the
// process's life.
const RFBAppleCursorImage* RFBAppleCursorImageForId(int64_t id);
