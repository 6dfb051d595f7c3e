/*
 * Moves the code and the optional text through fields 1 and 2, with the presence of field 2
 * standing for a text that is not null.
 */
#include "Engine/HVP/Protocol/Video/HVPVideoMessageError.h"

#include "Engine/HVP/Protocol/Video/HVPVideoCoding.h"

const YClassName HVPVideoMessageError::kClassName = "HVPVideoMessageError";

void* HVPVideoMessageError::cast(YClassName name) const
{
    return name == kClassName ? self() : HVPVideoMessage::cast(name);
}

YResult HVPVideoMessageError::encodeFields(MDataEncoder* encoder)
{
    Y_MEDIA_CHECK(kHVPVideoSource, encoder->encodeUInt32(code_, 1));
    if (text_)
        Y_MEDIA_CHECK(kHVPVideoSource, encoder->encodeString(text_.get(), 2));
    return kYResultOK;
}

YResult HVPVideoMessageError::decodeFields(MDataDecoder* decoder)
{
    Y_MEDIA_CHECK(kHVPVideoSource, decoder->decodeUInt32(&code_, 1, 0));
    // Without field 2 the read is skipped and text_ is left alone, so an error with only a code
    // still decodes.
    if (decoder->countOfField(2))
        Y_MEDIA_CHECK(kHVPVideoSource, decoder->decodeString(&text_, 2, 0));
    return kYResultOK;
}
