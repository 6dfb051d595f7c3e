/*
 * Turns the core control messages of a session into bytes and back. A decode moves the reader's
 * cursor through the fields in wire order and the matching encode appends them in that same order,
 * so the two must change together. Integers of fixed width go through the little-endian templates;
 * lists and byte blocks go through the counted helpers, which test a count against a limit and the
 * bytes left before they allocate. The first failing field ends the call with its error, while
 * fields decoded before it keep their new values, so a record is meaningful only after a
 * successful decode.
 */
#include "Engine/HVP/Protocol/HVP.h"

#include "Engine/HVP/Protocol/HVPFixedWidth.h"
#include "Engine/HVP/Protocol/HVPString.h"
#include "ZoduDideruz/Media/YMediaCodingFailure.h"

#include "RizuDuvadudova/Common/YReadByteBuffer.h"
#include "RizuDuvadudova/Common/YWriteByteBuffer.h"
#include "RizuDuvadudova/YData.h"
#include "RizuDuvadudova/YDictionary.h"
#include "RizuDuvadudova/YPropertyList.h"
#include "RizuDuvadudova/YPropertyListWriter.h"
#include "RizuDuvadudova/YString.h"

namespace {

constexpr const char* kHVPSource = "Engine/HVP/Protocol/HVP";

// Several records use this as the unbraced body of an if, so it has to stay a single statement.
#define HVP_RECORD_CHECK(expression) Y_MEDIA_CHECK(kHVPSource, (expression))

// For failures a record finds by itself, with no failing call to wrap. The caller passes its own
// __LINE__, so the report points at the check and not at this helper.
YResult HVPFail(int32_t line, YResult result)
{
    return YMediaCodingFailure(kHVPSource, line, result);
}

// A varint count from 0 to `limit` (-4 past it or below 0) of items of at least one byte each,
// so that a count the body cannot hold fails with -10 before anything is allocated.
YResult HVPReadCount(YReadByteBuffer* reader, int64_t limit, uint64_t* count)
{
    // Kept so that a refused count puts the cursor back in front of its varint.
    const uint64_t start = reader->position;
    int64_t value = 0;
    const YResult result = reader->readVarInt(&value);
    if (result < 0) return result;
    if (value < 0 || value > limit) {
        reader->position = start;
        return kYResultOverflow;
    }
    // One byte per item is a lower bound. With 3 bytes left, a count of 5 fails here; a count of 3
    // passes, yet may still run short later if its items take more than a byte each.
    if (static_cast<uint64_t>(value) > reader->remaining()) {
        reader->position = start;
        return kYResultInsufficientData;
    }
    *count = static_cast<uint64_t>(value);
    return kYResultOK;
}

// Replaces the old contents of the vector; a count of 0 empties it. The check comes before any
// pointer arithmetic, and on failure both the cursor and the vector stay as they were.
YResult HVPReadBytes(YReadByteBuffer* reader, uint64_t count, std::vector<uint8_t>* bytes)
{
    if (reader->remaining() < count) return kYResultInsufficientData;
    bytes->assign(reader->bytes + reader->position, reader->bytes + reader->position + count);
    reader->position += count;
    return kYResultOK;
}

YResult HVPReadCountedBytes(YReadByteBuffer* reader, int64_t limit, std::vector<uint8_t>* bytes)
{
    uint64_t count = 0;
    const YResult result = HVPReadCount(reader, limit, &count);
    if (result < 0) return result;
    // Cannot run short: HVPReadCount has already found this many bytes behind the varint.
    return HVPReadBytes(reader, count, bytes);
}

YResult HVPWriteCountedBytes(YWriteByteBuffer* writer, const std::vector<uint8_t>& bytes, int64_t limit)
{
    // Tested before the count goes out, so a refused list leaves nothing in the writer.
    if (static_cast<int64_t>(bytes.size()) > limit) return kYResultOverflow;
    const YResult result = writer->writeVarInt(static_cast<int64_t>(bytes.size()));
    // An empty list is complete with its zero count; returning here also avoids handing on data()
    // of an empty vector, which may be null.
    if (result < 0 || bytes.empty()) return result;
    return writer->writeBytes(bytes.data(), bytes.size());
}

YResult HVPReadVarIntList(YReadByteBuffer* reader, std::vector<int64_t>* values)
{
    uint64_t count = 0;
    YResult result = HVPReadCount(reader, kHVPCoreListLimit, &count);
    if (result < 0) return result;
    // Filled aside and moved over at the end, so a varint that fails midway leaves the caller's
    // list untouched, though the cursor has moved. The count was tested against the bytes left,
    // which keeps this allocation in proportion to the body.
    std::vector<int64_t> read(count);
    for (int64_t& value : read)
        if ((result = reader->readVarInt(&value)) < 0) return result;
    *values = std::move(read);
    return kYResultOK;
}

YResult HVPWriteVarIntList(YWriteByteBuffer* writer, const std::vector<int64_t>& values)
{
    YResult result = writer->writeVarInt(static_cast<int64_t>(values.size()));
    // The loop condition carries the error: the first failed write, that of the count included,
    // stops the loop and is returned.
    for (size_t i = 0; result >= 0 && i < values.size(); ++i) result = writer->writeVarInt(values[i]);
    return result;
}

} // namespace

