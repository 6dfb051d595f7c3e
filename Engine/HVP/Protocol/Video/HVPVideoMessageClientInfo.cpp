/*
 * Copies the capability record to and from fields 1 to 11, with the two lists going through the
 * shared list helpers. Encoding and decoding must agree on the number and integer width of each
 * field. Decoding works directly on values_, so a failure part way leaves the fields already read
 * in place.
 */
#include "Engine/HVP/Protocol/Video/HVPVideoMessageClientInfo.h"

#include "Engine/HVP/Protocol/Video/HVPVideoCoding.h"

const YClassName HVPVideoMessageClientInfo::kClassName = "HVPVideoMessageClientInfo";

void* HVPVideoMessageClientInfo::cast(YClassName name) const
{
    return name == kClassName ? self() : HVPVideoMessage::cast(name);
}

YResult HVPVideoMessageClientInfo::encodeFields(MDataEncoder* encoder)
{
    Y_MEDIA_CHECK(kHVPVideoSource, HVPVideoEncodeList(encoder, 1, values_.codecs));
    Y_MEDIA_CHECK(kHVPVideoSource, encoder->encodeInt32(values_.h264Profile, 2));
    Y_MEDIA_CHECK(kHVPVideoSource, encoder->encodeInt32(values_.h264Level, 3));
    Y_MEDIA_CHECK(kHVPVideoSource, encoder->encodeInt32(values_.h264Width, 4));
    Y_MEDIA_CHECK(kHVPVideoSource, encoder->encodeInt32(values_.h264Height, 5));
    Y_MEDIA_CHECK(kHVPVideoSource, HVPVideoEncodeList(encoder, 6, values_.flags));
    Y_MEDIA_CHECK(kHVPVideoSource, encoder->encodeInt64(values_.cacheSlots, 7));
    Y_MEDIA_CHECK(kHVPVideoSource, encoder->encodeInt32(values_.hevcFirst, 8));
    Y_MEDIA_CHECK(kHVPVideoSource, encoder->encodeInt32(values_.hevcSecond, 9));
    Y_MEDIA_CHECK(kHVPVideoSource, encoder->encodeInt32(values_.hevcWidth, 10));
    Y_MEDIA_CHECK(kHVPVideoSource, encoder->encodeInt32(values_.hevcHeight, 11));
    return kYResultOK;
}

YResult HVPVideoMessageClientInfo::decodeFields(MDataDecoder* decoder)
{
    // HVPVideoDecodeList appends, so both lists are emptied first; without this, decoding codecs
    // 2, 5 into an object already holding 2 would give 2, 2, 5.
    values_.codecs.clear();
    values_.flags.clear();
    Y_MEDIA_CHECK(kHVPVideoSource, HVPVideoDecodeList(decoder, 1, &values_.codecs));
    Y_MEDIA_CHECK(kHVPVideoSource, decoder->decodeInt32(&values_.h264Profile, 2, 0));
    Y_MEDIA_CHECK(kHVPVideoSource, decoder->decodeInt32(&values_.h264Level, 3, 0));
    Y_MEDIA_CHECK(kHVPVideoSource, decoder->decodeInt32(&values_.h264Width, 4, 0));
    Y_MEDIA_CHECK(kHVPVideoSource, decoder->decodeInt32(&values_.h264Height, 5, 0));
    Y_MEDIA_CHECK(kHVPVideoSource, HVPVideoDecodeList(decoder, 6, &values_.flags));
    Y_MEDIA_CHECK(kHVPVideoSource, decoder->decodeInt64(&values_.cacheSlots, 7, 0));
    // Field 8 alone vouches for the pair 8 and 9. When it is absent both limits keep their earlier
    // values, which are 0 in a default-built message.
    if (decoder->countOfField(8)) {
        Y_MEDIA_CHECK(kHVPVideoSource, decoder->decodeInt32(&values_.hevcFirst, 8, 0));
        Y_MEDIA_CHECK(kHVPVideoSource, decoder->decodeInt32(&values_.hevcSecond, 9, 0));
    }
    // The size pair is tested apart from the limits, so a message with 8 and 9 but no 10 still
    // decodes.
    if (decoder->countOfField(10)) {
        Y_MEDIA_CHECK(kHVPVideoSource, decoder->decodeInt32(&values_.hevcWidth, 10, 0));
        Y_MEDIA_CHECK(kHVPVideoSource, decoder->decodeInt32(&values_.hevcHeight, 11, 0));
    }
    return kYResultOK;
}
