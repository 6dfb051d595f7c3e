/*
 * Carries one media sample with its acknowledgement flag and an optional block of timing figures.
 * encodeFields writes the sample as a nested object, then the timing only when hasTiming_ is set;
 * decodeFields rebuilds the sample first and leaves the timing to decodeTiming. Field 5 is the
 * marker both sides share: it is written with every timing block, and its presence sets
 * hasTiming_.
 */
#include "Engine/HVP/Protocol/Video/HVPVideoMessageFrameData.h"

#include "Engine/HVP/Protocol/Video/HVPVideoCoding.h"

#include "ZoduDideruz/Media/YMutableMediaSample.h"

const YClassName HVPVideoMessageFrameData::kClassName = "HVPVideoMessageFrameData";

void* HVPVideoMessageFrameData::cast(YClassName name) const
{
    return name == kClassName ? self() : HVPVideoMessage::cast(name);
}

YResult HVPVideoMessageFrameData::encodeFields(MDataEncoder* encoder)
{
    Y_MEDIA_CHECK(kHVPVideoSource, encoder->encodeUInt32(value_, 1));
    Y_MEDIA_CHECK(kHVPVideoSource, encoder->encodeUInt32(0, 2));
    Y_MEDIA_CHECK(kHVPVideoSource, encoder->encodeObject(sample_.get(), 3));
    Y_MEDIA_CHECK(kHVPVideoSource, encoder->encodeUInt8(wantsAck_ ? 1 : 0, 4));
    // Without timing the message ends after field 4, so no field 5 goes out and the receiver's
    // hasTiming_ becomes false.
    if (!hasTiming_) return kYResultOK;
    Y_MEDIA_CHECK(kHVPVideoSource, encoder->encodeInt64(timing_.captureDelay, 5));
    Y_MEDIA_CHECK(kHVPVideoSource, encoder->encodeInt64(timing_.encodingDelay, 6));
    // The flag decides, not the value, so a quality of 0.0 can still be sent.
    if (timing_.hasQuality)
        Y_MEDIA_CHECK(kHVPVideoSource, encoder->encodeDouble(timing_.quality, 7));
    if (timing_.encoderName)
        Y_MEDIA_CHECK(kHVPVideoSource, encoder->encodeString(timing_.encoderName.get(), 8));
    Y_MEDIA_CHECK(kHVPVideoSource, encoder->encodeInt64(timing_.encoderFrameDelay, 9));
    if (timing_.inputName)
        Y_MEDIA_CHECK(kHVPVideoSource, encoder->encodeString(timing_.inputName.get(), 10));
    if (timing_.hasRate)
        Y_MEDIA_CHECK(kHVPVideoSource, encoder->encodeInt64(timing_.rate, 11));
    Y_MEDIA_CHECK(kHVPVideoSource, encoder->encodeInt64(timing_.processingDelay, 12));
    return kYResultOK;
}

YResult HVPVideoMessageFrameData::decodeFields(MDataDecoder* decoder)
{
    YSmartPtr<MDataDecoder> nested;
    Y_MEDIA_CHECK(kHVPVideoSource, decoder->decodeNested(&nested, 3, 0));
    // sample_ is replaced only after the new sample has decoded, so a failing record leaves the
    // former one in place.
    YSmartPtr<YMutableMediaSample> sample = YMake<YMutableMediaSample>();
    Y_MEDIA_CHECK(kHVPVideoSource, sample->decodeWithDecoder(nested.get()));
    sample_ = sample;
    uint8_t wantsAck = 0;
    Y_MEDIA_CHECK(kHVPVideoSource, decoder->decodeUInt8(&wantsAck, 4, 0));
    wantsAck_ = wantsAck != 0;
    Y_MEDIA_CHECK(kHVPVideoSource, decodeTiming(decoder));
    return kYResultOK;
}

YResult HVPVideoMessageFrameData::decodeTiming(MDataDecoder* decoder)
{
    // The figures are collected in a local and copied whole at the end, so one that is absent here
    // cannot linger from an earlier decode.
    Timing timing;
    // An absent field counts as success and leaves *value as it was.
    auto optionalInt = [decoder](uint64_t field, int64_t* value) {
        return decoder->countOfField(field) ? decoder->decodeInt64(value, field, 0) : kYResultOK;
    };
    auto optionalString = [decoder](uint64_t field, YSmartPtr<YString>* value) {
        return decoder->countOfField(field) ? decoder->decodeString(value, field, 0) : kYResultOK;
    };
    Y_MEDIA_CHECK(kHVPVideoSource, optionalInt(5, &timing.captureDelay));
    Y_MEDIA_CHECK(kHVPVideoSource, optionalInt(6, &timing.encodingDelay));
    // The assignment inside the condition both records whether field 7 is there and decides
    // whether to read it; the rate below works likewise.
    if ((timing.hasQuality = decoder->countOfField(7) > 0)) Y_MEDIA_CHECK(kHVPVideoSource, decoder->decodeDouble(&timing.quality, 7, 0));
    Y_MEDIA_CHECK(kHVPVideoSource, optionalString(8, &timing.encoderName));
    Y_MEDIA_CHECK(kHVPVideoSource, optionalInt(9, &timing.encoderFrameDelay));
    Y_MEDIA_CHECK(kHVPVideoSource, optionalString(10, &timing.inputName));
    if ((timing.hasRate = decoder->countOfField(11) > 0)) Y_MEDIA_CHECK(kHVPVideoSource, decoder->decodeInt64(&timing.rate, 11, 0));
    Y_MEDIA_CHECK(kHVPVideoSource, optionalInt(12, &timing.processingDelay));
    // Only field 5 decides: a message with field 12 but not 5 stores the processing delay yet has
    // hasTiming_ false, and encoding it again would write no timing.
    hasTiming_ = decoder->countOfField(5) > 0;
    timing_ = timing;
    return kYResultOK;
}
