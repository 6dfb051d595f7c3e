#pragma once
// A sound decoder; back ends register under "YAudioDecoder".

#include "ZoduDideruz/Media/YMediaFactory.h"
#include "ZoduDideruz/Media/YMediaTransform.h"

class YAudioDecoder : public YMediaTransform {
    Y_DECLARE_CLASS_NAME()
public:
    Y_MEDIA_CREATE(YAudioDecoder)
    void* cast(YClassName name) const override;

protected:
    YAudioDecoder() = default;
};
