/*
 * Codes the shortcut's name as string field 1 and reads it back into the smart pointer the message
 * holds. A failed check ends encodeFields or decodeFields with an error; otherwise they return
 * kYResultOK.
 */
#include "Engine/HVP/Protocol/Input/HVPInputMessageShortcut.h"

#include "ZoduDideruz/BinaryCoder/MDataDecoder.h"
#include "ZoduDideruz/BinaryCoder/MDataEncoder.h"

const YClassName HVPInputMessageShortcut::kClassName = "HVPInputMessageShortcut";

void* HVPInputMessageShortcut::cast(YClassName name) const
{
    return name == kClassName ? self() : HVPInputMessage::cast(name);
}

YResult HVPInputMessageShortcut::encodeFields(MDataEncoder* encoder)
{
    Y_MEDIA_CHECK(kHVPInputMessageSource, encoder->encodeString(name_.get(), 1));
    return kYResultOK;
}

YResult HVPInputMessageShortcut::decodeFields(MDataDecoder* decoder)
{
    Y_MEDIA_CHECK(kHVPInputMessageSource, decoder->decodeString(&name_, 1, 0));
    return kYResultOK;
}
