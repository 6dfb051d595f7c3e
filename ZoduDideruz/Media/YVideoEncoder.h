#pragma once
// A picture encoder; back ends register under "YVideoEncoder" and may offer
// MHardwareCodecParams.

#include "ZoduDideruz/Media/YMediaFactory.h"
#include "ZoduDideruz/Media/YMediaTransform.h"

#include "RizuDuvadudova/YIntSize.h"

class YVideoEncoder : public YMediaTransform {
    Y_DECLARE_CLASS_NAME()
public:
    Y_MEDIA_CREATE(YVideoEncoder)
    void* cast(YClassName name) const override;

    // The largest picture of an H.264 level (level_idc, 41 is 4.1); 0 by 0 for an unknown level.
    static YIntSize maxSizeForLevel(int32_t level);

protected:
    YVideoEncoder() = default;
};
