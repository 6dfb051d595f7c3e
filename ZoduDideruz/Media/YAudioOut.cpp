/*
 * Supplies playback defaults for back ends that override nothing, and a cast that also finds the
 * MMediaDest side.
 */
#include "ZoduDideruz/Media/YAudioOut.h"

#include "ZoduDideruz/Media/YAudioDevice.h"
#include "ZoduDideruz/Media/YMediaType.h"

#include "RizuDuvadudova/YArray.h"

const YClassName YAudioOut::kClassName = "YAudioOut";

void* YAudioOut::cast(YClassName name) const
{
    if (name == kClassName) return self();
    if (void* base = YObject::cast(name)) return base;
    // With two bases, MMediaDest can sit at another address than the object's start, so the
    // pointer is converted through static_cast rather than taken from self().
    if (name == MMediaDest::kClassName) return const_cast<MMediaDest*>(static_cast<const MMediaDest*>(this));
    return nullptr;
}

YResult YAudioOut::setDevice(YAudioDevice*) { return kYResultNotImplemented; }

YSmartPtr<YAudioDevice> YAudioOut::device() const { return nullptr; }

YSmartPtr<YArray> YAudioOut::supportedTypes() const
{
    return YArray::arrayWithObject(YMediaType::pcmType(2, 44100, 16).get());
}

float YAudioOut::volume() const { return -1.0f; }

YResult YAudioOut::setVolume(float) { return kYResultFail; }
