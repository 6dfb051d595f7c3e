/*
 * Packs an array of strings into one length-prefixed block and unpacks it again. A receiver passes
 * the first four bytes to bodyLength, then hands that many following bytes to decodeBody. Both
 * directions apply the same size limit and the same strings-only check, and no state is kept
 * between calls.
 */
#include "Client/Desktop/Sources/Models/UI/HVInstanceMessage.h"

#include "RizuDuvadudova/YArrayIterator.h"
#include "RizuDuvadudova/YMutableData.h"
#include "RizuDuvadudova/YPropertyList.h"
#include "RizuDuvadudova/YPropertyListWriter.h"
#include "RizuDuvadudova/YString.h"

namespace {

// An empty array passes, so a message without arguments is valid.
bool onlyStrings(const YArray* arguments)
{
    for (uint64_t i = 0; i < arguments->count(); ++i)
        if (!YCastPtr<YString>(arguments->objectAtIndex(i))) return false;
    return true;
}

} // namespace

YSmartPtr<YData> HVInstanceMessage::encode(const YArray* arguments)
{
    if (!arguments || !onlyStrings(arguments)) return nullptr;
    YSmartPtr<YData> body = YPropertyListWriter::binaryDataWithObject(arguments);
    if (!body || body->length() > kMaxLength) return nullptr;
    // The limit check above keeps this narrowing lossless.
    const uint32_t length = uint32_t(body->length());
    const uint8_t header[kHeaderLength] = {uint8_t(length >> 24), uint8_t(length >> 16), uint8_t(length >> 8),
                                           uint8_t(length)};
    YSmartPtr<YMutableData> message = YMutableData::dataWithCapacity(kHeaderLength + length);
    message->appendBytes(header, kHeaderLength);
    message->appendBytes(body->bytes(), length);
    return message;
}

int64_t HVInstanceMessage::bodyLength(const uint8_t* header)
{
    const uint32_t length = uint32_t(header[0]) << 24 | uint32_t(header[1]) << 16 | uint32_t(header[2]) << 8 |
                            uint32_t(header[3]);
    // The limit itself is accepted: 00 01 00 00 announces 65536 and passes, 00 01 00 01 gives -1.
    return length > kMaxLength ? -1 : int64_t(length);
}

YSmartPtr<YArray> HVInstanceMessage::decodeBody(const uint8_t* bytes, size_t length)
{
    if (length > kMaxLength) return nullptr;
    YSmartPtr<YArray> arguments = YCast<YArray>(YPropertyList::objectWithBinaryBytes(bytes, length));
    return arguments && onlyStrings(arguments) ? arguments : nullptr;
}
