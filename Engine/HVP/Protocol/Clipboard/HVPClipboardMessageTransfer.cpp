/*
 * Encodes and decodes a clipboard message as a transaction number and a nested record of the
 * clipboard's items. On the way out, encodeFields has encodeClipboard fill a nested encoder and
 * then adds it to the message; on the way in, decodeFields opens the nested record and
 * decodeClipboard rebuilds a clipboard from it. Type names and bytes are two repeated fields
 * matched only by position, so both directions must keep them in step.
 */
#include "Engine/HVP/Protocol/Clipboard/HVPClipboardMessageTransfer.h"

#include "ZoduDideruz/BinaryCoder/MDataDecoder.h"
#include "ZoduDideruz/BinaryCoder/MDataEncoder.h"
#include "ZoduDideruz/Media/YMediaCodingFailure.h"

#include "RizuDuvadudova/YMutableDictionary.h"
#include "RizuDuvadudova/YStringShortcuts.h"

namespace {
// Failures inside the nested record are reported under this name, those of the outer message under
// kHVPClipboardMessageSource.
constexpr const char* kHVPClipboardRecordSource = "Engine/HVP/Protocol/Clipboard/HVPClipboard";
}

const YClassName HVPClipboardMessageTransfer::kClassName = "HVPClipboardMessageTransfer";

HVPClipboardMessageTransfer::HVPClipboardMessageTransfer(uint8_t type, uint32_t transactionID, HVClipboard* clipboard)
    : HVPClipboardMessage(type), transactionID_(transactionID), clipboard_(clipboard)
{
}

void* HVPClipboardMessageTransfer::cast(YClassName name) const
{
    return name == kClassName ? self() : HVPClipboardMessage::cast(name);
}

YResult HVPClipboardMessageTransfer::encodeFields(MDataEncoder* encoder)
{
    Y_MEDIA_CHECK(kHVPClipboardMessageSource, encoder->encodeUInt32(transactionID_, 1));
    YSmartPtr<MDataEncoder> record = encoder->nestedEncoder();
    if (!record) return YMediaCodingFailure(kHVPClipboardMessageSource, __LINE__, kYResultFail);
    Y_MEDIA_CHECK(kHVPClipboardMessageSource, encodeClipboard(record.get()));
    Y_MEDIA_CHECK(kHVPClipboardMessageSource, encoder->encodeNested(record.get(), 2));
    return kYResultOK;
}

YResult HVPClipboardMessageTransfer::encodeClipboard(MDataEncoder* record) const
{
    if (!clipboard_) return kYResultOK;
    YSmartPtr<YMutableArray> types = clipboard_->types();
    for (uint64_t index = 0; index < types->count(); ++index) {
        YSmartPtr<YString> type = types->stringAtIndex(index);
        Y_MEDIA_CHECK(kHVPClipboardRecordSource, record->encodeString(type.get(), 0));
        YSmartPtr<YData> data = type ? clipboard_->dataForType(type.get()) : nullptr;
        // A type without data still gets an empty occurrence. With types A and B where only B has
        // bytes, leaving out A's would put B's bytes at index 0, and decoding would give them to
        // A.
        Y_MEDIA_CHECK(kHVPClipboardRecordSource, record->encodeBytes(data ? data->bytes() : nullptr, data ? data->length() : 0, 1));
    }
    return kYResultOK;
}

YResult HVPClipboardMessageTransfer::decodeFields(MDataDecoder* decoder)
{
    Y_MEDIA_CHECK(kHVPClipboardMessageSource, decoder->decodeUInt32(&transactionID_, 1, 0));
    YSmartPtr<MDataDecoder> record;
    Y_MEDIA_CHECK(kHVPClipboardMessageSource, decoder->decodeNested(&record, 2, 0));
    Y_MEDIA_CHECK(kHVPClipboardMessageSource, decodeClipboard(record.get()));
    return kYResultOK;
}

YResult HVPClipboardMessageTransfer::decodeClipboard(MDataDecoder* record)
{
    YSmartPtr<YMutableDictionary> items = YMutableDictionary::dictionary();
    YSmartPtr<YString> dataKey = YStr("data");
    // Field 0 alone sets the number of items; surplus occurrences of field 1 are not read.
    const uint64_t count = record->countOfField(0);
    for (uint64_t index = 0; index < count; ++index) {
        YSmartPtr<YString> type;
        YSmartPtr<YData> data;
        Y_MEDIA_CHECK(kHVPClipboardRecordSource, record->decodeString(&type, 0, index));
        Y_MEDIA_CHECK(kHVPClipboardRecordSource, record->decodeData(&data, 1, index));
        YSmartPtr<YMutableDictionary> item = YMutableDictionary::dictionary();
        if (data && data->length()) item->setObjectForKey(data.get(), dataKey.get());
        items->setObjectForKey(item.get(), type.get());
    }
    YSmartPtr<HVClipboard> clipboard = YMake<HVClipboard>();
    clipboard->setItems(items.get());
    // Replaced only after the whole record has been read, so a failure in it keeps the earlier
    // clipboard, although transactionID_ is already the new one.
    clipboard_ = clipboard;
    return kYResultOK;
}
