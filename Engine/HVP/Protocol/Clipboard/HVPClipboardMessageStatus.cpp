#include "Engine/HVP/Protocol/Clipboard/HVPClipboardMessageStatus.h"

#include "ZoduDideruz/BinaryCoder/MDataDecoder.h"
#include "ZoduDideruz/BinaryCoder/MDataEncoder.h"

const YClassName HVPClipboardMessageStatus::kClassName = "HVPClipboardMessageStatus";

void* HVPClipboardMessageStatus::cast(YClassName name) const
{
    return name == kClassName ? self() : HVPClipboardMessage::cast(name);
}

YResult HVPClipboardMessageStatus::encodeFields(MDataEncoder* encoder)
{
    Y_MEDIA_CHECK(kHVPClipboardMessageSource, encoder->encodeUInt32(transactionID_, 1));
    Y_MEDIA_CHECK(kHVPClipboardMessageSource, encoder->encodeUInt8(status_, 2));
    return kYResultOK;
}

YResult HVPClipboardMessageStatus::decodeFields(MDataDecoder* decoder)
{
    Y_MEDIA_CHECK(kHVPClipboardMessageSource, decoder->decodeUInt32(&transactionID_, 1, 0));
    Y_MEDIA_CHECK(kHVPClipboardMessageSource, decoder->decodeUInt8(&status_, 2, 0));
    return kYResultOK;
}
