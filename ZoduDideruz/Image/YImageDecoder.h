#pragma once
// Turns a compressed image file into a bitmap. Implementations register under "YImageDecoder";
// decodeImage tries every one, the preferred ones first.

#include "RizuDuvadudova/YObject.h"
#include "RizuDuvadudova/YResult.h"

class YBitmap;
class YData;

// Image types of the coders.
using YImageType = int32_t;
inline constexpr YImageType kYImageTypePNG = 0;  // "public.png"
inline constexpr YImageType kYImageTypeJPEG = 1; // "public.jpeg"

class YImageDecoder : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    // 0 when a decoder filled the bitmap, else the last decoder's result (-1 when none ran or the
    // data or bitmap is null).
    static YResult decodeImage(const YData* data, YBitmap* bitmap);

    void* cast(YClassName name) const override;
    // Preferred decoders are tried before the others.
    virtual bool isPreferred() const = 0;
    // data holds a whole image file; the bitmap's pixel format is already set. The decoder sizes
    // and fills it in the bitmap's alpha convention (YBitmap::holdsPremultipliedAlpha: straight
    // colours in generic bitmaps, premultiplied in the platform one). 0, or -1 (the bitmap then
    // keeps what it had).
    virtual YResult decode(const YData* data, YBitmap* bitmap) = 0;

protected:
    YImageDecoder() = default;
};
