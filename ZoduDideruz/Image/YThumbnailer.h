#pragma once
// Scales a bitmap into a fixed box by one of four fitting modes and encodes the result. The
// thumbnail bitmap is reused from call to call (replaced when the source format changes), so a
// thumbnailer serves one thread at a time.
//
// Modes: 3 fits the picture inside the box (the thumbnail takes the picture's proportions), 2
// stretches it over the box, 0 fills the box and crops the picture's middle, 1 and every other
// number letterboxes it between bars of the given colour.

#include "RizuDuvadudova/YIntRect.h"
#include "RizuDuvadudova/YIntSize.h"
#include "RizuDuvadudova/YObject.h"

#include <cstdint>

class YBitmap;
class YBitmapGeneric;
class YImageEncoder;
class YMutableData;

class YThumbnailer : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    static YSmartPtr<YThumbnailer> thumbnailerWithSize(int64_t width, int64_t height, YImageEncoder* encoder);
    // The box's fit of a picture: (boxWidth, height x boxWidth / width) when the picture is the
    // wider, else (width x boxHeight / height, boxHeight); integer division; zero for empty sizes.
    static YIntSize fitSize(int64_t width, int64_t height, int64_t boxWidth, int64_t boxHeight);

    YThumbnailer(int64_t width, int64_t height, YImageEncoder* encoder);
    ~YThumbnailer() override;
    void* cast(YClassName name) const override;

    // The encoded thumbnail, or null when the encoder failed or a size is empty. color is a packed
    // RGBA32 word for the bars of mode 1.
    YSmartPtr<YMutableData> thumbnailOfBitmap(YBitmap* bitmap, int32_t mode, uint32_t color);
    YSmartPtr<YMutableData> thumbnailOfBitmapRect(YBitmap* bitmap, int32_t mode, uint32_t color, YIntRect rect);
    // The last thumbnail drawn (null before the first).
    YBitmapGeneric* thumbnailBitmap() const { return thumbnail_.get(); }

private:
    void draw(YBitmap* source, int32_t mode, uint32_t color, YIntRect rect);

    YSmartPtr<YImageEncoder> encoder_;
    int64_t width_;
    int64_t height_;
    YSmartPtr<YBitmapGeneric> thumbnail_;
};
