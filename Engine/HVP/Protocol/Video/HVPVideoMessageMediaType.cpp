/*
 * Writes the value and the media type as fields 1 and 2 but reads back field 2 alone, so value_
 * keeps what it had before decoding.
 */
#include "Engine/HVP/Protocol/Video/HVPVideoMessageMediaType.h"

#include "Engine/HVP/Protocol/Video/HVPVideoCoding.h"

const YClassName HVPVideoMessageMediaType::kClassName = "HVPVideoMessageMediaType";

void* HVPVideoMessageMediaType::cast(YClassName name) const
{
    return name == kClassName ? self() : HVPVideoMessage::cast(name);
}

YResult HVPVideoMessageMediaType::encodeFields(MDataEncoder* encoder)
{
    Y_MEDIA_CHECK(kHVPVideoSource, encoder->encodeInt64(value_, 1));
    Y_MEDIA_CHECK(kHVPVideoSource, encoder->encodeObject(type_.get(), 2));
    return kYResultOK;
}

YResult HVPVideoMessageMediaType::decodeFields(MDataDecoder* decoder)
{
    YSmartPtr<MDataDecoder> nested;
    Y_MEDIA_CHECK(kHVPVideoSource, decoder->decodeNested(&nested, 2, 0));
    YSmartPtr<YMediaType> type = YMake<YMediaType>();
    Y_MEDIA_CHECK(kHVPVideoSource, type->decodeWithDecoder(nested.get()));
    // Assigned last, since a failed check above returns first; decoding straight into type_ could
    // leave it half overwritten.
    type_ = type;
    return kYResultOK;
}
