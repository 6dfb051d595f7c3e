#pragma once
// Bitmaps whose pixel memory must not be written in place (a surface owned by someone else).
// The canvas draws into a copy of the whole storage and hands it over once per operation.

#include "RizuDuvadudova/MObject.h"

#include <cstdint>

class MBitmapReadOnly : public MObject {
public:
    static const YClassName kClassName; // "MBitmapReadOnly"

    // Takes the modified copy as the bitmap's new content. The copy stays the caller's and is
    // freed after the call.
    virtual void updatePixels(const uint8_t* pixels, int64_t width, int64_t height, int64_t bytesPerRow) = 0;

protected:
    MBitmapReadOnly() = default;
    ~MBitmapReadOnly() = default;
};
