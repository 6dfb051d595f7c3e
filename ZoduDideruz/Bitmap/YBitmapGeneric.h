#pragma once
// The plain-memory bitmap. setSize pads rows to a multiple of 8 pixels and keeps 8 spare rows
// below the height rounded up to 8, so 8 x 8 block work may run over the visible edge.

#include "ZoduDideruz/Bitmap/YBitmap.h"

class YBitmapGeneric : public YBitmap {
    Y_DECLARE_CLASS_NAME()
public:
    // No storage yet (data size -1).
    static YSmartPtr<YBitmapGeneric> bitmapWithFormat(YBitmapPixelFormat format);
    // Over existing pixels: copy false uses (and never frees) the caller's memory, which must
    // outlive the bitmap; copy true copies height x bytesPerRow bytes into padded storage of its
    // own. Null for negative sizes, a row length shorter than the width or a size that overflows.
    static YSmartPtr<YBitmapGeneric> bitmapWithData(YBitmapPixelFormat format, int64_t width, int64_t height,
                                                    int64_t bytesPerRow, bool flipped, uint8_t* pixels,
                                                    bool copy);

    YBitmapGeneric() = default;
    ~YBitmapGeneric() override;
    void* cast(YClassName name) const override;
    YSmartPtr<YObject> copy() const override;

    YResult setSize(int64_t width, int64_t height) override;
    YResult setSizeWithBytesPerRow(int64_t width, int64_t height, int64_t bytesPerRow) override;
    int64_t bytesPerPixel() const override;
    int64_t bytesPerRow() const override { return bytesPerRow_; }
    uint8_t* pixelsOfRow(int64_t y) const override { return pixels_ + y * bytesPerRow_; }
    uint8_t* pixels() const override { return pixels_; }
    YIntSize size() const override { return YIntSize{width_, height_}; }
    int64_t dataSize() const override { return dataSize_; }
    bool ownsPixels() const { return ownsPixels_; }

private:
    YResult adoptStorage(int64_t width, int64_t height, int64_t bytesPerRow, int64_t dataSize);
    void releaseStorage();

    int64_t width_ = 0;
    int64_t height_ = 0;
    int64_t dataSize_ = -1;
    uint8_t* pixels_ = nullptr;
    int64_t bytesPerRow_ = 0;
    bool ownsPixels_ = true;
};
