#include "Engine/HVP/Protocol/Clipboard/HVPClipboardMessageCaps.h"

#include "ZoduDideruz/BinaryCoder/MDataDecoder.h"
#include "ZoduDideruz/BinaryCoder/MDataEncoder.h"

#include "RizuDuvadudova/YDictionaryEnumerator.h"
#include "RizuDuvadudova/YMutableDictionary.h"
#include "RizuDuvadudova/YString.h"

const YClassName HVPClipboardMessageCaps::kClassName = "HVPClipboardMessageCaps";

HVPClipboardMessageCaps::HVPClipboardMessageCaps(uint8_t type, YDictionary* capabilities)
    : HVPClipboardMessage(type), capabilities_(capabilities ? capabilities : YDictionary::dictionary().get())
{
}

void* HVPClipboardMessageCaps::cast(YClassName name) const
{
    return name == kClassName ? self() : HVPClipboardMessage::cast(name);
}

YResult HVPClipboardMessageCaps::encodeFields(MDataEncoder* encoder)
{
    YSmartPtr<YDictionaryEnumerator> keys = capabilities_->keyEnumerator();
    while (YSmartPtr<YObject> key = keys->nextObject()) {
        Y_MEDIA_CHECK(kHVPClipboardMessageSource, encoder->encodeObject(key.get(), 1));
        Y_MEDIA_CHECK(kHVPClipboardMessageSource, encoder->encodeObject(capabilities_->objectForKey(key.get()).get(), 2));
    }
    return kYResultOK;
}

YResult HVPClipboardMessageCaps::decodeFields(MDataDecoder* decoder)
{
    const uint64_t count = decoder->countOfField(1);
    if (count != decoder->countOfField(2)) return YMediaCodingFailure(kHVPClipboardMessageSource, __LINE__, kYResultFail);
    YSmartPtr<YMutableDictionary> capabilities = YMutableDictionary::dictionary();
    for (uint64_t index = 0; index < count; ++index) {
        YSmartPtr<YString> key;
        YSmartPtr<YObject> value;
        Y_MEDIA_CHECK(kHVPClipboardMessageSource, decoder->decodeString(&key, 1, index));
        Y_MEDIA_CHECK(kHVPClipboardMessageSource, decoder->decodeObject(&value, 2, index));
        capabilities->setObjectForKey(value.get(), key.get());
    }
    capabilities_ = capabilities;
    return kYResultOK;
}
