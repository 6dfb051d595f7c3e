/*
 * Carries a list of windows as one nested object in field 1, the same number in both directions.
 */
#include "Engine/HVP/Protocol/Video/HVPVideoMessageWindowList.h"

#include "Engine/HVP/Protocol/Video/HVPVideoCoding.h"

const YClassName HVPVideoMessageWindowList::kClassName = "HVPVideoMessageWindowList";

void* HVPVideoMessageWindowList::cast(YClassName name) const
{
    return name == kClassName ? self() : HVPVideoMessage::cast(name);
}

YResult HVPVideoMessageWindowList::encodeFields(MDataEncoder* encoder)
{
    Y_MEDIA_CHECK(kHVPVideoSource, encoder->encodeObject(windows_.get(), 1));
    return kYResultOK;
}

YResult HVPVideoMessageWindowList::decodeFields(MDataDecoder* decoder)
{
    YSmartPtr<MDataDecoder> nested;
    Y_MEDIA_CHECK(kHVPVideoSource, decoder->decodeNested(&nested, 1, 0));
    YSmartPtr<YSampleWindowList> windows = YMake<YSampleWindowList>();
    Y_MEDIA_CHECK(kHVPVideoSource, windows->decodeWithDecoder(nested.get()));
    // Stored only once the new list has been read, so a decode that fails earlier keeps the list
    // held before.
    windows_ = windows;
    return kYResultOK;
}
