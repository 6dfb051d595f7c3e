#pragma once
// Internal to the canvas sources: a bitmap's pixel memory as one plain record, the scoped write
// access that routes read-only targets through a copy, and the clipping of blocks.

#include "RizuDuvadudova/YIntPoint.h"
#include "RizuDuvadudova/YIntRect.h"
#include "ZoduDideruz/Bitmap/YBitmapPixelFormat.h"

#include <cstdint>
#include <cstring>

class YBitmap;
class MBitmapReadOnly;

struct YPixelSurface {
    uint8_t* base = nullptr;
    int64_t bytesPerRow = 0;
    int64_t width = 0;
    int64_t height = 0;
    YBitmapPixelFormat format = kYBitmapFormatRGBA32;
    int64_t bytesPerPixel = 4;

    bool valid() const { return base != nullptr; }
    uint8_t* row(int64_t y) const { return base + y * bytesPerRow; }
    uint8_t* at(int64_t x, int64_t y) const { return row(y) + x * bytesPerPixel; }
};

// The bitmap's pixels with its size cut to what its row length and storage hold; invalid for
// no bitmap, no storage or an unknown format.
YPixelSurface YPixelSurfaceOf(const YBitmap* bitmap);

// Write access to a canvas target for the length of one operation.
class YPixelWriteScope {
public:
    explicit YPixelWriteScope(YBitmap* target);
    ~YPixelWriteScope();
    YPixelWriteScope(const YPixelWriteScope&) = delete;
    YPixelWriteScope& operator=(const YPixelWriteScope&) = delete;

    const YPixelSurface& surface() const { return surface_; }

private:
    YBitmap* target_ = nullptr;
    MBitmapReadOnly* readOnly_ = nullptr;
    uint8_t* copy_ = nullptr;
    YPixelSurface surface_;
};

// A width x height block placed at `point`, cut to a width x height area from (0, 0): the
// target rectangle left and the first source column and row that land in it.
struct YClippedBlock {
    int64_t sourceX = 0;
    int64_t sourceY = 0;
    YIntRect target;
};
bool YClipBlock(int64_t areaWidth, int64_t areaHeight, YIntPoint point, int64_t width, int64_t height,
                YClippedBlock* out);

inline uint32_t YLoad32(const uint8_t* p)
{
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}
inline void YStore32(uint8_t* p, uint32_t v)
{
    std::memcpy(p, &v, 4);
}
inline uint16_t YLoad16(const uint8_t* p)
{
    uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
}
inline void YStore16(uint8_t* p, uint16_t v)
{
    std::memcpy(p, &v, 2);
}
