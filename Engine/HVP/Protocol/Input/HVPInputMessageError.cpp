/*
 * Codes the input channel's error directly on MDataCoding, writing its type into field 0 itself;
 * decoding starts at field 1.
 */
#include "Engine/HVP/Protocol/Input/HVPInputMessageError.h"

#include "Engine/HVP/Protocol/Input/HVPInputMessage.h"

#include "ZoduDideruz/BinaryCoder/MDataDecoder.h"
#include "ZoduDideruz/BinaryCoder/MDataEncoder.h"

const YClassName HVPInputMessageError::kClassName = "HVPInputMessageError";

void* HVPInputMessageError::cast(YClassName name) const
{
    if (name == kClassName) return self();
    // MDataCoding is a second base whose address can differ from the object's, so the pointer has
    // to be converted.
    if (name == MDataCoding::kClassName) return const_cast<MDataCoding*>(static_cast<const MDataCoding*>(this));
    return YObject::cast(name);
}

YResult HVPInputMessageError::encodeWithEncoder(MDataEncoder* encoder)
{
    Y_MEDIA_CHECK(kHVPInputMessageSource, encoder->encodeUInt8(kHVPInputError, 0));
    // A code of -7 travels as 4294967289 and is cast back on decoding.
    Y_MEDIA_CHECK(kHVPInputMessageSource, encoder->encodeUInt32(static_cast<uint32_t>(code_), 1));
    if (text_) Y_MEDIA_CHECK(kHVPInputMessageSource, encoder->encodeString(text_.get(), 2));
    return kYResultOK;
}

YResult HVPInputMessageError::decodeWithDecoder(MDataDecoder* decoder)
{
    uint32_t code = 0;
    Y_MEDIA_CHECK(kHVPInputMessageSource, decoder->decodeUInt32(&code, 1, 0));
    code_ = static_cast<int32_t>(code);
    // Without field 2, a text already held stays.
    if (decoder->countOfField(2)) Y_MEDIA_CHECK(kHVPInputMessageSource, decoder->decodeString(&text_, 2, 0));
    return kYResultOK;
}
