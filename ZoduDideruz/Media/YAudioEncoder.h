#pragma once
// A sound encoder; back ends register under "YAudioEncoder".

#include "ZoduDideruz/Media/YMediaFactory.h"
#include "ZoduDideruz/Media/YMediaTransform.h"

class YAudioEncoder : public YMediaTransform {
    Y_DECLARE_CLASS_NAME()
public:
    Y_MEDIA_CREATE(YAudioEncoder)
    void* cast(YClassName name) const override;

protected:
    YAudioEncoder() = default;
};
