#pragma once
// Sound capture; a back end registers under "YAudioIn". Its operations come with that back end.

#include "ZoduDideruz/Media/YMediaFactory.h"

#include "RizuDuvadudova/YObject.h"

class YAudioIn : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    Y_MEDIA_CREATE(YAudioIn)
    void* cast(YClassName name) const override;

protected:
    YAudioIn() = default;
};
