#pragma once
// A rectangle of pixels in one of the four pixel formats, stored row by row. Bitmaps do no
// drawing of their own (see YBitmapCanvas); subclasses supply the storage.
//
// Alpha: each kind of bitmap says whether its 32-bit pixels hold colours premultiplied by their
// alpha (holdsPremultipliedAlpha). Generic bitmaps hold straight colours: (200, 100, 50, 128) is
// that colour at half cover. The platform bitmap holds premultiplied ones, as its drawing library
// does. Image decoders store pixels in the bitmap's own convention and createCGImage reports it,
// so an encoder undoes exactly what was done. The 16-bit formats have no alpha: translucent
// pixels are stored composed over black.
//
// Bitmaps have no lock: whoever shares one between threads guards it (beginDrawing and
// endDrawing are hooks for such owners, not locks).

#include "RizuDuvadudova/YIntSize.h"
#include "RizuDuvadudova/YObject.h"
#include "RizuDuvadudova/YResult.h"
#include "ZoduDideruz/Bitmap/YBitmapPixelFormat.h"

#include <cstdint>

class YBitmapImage;

class YBitmap : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    // A platform bitmap ("YBitmapPlatform") when one is registered, else a generic one; no
    // storage yet: the caller sets the size.
    static YSmartPtr<YBitmap> bitmapWithFormat(YBitmapPixelFormat format, YObject* renderContext = nullptr);

    void* cast(YClassName name) const override;
    // "<YBitmap <format> <width>x<height> <bytes per row>>".
    YSmartPtr<YString> description() const override;

    // Stores the format; callers set it before the size (nothing is reallocated).
    virtual void setPixelFormat(YBitmapPixelFormat format);
    virtual void beginDrawing();
    virtual void endDrawing();
    // (Re)creates the storage; old content is not kept. A negative error for sizes that cannot be
    // stored (the bitmap then has no storage).
    virtual YResult setSize(int64_t width, int64_t height) = 0;
    // As setSize with a requested row length; the base ignores the length.
    virtual YResult setSizeWithBytesPerRow(int64_t width, int64_t height, int64_t bytesPerRow);
    virtual int64_t bytesPerPixel() const = 0;
    virtual int64_t bytesPerRow() const = 0;
    // pixels() + y * bytesPerRow(); not checked against the height.
    virtual uint8_t* pixelsOfRow(int64_t y) const = 0;
    virtual uint8_t* pixels() const = 0;
    virtual YIntSize size() const = 0;
    virtual YBitmapPixelFormat pixelFormat() const;
    // Bytes of pixel storage, -1 without storage.
    virtual int64_t dataSize() const = 0;
    // A platform image object; there is none on this platform.
    virtual void* nativeImage() const;
    // The picture as an image record for the encoders, or null (unsupported format, no storage).
    virtual YSmartPtr<YBitmapImage> createCGImage() const;
    // Whether the 32-bit pixels hold premultiplied colours; false for the base and generic ones.
    virtual bool holdsPremultipliedAlpha() const;

    // True: row 0 of the storage is the bottom row of the picture (only the export looks at it).
    bool isFlipped() const { return flipped_; }
    void setFlipped(bool flipped) { flipped_ = flipped; }

protected:
    YBitmap() = default;

private:
    YBitmapPixelFormat format_ = kYBitmapFormatRGBA32;
    bool flipped_ = false;
};