YResult HVPCoreVersionRecord::decode(YReadByteBuffer* reader)
{
    // The text has no length prefix, so the rest of the body is taken as the version and the
    // cursor then jumps to the end. Nothing can follow this field in a hello.
    HVP_RECORD_CHECK(HVPParseVersionText(reader->bytes + reader->position, reader->remaining(), &version));
    reader->position = reader->length;
    return kYResultOK;
}

YResult HVPCoreVersionRecord::encode(YWriteByteBuffer* writer) const
{
    // The text has a fixed size and goes out without a terminator or a count.
    uint8_t text[kHVPVersionTextLength];
    HVPFormatVersionText(version, text);
    HVP_RECORD_CHECK(writer->writeBytes(text, sizeof text));
    return kYResultOK;
}

YResult HVPC_RelayRequest::decode(YReadByteBuffer* reader)
{
    // The declared type of the member sets how many bytes are read, so changing a member's type
    // changes the wire format. Here the body is 1 + 1 + 2 = 4 bytes: encrypted 1, inPlace 0 and
    // port 5000 (0x1388) arrive as 01 00 88 13.
    HVP_RECORD_CHECK(HVPReadLittleEndian(reader, &encrypted));
    HVP_RECORD_CHECK(HVPReadLittleEndian(reader, &inPlace));
    HVP_RECORD_CHECK(HVPReadLittleEndian(reader, &port));
    return kYResultOK;
}

YResult HVPC_RelayRequest::encode(YWriteByteBuffer* writer) const
{
    HVP_RECORD_CHECK(HVPWriteLittleEndian(writer, encrypted));
    HVP_RECORD_CHECK(HVPWriteLittleEndian(writer, inPlace));
    HVP_RECORD_CHECK(HVPWriteLittleEndian(writer, port));
    return kYResultOK;
}

YResult HVPC_RelayReply::decode(YReadByteBuffer* reader)
{
    uint8_t flag = 0;
    HVP_RECORD_CHECK(HVPReadLittleEndian(reader, &result));
    HVP_RECORD_CHECK(HVPReadLittleEndian(reader, &flag));
    // A flag of 2 decodes as false and would be encoded again as 0, so the raw byte does not
    // survive a round trip.
    encrypted = flag == 1;
    return kYResultOK;
}

YResult HVPC_RelayReply::encode(YWriteByteBuffer* writer) const
{
    HVP_RECORD_CHECK(HVPWriteLittleEndian(writer, result));
    // The cast matters: the template takes its width from the argument, and a plain int would go
    // out as four bytes instead of one.
    HVP_RECORD_CHECK(HVPWriteLittleEndian(writer, uint8_t(encrypted ? 1 : 0)));
    return kYResultOK;
}

YResult HVPCoreByteRecord::decode(YReadByteBuffer* reader)
{
    HVP_RECORD_CHECK(HVPReadLittleEndian(reader, &value));
    return kYResultOK;
}

YResult HVPCoreByteRecord::encode(YWriteByteBuffer* writer) const
{
    HVP_RECORD_CHECK(HVPWriteLittleEndian(writer, value));
    return kYResultOK;
}

