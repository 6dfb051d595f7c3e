/*
 * Wraps a core record into one control frame and cuts frames back out of a byte stream, in the
 * legacy and the varint framing. Writing encodes the body into its own buffer first, because its
 * length has to go out ahead of it. Cutting copies nothing: the frame's body points into the
 * caller's bytes and lives as long as they do.
 */
#include "Engine/HVP/Protocol/HVPFrame.h"

#include "Engine/HVP/Protocol/HVP.h"
#include "Engine/HVP/Protocol/HVPFixedWidth.h"

#include "RizuDuvadudova/Common/YByteBuffer.h"
#include "RizuDuvadudova/Common/YReadByteBuffer.h"
#include "RizuDuvadudova/Common/YWriteByteBuffer.h"

YResult HVPFrameWrite(YWriteByteBuffer* out, bool varintFraming, uint32_t type, const HVPCoreRecord* record)
{
    YWriteByteBuffer body;
    if (varintFraming) {
        // The type counts towards the length in this framing. Type 10 with no body is 02 14
        // (length 1, then the type, both zigzag), against 0A 00 00 00 in the legacy one.
        YResult result = body.writeVarInt(type);
        if (result < 0) return result;
    }
    if (record) {
        const YResult result = record->encode(&body);
        if (result < 0) return result;
    }
    if (varintFraming) {
        if (body.length() > static_cast<uint64_t>(kHVPFrameLimit)) return kYResultOverflow;
        const YResult result = out->writeVarInt(static_cast<int64_t>(body.length()));
        if (result < 0) return result;
    } else {
        // Never a cut length: the peer would read the rest as the next message.
        if (body.length() > kHVPLegacyBodyLimit || type > UINT16_MAX) return kYResultOverflow;
        uint8_t header[4];
        HVPStoreLittleEndian(uint16_t(type), header);
        HVPStoreLittleEndian(uint16_t(body.length()), header + 2);
        const YResult result = out->writeBytes(header, sizeof header);
        if (result < 0) return result;
    }
    return out->writeBytes(body.bytes(), body.length());
}

YResult HVPFrameReadLength(const uint8_t* bytes, uint64_t length, int64_t* frameLength, uint64_t* lengthBytes)
{
    const uint64_t window = length < kHVPFrameLengthVarIntLimit ? length : kHVPFrameLengthVarIntLimit;
    // Fewer than 10 bytes without an end may still be completed by more input; a full window
    // without one cannot.
    if (YVarIntLength(bytes, window) < 0) return window == kHVPFrameLengthVarIntLimit ? kYResultFail : kYResultIncomplete;
    YReadByteBuffer reader(bytes, window);
    int64_t value = 0;
    const YResult result = reader.readVarInt(&value);
    if (result < 0) return result;
    if (value < 0 || value > kHVPFrameLimit) return kYResultOverflow;
    *frameLength = value;
    *lengthBytes = reader.position;
    return kYResultOK;
}

YResult HVPFrameCut(const uint8_t* bytes, uint64_t length, bool varintFraming, HVPFrame* frame)
{
    if (!varintFraming) {
        YReadByteBuffer reader(bytes, length);
        uint16_t type = 0;
        uint16_t bodyLength = 0;
        if (HVPReadLittleEndian(&reader, &type) < 0 || HVPReadLittleEndian(&reader, &bodyLength) < 0)
            return kYResultIncomplete;
        if (reader.remaining() < bodyLength) return kYResultIncomplete;
        *frame = HVPFrame{type, bytes + 4, bodyLength, 4u + bodyLength};
        return kYResultOK;
    }
    int64_t frameLength = 0;
    uint64_t lengthBytes = 0;
    const YResult result = HVPFrameReadLength(bytes, length, &frameLength, &lengthBytes);
    if (result < 0) return result;
    // Cannot wrap below zero, as the length varint was read from within these bytes.
    if (length - lengthBytes < static_cast<uint64_t>(frameLength)) return kYResultIncomplete;
    YReadByteBuffer inner(bytes + lengthBytes, static_cast<uint64_t>(frameLength));
    uint32_t type = 0;
    // The whole frame is present by now, so waiting for more bytes would not help; hence not the
    // incomplete result.
    if (inner.readVarUInt32(&type) < 0) return kYResultInsufficientData;
    *frame = HVPFrame{type, inner.bytes + inner.position, inner.remaining(), lengthBytes + uint64_t(frameLength)};
    return kYResultOK;
}
