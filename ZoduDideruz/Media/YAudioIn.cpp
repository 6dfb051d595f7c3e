/*
 * Gives capture its base behaviour: setters answer kYResultNotImplemented and getters answer null,
 * so a back end overrides what it supports. cast matches this class name first and leaves other
 * names to YObject.
 */
#include "ZoduDideruz/Media/YAudioIn.h"

#include "ZoduDideruz/Media/YAudioDevice.h"

#include "RizuDuvadudova/YArray.h"

const YClassName YAudioIn::kClassName = "YAudioIn";

void* YAudioIn::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

YResult YAudioIn::setDevice(YAudioDevice*)
{
    return kYResultNotImplemented;
}

YSmartPtr<YAudioDevice> YAudioIn::device() const
{
    return nullptr;
}

YSmartPtr<YArray> YAudioIn::supportedTypes() const
{
    return nullptr;
}

YResult YAudioIn::setMediaType(YMediaType*)
{
    return kYResultNotImplemented;
}

YResult YAudioIn::setState(int32_t)
{
    return kYResultNotImplemented;
}
