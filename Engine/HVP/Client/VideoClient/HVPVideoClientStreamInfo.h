#pragma once
// The stream a video client decodes: its media type and at most one decoder, a video decoder or
// a tile decoder (with neither, pictures go to the video output as they are). The new-stream flag
// makes the first frame after a set-up fire the new-frame event.

#include "Engine/HVP/Codecs/HVPDecoder.h"

#include "ZoduDideruz/Media/YMediaType.h"
#include "ZoduDideruz/Media/YVideoDecoder.h"

#include "RizuDuvadudova/YObject.h"

class HVPVideoClientStreamInfo : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    explicit HVPVideoClientStreamInfo(YMediaType* type) : mediaType(type) {}
    void* cast(YClassName name) const override;

    bool newStream = false;
    YSmartPtr<YMediaType> mediaType;
    YSmartPtr<YVideoDecoder> videoDecoder;
    YSmartPtr<HVPDecoder> tileDecoder;
};
