#pragma once
// Turns a bitmap into a compressed image file. Implementations register under "YImageEncoder".

#include "RizuDuvadudova/YObject.h"
#include "RizuDuvadudova/YResult.h"
#include "ZoduDideruz/Image/YImageDecoder.h"

class YBitmap;
class YMutableData;

class YImageEncoder : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    // The first registered encoder that supports the type, set to it; null when none does.
    static YSmartPtr<YImageEncoder> encoderForType(YImageType type);
    // Every encoder supporting the type is asked in turn until one succeeds; -1 when none
    // supports it, else the last result.
    static YResult encodeBitmap(const YBitmap* bitmap, YMutableData* data, YImageType type);

    void* cast(YClassName name) const override;
    // Appends the encoded image to data: 0, or -1.
    virtual YResult encodeBitmap(const YBitmap* bitmap, YMutableData* data) = 0;
    virtual bool supportsType(YImageType type) const = 0;
    // 0, or -1 for a type the encoder does not write.
    virtual YResult setType(YImageType type) = 0;

protected:
    YImageEncoder() = default;
};
