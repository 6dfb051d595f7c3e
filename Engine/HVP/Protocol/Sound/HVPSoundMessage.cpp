/*
 * Gives the sound messages their common cast step and the coding of media type lists, kept as
 * repeated occurrences of one field. A null list encodes as no occurrences, which decodes as an
 * empty list.
 */
#include "Engine/HVP/Protocol/Sound/HVPSoundMessage.h"

#include "RizuDuvadudova/YMutableArray.h"

const YClassName HVPSoundMessage::kClassName = "HVPSoundMessage";

void* HVPSoundMessage::cast(YClassName name) const
{
    return name == kClassName ? self() : HVPChannelMessage::cast(name);
}

YResult HVPSoundEncodeFormats(MDataEncoder* encoder, uint64_t field, const YArray* formats)
{
    const uint64_t count = formats ? formats->count() : 0;
    for (uint64_t index = 0; index < count; ++index)
        Y_MEDIA_CHECK(kHVPSoundSource, encoder->encodeObject(formats->objectAtIndex(index), field));
    return kYResultOK;
}

YResult HVPSoundDecodeFormats(MDataDecoder* decoder, uint64_t field, YSmartPtr<YArray>* formats)
{
    YSmartPtr<YMutableArray> list = YMake<YMutableArray>();
    const uint64_t count = decoder->countOfField(field);
    YResult result = kYResultOK;
    for (uint64_t index = 0; index < count; ++index) {
        YSmartPtr<MDataDecoder> nested;
        result = decoder->decodeNested(&nested, field, index);
        YSmartPtr<YMediaType> type = YMake<YMediaType>();
        if (result >= 0) result = type->decodeWithDecoder(nested.get());
        if (result >= 0) list->addObject(type.get());
    }
    // Each element overwrites result, so only the last one counts here. With elements 0 to 2 and 1
    // broken, the list of two is handed over; with 2 broken, the call fails and the caller's
    // pointer keeps its value.
    if (result < 0) return YMediaCodingFailure(kHVPSoundSource, __LINE__, result);
    *formats = list;
    return kYResultOK;
}
