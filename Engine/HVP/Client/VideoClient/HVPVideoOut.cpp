/*
 * Checks formats for the viewer scene and forwards samples to whichever layer is set, with mutex_
 * held throughout each call so that the layer cannot be swapped in the middle of a push.
 */
#include "Engine/HVP/Client/VideoClient/HVPVideoOut.h"

#include "ZoduDideruz/Media/YMediaSample.h"
#include "ZoduDideruz/Media/YMediaType.h"
#include "ZoduDideruz/Media/YMediaTypeConstants.h"

#include <mutex>

namespace {
// A raw picture format of the layer without a name of its own.
constexpr int32_t kHVPVideoOutFormat303 = 303;
} // namespace

const YClassName HVPVideoOut::kClassName = "HVPVideoOut";

void* HVPVideoOut::cast(YClassName name) const
{
    return name == kClassName ? self() : YVideoOut::cast(name);
}

void HVPVideoOut::setVideoLayer(YObject* layer)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    layer_ = layer;
}

YResult HVPVideoOut::setInputType(YMediaType* type)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    if (!type) return kYResultFail;
    switch (type->format()) {
    case kYMediaFormatYV12:
    case kYMediaFormat2VUY:
    case kHVPVideoOutFormat303:
    case kYMediaFormatNV12:
        return kYResultOK;
    default:
        return kYResultFail;
    }
}

YResult HVPVideoOut::putSample(YMediaSample* sample)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    // The cast is made for each sample, so a layer that does not answer MHVPVideoLayer is treated
    // like no layer.
    MHVPVideoLayer* layer = layer_ ? YCastPtr<MHVPVideoLayer>(layer_.get()) : nullptr;
    if (!layer || !sample) return kYResultOK;
    YMediaType* type = sample->mediaType();
    // A sample without a media type is still pushed, with an empty content rectangle.
    const int64_t width = type ? type->longAttribute(kYMediaAttributeWidth) : 0;
    const int64_t height = type ? type->longAttribute(kYMediaAttributeHeight) : 0;
    return layer->pushSample(sample, YIntRect{0, 0, width, height});
}