YResult HVPCoreResultFlagRecord::decode(YReadByteBuffer* reader)
{
    HVP_RECORD_CHECK(HVPReadLittleEndian(reader, &result));
    // Kept as the raw byte, unlike the relay reply's flag, so whoever reads the record decides
    // which values count as set.
    HVP_RECORD_CHECK(HVPReadLittleEndian(reader, &flag));
    return kYResultOK;
}

YResult HVPCoreResultFlagRecord::encode(YWriteByteBuffer* writer) const
{
    HVP_RECORD_CHECK(HVPWriteLittleEndian(writer, result));
    HVP_RECORD_CHECK(HVPWriteLittleEndian(writer, flag));
    return kYResultOK;
}

YResult HVPC_VirtualDispatcherReply::decode(YReadByteBuffer* reader)
{
    HVP_RECORD_CHECK(HVPReadLittleEndian(reader, &result));
    return kYResultOK;
}

YResult HVPC_VirtualDispatcherReply::encode(YWriteByteBuffer* writer) const
{
    HVP_RECORD_CHECK(HVPWriteLittleEndian(writer, result));
    return kYResultOK;
}

YResult HVPCoreBytesRecord::decode(YReadByteBuffer* reader)
{
    HVP_RECORD_CHECK(HVPReadCountedBytes(reader, kHVPCoreListLimit, &bytes));
    return kYResultOK;
}

YResult HVPCoreBytesRecord::encode(YWriteByteBuffer* writer) const
{
    HVP_RECORD_CHECK(HVPWriteCountedBytes(writer, bytes, kHVPCoreListLimit));
    return kYResultOK;
}

// Same layout as the base record, overridden for the tighter limit: a count of 65,536 is refused
// here, while the base would accept it if the bytes were there.
YResult HVPC_AuthResponse::decode(YReadByteBuffer* reader)
{
    HVP_RECORD_CHECK(HVPReadCountedBytes(reader, kLimit, &bytes));
    return kYResultOK;
}

YResult HVPC_AuthResponse::encode(YWriteByteBuffer* writer) const
{
    HVP_RECORD_CHECK(HVPWriteCountedBytes(writer, bytes, kLimit));
    return kYResultOK;
}

YResult HVPC_AuthChallenge::decode(YReadByteBuffer* reader)
{
    // One length serves both numbers, so the body takes 4 + 2 * length bytes: 516 for numbers of
    // 256 bytes. The second read does its own bounds check, since the length was not compared with
    // the bytes left beforehand.
    uint16_t length = 0;
    HVP_RECORD_CHECK(HVPReadLittleEndian(reader, &generator));
    HVP_RECORD_CHECK(HVPReadLittleEndian(reader, &length));
    HVP_RECORD_CHECK(HVPReadBytes(reader, length, &prime));
    HVP_RECORD_CHECK(HVPReadBytes(reader, length, &serverPublicValue));
    return kYResultOK;
}

YResult HVPC_AuthChallenge::encode(YWriteByteBuffer* writer) const
{
    // Both checks run before the first write. With a single length on the wire, numbers of unequal
    // size could not be split again by the decoder, and a size above 65,535 would be cut by the
    // cast to u16.
    if (prime.size() != serverPublicValue.size()) return HVPFail(__LINE__, kYResultInvalidArguments);
    if (prime.size() > UINT16_MAX) return HVPFail(__LINE__, kYResultOverflow);
    HVP_RECORD_CHECK(HVPWriteLittleEndian(writer, generator));
    HVP_RECORD_CHECK(HVPWriteLittleEndian(writer, uint16_t(prime.size())));
    HVP_RECORD_CHECK(writer->writeBytes(prime.data(), prime.size()));
    HVP_RECORD_CHECK(writer->writeBytes(serverPublicValue.data(), serverPublicValue.size()));
    return kYResultOK;
}

