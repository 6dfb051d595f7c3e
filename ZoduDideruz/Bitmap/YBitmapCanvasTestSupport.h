#pragma once
// Helpers of the canvas tests: bitmaps of a format filled with a known byte, pixel access by
// position, and stand-ins for a read-only target.

#include "ZoduDideruz/Bitmap/MBitmapReadOnly.h"
#include "ZoduDideruz/Bitmap/YBitmapGeneric.h"

#include <cstring>
#include <vector>

namespace halvane::test {

inline YSmartPtr<YBitmapGeneric> makeBitmap(YBitmapPixelFormat format, int64_t width, int64_t height,
                                            uint8_t fill = 0)
{
    YSmartPtr<YBitmapGeneric> bitmap = YBitmapGeneric::bitmapWithFormat(format);
    bitmap->setSize(width, height);
    std::memset(bitmap->pixels(), fill, static_cast<size_t>(bitmap->dataSize()));
    return bitmap;
}

// The pixel at (x, y) as a word (16-bit formats in the low half).
inline uint32_t pixelAt(const YBitmap* bitmap, int64_t x, int64_t y)
{
    uint32_t value = 0;
    std::memcpy(&value, bitmap->pixelsOfRow(y) + x * bitmap->bytesPerPixel(),
                static_cast<size_t>(bitmap->bytesPerPixel()));
    return value;
}

inline void setPixel(YBitmap* bitmap, int64_t x, int64_t y, uint32_t value)
{
    std::memcpy(bitmap->pixelsOfRow(y) + x * bitmap->bytesPerPixel(), &value,
                static_cast<size_t>(bitmap->bytesPerPixel()));
}

// A read-only target: its storage must be unchanged whenever the canvas hands a copy over, and
// the hand-overs are counted.
class ReadOnlyBitmap : public YBitmapGeneric, public MBitmapReadOnly {
    Y_IMPLEMENTS_INTERFACES()
public:
    void* cast(YClassName name) const override
    {
        if (name == MBitmapReadOnly::kClassName)
            return const_cast<MBitmapReadOnly*>(static_cast<const MBitmapReadOnly*>(this));
        return YBitmapGeneric::cast(name);
    }
    void snapshot() { before.assign(pixels(), pixels() + dataSize()); }
    void updatePixels(const uint8_t* copy, int64_t width, int64_t height, int64_t rowBytes) override
    {
        ++updates;
        untouchedInPlace = untouchedInPlace && std::memcmp(before.data(), pixels(), before.size()) == 0;
        sizeMatched = width == size().width && height == size().height && rowBytes == bytesPerRow();
        std::memcpy(pixels(), copy, static_cast<size_t>(dataSize()));
        snapshot();
    }

    std::vector<uint8_t> before;
    int updates = 0;
    bool untouchedInPlace = true;
    bool sizeMatched = false;
};

} // namespace halvane::test
