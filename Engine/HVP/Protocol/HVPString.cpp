/*
 * Writes and reads counted UTF-8 strings for the HVP records, taking the count from the encoded
 * bytes and not from the characters. For example, "x" goes out as 02 78.
 */
#include "Engine/HVP/Protocol/HVPString.h"

#include "RizuDuvadudova/Common/YReadByteBuffer.h"
#include "RizuDuvadudova/Common/YWriteByteBuffer.h"
#include "RizuDuvadudova/YData.h"
#include "RizuDuvadudova/YString.h"

YResult HVPWriteString(YWriteByteBuffer* writer, const YString* string)
{
    // Through the data form, so a text holding U+0000 keeps every byte.
    YSmartPtr<YData> utf8 = string ? string->dataUsingEncoding(kYStringEncodingUTF8) : nullptr;
    // A null string and a failed conversion both end up as length 0.
    const uint64_t length = utf8 ? utf8->length() : 0;
    const YResult result = writer->writeVarInt(static_cast<int64_t>(length));
    // For length 0 the count is the whole string, and utf8 may be null here.
    if (result < 0 || length == 0) return result;
    return writer->writeBytes(utf8->bytes(), length);
}

YResult HVPReadString(YReadByteBuffer* reader, YSmartPtr<YString>* string)
{
    const uint8_t* bytes = nullptr;
    uint64_t length = 0;
    const YResult result = reader->readDataBlock(&bytes, &length);
    if (result < 0) return result;
    // Returning before the assignment is what keeps the caller's earlier text.
    if (length == 0) return kYResultOK;
    *string = YString::stringWithBytes(bytes, length, kYStringEncodingUTF8);
    return kYResultOK;
}