YResult HVPC_AuthResult::decode(YReadByteBuffer* reader)
{
    uint8_t flag = 0;
    HVP_RECORD_CHECK(HVPReadLittleEndian(reader, &result));
    HVP_RECORD_CHECK(HVPReadLittleEndian(reader, &flag));
    hasToken = flag != 0;
    // Cleared, like the message below, so that a reused record does not show the token of an
    // earlier reply.
    token.clear();
    // The token has no length on the wire; the flag alone promises exactly 64 bytes.
    if (hasToken) HVP_RECORD_CHECK(HVPReadBytes(reader, kTokenLength, &token));
    hasMessage = false;
    message = nullptr;
    // The message is optional: the body may end before its flag.
    if (reader->remaining() == 0) return kYResultOK;
    HVP_RECORD_CHECK(HVPReadLittleEndian(reader, &flag));
    hasMessage = flag != 0;
    if (hasMessage) HVP_RECORD_CHECK(HVPReadString(reader, &message));
    return kYResultOK;
}

YResult HVPC_AuthResult::encode(YWriteByteBuffer* writer) const
{
    // The decoder takes 64 bytes whatever was sent, so a token of another size would shift the
    // fields behind it.
    if (hasToken && token.size() != kTokenLength) return HVPFail(__LINE__, kYResultInvalidArguments);
    HVP_RECORD_CHECK(HVPWriteLittleEndian(writer, result));
    HVP_RECORD_CHECK(HVPWriteLittleEndian(writer, uint8_t(hasToken ? 1 : 0)));
    if (hasToken) HVP_RECORD_CHECK(writer->writeBytes(token.data(), token.size()));
    // Written even when there is no message, so the shortest body from here is 6 bytes (4 + 1 +
    // 1), while the decoder also accepts 5.
    HVP_RECORD_CHECK(HVPWriteLittleEndian(writer, uint8_t(hasMessage ? 1 : 0)));
    if (hasMessage) HVP_RECORD_CHECK(HVPWriteString(writer, message.get()));
    return kYResultOK;
}

YResult HVPC_ClientInfo::decode(YReadByteBuffer* reader)
{
    HVP_RECORD_CHECK(HVPReadString(reader, &systemName));
    HVP_RECORD_CHECK(HVPReadString(reader, &systemVersion));
    // The body may end after systemVersion or after features; a field with no bytes left is
    // skipped and keeps the value the record had. The fields are told apart by position alone, so
    // a configURL has to be preceded by a feature list, if only an empty one.
    if (reader->remaining() > 0) HVP_RECORD_CHECK(HVPReadVarIntList(reader, &features));
    if (reader->remaining() > 0) HVP_RECORD_CHECK(HVPReadString(reader, &configURL));
    return kYResultOK;
}

YResult HVPC_ClientInfo::encode(YWriteByteBuffer* writer) const
{
    HVP_RECORD_CHECK(HVPWriteString(writer, systemName.get()));
    HVP_RECORD_CHECK(HVPWriteString(writer, systemVersion.get()));
    HVP_RECORD_CHECK(HVPWriteVarIntList(writer, features));
    HVP_RECORD_CHECK(HVPWriteString(writer, configURL.get()));
    return kYResultOK;
}

YResult HVPC_ServerInfo::decode(YReadByteBuffer* reader)
{
    HVP_RECORD_CHECK(HVPReadString(reader, &systemName));
    HVP_RECORD_CHECK(HVPReadString(reader, &systemVersion));
    // Both lists may be missing from the end of the body, but messageTypes cannot come without
    // features before it.
    if (reader->remaining() > 0) HVP_RECORD_CHECK(HVPReadVarIntList(reader, &features));
    if (reader->remaining() > 0) HVP_RECORD_CHECK(HVPReadVarIntList(reader, &messageTypes));
    return kYResultOK;
}

YResult HVPC_ServerInfo::encode(YWriteByteBuffer* writer) const
{
    HVP_RECORD_CHECK(HVPWriteString(writer, systemName.get()));
    HVP_RECORD_CHECK(HVPWriteString(writer, systemVersion.get()));
    HVP_RECORD_CHECK(HVPWriteVarIntList(writer, features));
    HVP_RECORD_CHECK(HVPWriteVarIntList(writer, messageTypes));
    return kYResultOK;
}

