#pragma once
// A bitmap's picture exported for the image encoders: width, height, row length, byte layout
// and whether colours are premultiplied. Rows run top to bottom.
//
// An unflipped 32-bit bitmap shares its pixel memory with the record (the record keeps the
// bitmap alive; the bitmap must not change while the record is read); every other export owns
// a converted copy.

#include "RizuDuvadudova/YObject.h"

#include <cstdint>

class YBitmap;

enum class YBitmapImageLayout : int32_t {
    RGBA = 0, // bytes R, G, B, A
    BGRA = 1, // bytes B, G, R, A
};

class YBitmapImage : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    // Over a bitmap's memory, retaining the bitmap.
    YBitmapImage(const YBitmap* owner, const uint8_t* bytes, int64_t width, int64_t height,
                 int64_t bytesPerRow, YBitmapImageLayout layout, bool premultiplied);
    // Taking over a buffer from YMalloc.
    YBitmapImage(uint8_t* ownedBytes, int64_t width, int64_t height, int64_t bytesPerRow,
                 YBitmapImageLayout layout, bool premultiplied);
    ~YBitmapImage() override;
    void* cast(YClassName name) const override;

    const uint8_t* bytes() const { return bytes_; }
    const uint8_t* row(int64_t y) const { return bytes_ + y * bytesPerRow_; }
    int64_t width() const { return width_; }
    int64_t height() const { return height_; }
    int64_t bytesPerRow() const { return bytesPerRow_; }
    YBitmapImageLayout layout() const { return layout_; }
    bool isPremultiplied() const { return premultiplied_; }
    // Whether the record reads the bitmap's own memory.
    bool sharesPixels() const { return owned_ == nullptr; }

private:
    YSmartPtr<YObject> owner_;
    uint8_t* owned_ = nullptr;
    const uint8_t* bytes_ = nullptr;
    int64_t width_ = 0;
    int64_t height_ = 0;
    int64_t bytesPerRow_ = 0;
    YBitmapImageLayout layout_ = YBitmapImageLayout::RGBA;
    bool premultiplied_ = false;
};
