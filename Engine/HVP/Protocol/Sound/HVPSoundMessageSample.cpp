/*
 * Codes a piece of sound with its format index, nested media sample, delay and text. The index and
 * sample are required when decoding, while the delay and text may be absent; encoding writes the
 * delay even when it is 0.
 */
#include "Engine/HVP/Protocol/Sound/HVPSoundMessageSample.h"

#include "ZoduDideruz/Media/YMutableMediaSample.h"

const YClassName HVPSoundMessageSample::kClassName = "HVPSoundMessageSample";

void* HVPSoundMessageSample::cast(YClassName name) const
{
    return name == kClassName ? self() : HVPSoundMessage::cast(name);
}

YResult HVPSoundMessageSample::encodeFields(MDataEncoder* encoder)
{
    Y_MEDIA_CHECK(kHVPSoundSource, encoder->encodeInt64(formatIndex_, 1));
    Y_MEDIA_CHECK(kHVPSoundSource, encoder->encodeObject(sample_.get(), 2));
    Y_MEDIA_CHECK(kHVPSoundSource, encoder->encodeInt64(encodingDelay_, 3));
    if (text_) Y_MEDIA_CHECK(kHVPSoundSource, encoder->encodeString(text_.get(), 4));
    return kYResultOK;
}

YResult HVPSoundMessageSample::decodeFields(MDataDecoder* decoder)
{
    int64_t formatIndex = 0;
    Y_MEDIA_CHECK(kHVPSoundSource, decoder->decodeInt64(&formatIndex, 1, 0));
    YSmartPtr<MDataDecoder> nested;
    Y_MEDIA_CHECK(kHVPSoundSource, decoder->decodeNested(&nested, 2, 0));
    YSmartPtr<YMutableMediaSample> sample = YMake<YMutableMediaSample>();
    Y_MEDIA_CHECK(kHVPSoundSource, sample->decodeWithDecoder(nested.get()));
    int64_t encodingDelay = 0;
    // The count is asked first because decoding an absent field would fail the whole message.
    if (decoder->countOfField(3)) Y_MEDIA_CHECK(kHVPSoundSource, decoder->decodeInt64(&encodingDelay, 3, 0));
    YSmartPtr<YString> text;
    if (decoder->countOfField(4)) Y_MEDIA_CHECK(kHVPSoundSource, decoder->decodeString(&text, 4, 0));
    // The members change only from here on, so a broken sample or text leaves the former message
    // whole.
    formatIndex_ = formatIndex;
    sample_ = sample;
    encodingDelay_ = encodingDelay;
    text_ = text;
    return kYResultOK;
}