YResult HVPC_SessionList::decode(YReadByteBuffer* reader)
{
    uint64_t count = 0;
    HVP_RECORD_CHECK(HVPReadCount(reader, kHVPCoreListLimit, &count));
    // A list that holds no dictionary is no session list, not a failure.
    sessionList = YCast<YDictionary>(
        YPropertyList::objectWithBinaryBytes(reader->bytes + reader->position, count).get());
    // Moves past the block whatever the parse gave, so a list whose root is an array, say, ends
    // with a null sessionList and a result of 0.
    reader->position += count;
    return kYResultOK;
}

YResult HVPC_SessionList::encode(YWriteByteBuffer* writer) const
{
    YSmartPtr<YData> list = YPropertyListWriter::binaryDataWithObject(sessionList.get());
    // Without data there is nothing to frame, and the call fails before the writer is touched.
    if (!list) return HVPFail(__LINE__, kYResultInvalidArguments);
    // This call has to supply the varint count as well as the bytes, because decode reads the
    // count first.
    HVP_RECORD_CHECK(writer->writeDataBlock(list.get()));
    return kYResultOK;
}

YResult HVPC_SessionSelect::decode(YReadByteBuffer* reader)
{
    HVP_RECORD_CHECK(HVPReadString(reader, &sessionID));
    return kYResultOK;
}

YResult HVPC_SessionSelect::encode(YWriteByteBuffer* writer) const
{
    HVP_RECORD_CHECK(HVPWriteString(writer, sessionID.get()));
    return kYResultOK;
}

YResult HVPCoreVarIntRecord::decode(YReadByteBuffer* reader)
{
    HVP_RECORD_CHECK(reader->readVarInt(&value));
    return kYResultOK;
}

YResult HVPCoreVarIntRecord::encode(YWriteByteBuffer* writer) const
{
    HVP_RECORD_CHECK(writer->writeVarInt(value));
    return kYResultOK;
}

YResult HVPC_ChannelOpen::decode(YReadByteBuffer* reader)
{
    HVP_RECORD_CHECK(reader->readVarInt(&channel));
    HVP_RECORD_CHECK(HVPReadCountedBytes(reader, kHVPCoreListLimit, &parameters));
    return kYResultOK;
}

// Channel 3 without parameters becomes 06 00: zigzag turns 3 into 6, and the empty list is its
// zero count.
YResult HVPC_ChannelOpen::encode(YWriteByteBuffer* writer) const
{
    HVP_RECORD_CHECK(writer->writeVarInt(channel));
    HVP_RECORD_CHECK(HVPWriteCountedBytes(writer, parameters, kHVPCoreListLimit));
    return kYResultOK;
}

YResult HVPC_OpenConfirm::decode(YReadByteBuffer* reader)
{
    HVP_RECORD_CHECK(reader->readVarInt(&channel));
    HVP_RECORD_CHECK(reader->readVarInt(&result));
    return kYResultOK;
}

// Zigzag keeps small negative results short: channel 3 refused with -1 becomes 06 01.
YResult HVPC_OpenConfirm::encode(YWriteByteBuffer* writer) const
{
    HVP_RECORD_CHECK(writer->writeVarInt(channel));
    HVP_RECORD_CHECK(writer->writeVarInt(result));
    return kYResultOK;
}

YResult HVPC_RoundTripInfo::decode(YReadByteBuffer* reader)
{
    // Mixed coding: value takes four bytes whatever it holds, while roundTrip takes one to ten.
    HVP_RECORD_CHECK(HVPReadLittleEndian(reader, &value));
    HVP_RECORD_CHECK(reader->readVarInt(&roundTrip));
    return kYResultOK;
}

YResult HVPC_RoundTripInfo::encode(YWriteByteBuffer* writer) const
{
    HVP_RECORD_CHECK(HVPWriteLittleEndian(writer, value));
    HVP_RECORD_CHECK(writer->writeVarInt(roundTrip));
    return kYResultOK;
}

YResult HVPC_ServerError::decode(YReadByteBuffer* reader)
{
    HVP_RECORD_CHECK(reader->readVarInt(&code));
    HVP_RECORD_CHECK(HVPReadString(reader, &text));
    return kYResultOK;
}

YResult HVPC_ServerError::encode(YWriteByteBuffer* writer) const
{
    HVP_RECORD_CHECK(writer->writeVarInt(code));
    HVP_RECORD_CHECK(HVPWriteString(writer, text.get()));
    return kYResultOK;
}
