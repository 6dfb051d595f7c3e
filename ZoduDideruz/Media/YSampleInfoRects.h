#pragma once
// A list of integer rectangles that travels with video. Coded form: field 0 the count (signed
// 32-bit), field 1 exactly 32 x count bytes, each rectangle's x, y, width and height as signed
// 64-bit little-endian numbers. The count is checked against the bytes before anything is
// sized, so a remote count cannot make it allocate.

#include "ZoduDideruz/BinaryCoder/MDataCoding.h"

#include "RizuDuvadudova/YIntRect.h"
#include "RizuDuvadudova/YObject.h"
#include "RizuDuvadudova/YTRawArray.h"

class YSampleInfoRects : public YObject, public MDataCoding {
    Y_DECLARE_CLASS_NAME()
    Y_IMPLEMENTS_INTERFACES()
public:
    static constexpr uint64_t kRectBytes = 32;

    YSampleInfoRects();
    ~YSampleInfoRects() override;
    void* cast(YClassName name) const override;
    // One line per rectangle: "YSampleInfoRects[i] x:y width:height".
    YSmartPtr<YString> description() const override;

    // The rectangles, for reading and filling.
    virtual YTRawArray<YIntRect>* rects() { return &rects_; }
    // A failed decode leaves the rectangles empty.
    YResult encodeWithEncoder(MDataEncoder* encoder) override;
    YResult decodeWithDecoder(MDataDecoder* decoder) override;

private:
    YTRawArray<YIntRect> rects_{YTRawArray<YIntRect>::kGrowable};
};
