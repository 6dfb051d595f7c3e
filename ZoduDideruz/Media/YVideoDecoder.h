#pragma once
// A picture decoder; back ends register under "YVideoDecoder". A back end may also offer
// MHardwareCodecParams or MH264DecoderParams, found by cast.

#include "ZoduDideruz/Media/YMediaFactory.h"
#include "ZoduDideruz/Media/YMediaTransform.h"

class YVideoDecoder : public YMediaTransform {
    Y_DECLARE_CLASS_NAME()
public:
    Y_MEDIA_CREATE(YVideoDecoder)
    void* cast(YClassName name) const override;

    // True for a back end that decodes on the processor; the base answers false.
    virtual bool isSoftware() const;

protected:
    YVideoDecoder() = default;
};
