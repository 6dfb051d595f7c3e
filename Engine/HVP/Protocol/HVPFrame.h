#pragma once
// The two framings of an HVP control message on a byte stream. Legacy: u16 type, u16 body
// length, body (little-endian; a body holds at most 65,535 bytes). Varint ("1.3 mode"): varint
// length L, then L bytes holding the varint type and the body. Writers build a whole frame in one
// buffer, so it can go out in one write.

#include "RizuDuvadudova/YResult.h"

#include <cstdint>

struct HVPCoreRecord;
class YWriteByteBuffer;

// The largest control message either framing accepts (the varint length L); longer or negative
// lengths are refused with -4 before anything is allocated.
inline constexpr int64_t kHVPFrameLimit = 16 * 1024 * 1024;
inline constexpr uint64_t kHVPLegacyBodyLimit = 65535;
// A length varint longer than this is a broken stream ("bad varint").
inline constexpr uint64_t kHVPFrameLengthVarIntLimit = 10;

struct HVPFrame {
    uint32_t type = 0;
    const uint8_t* body = nullptr; // into the bytes given
    uint64_t bodyLength = 0;
    uint64_t frameLength = 0;      // bytes the whole frame took
};

// Appends one framed message (the record may be null for an empty body). -4 for a legacy body
// over 65,535 bytes or a frame over the limit (nothing is appended then), else the record's or the
// writer's failure.
YResult HVPFrameWrite(YWriteByteBuffer* out, bool varintFraming, uint32_t type, const HVPCoreRecord* record);

// Cuts the first frame from the bytes. 0 with the frame; -6 when more bytes are needed; -1 when
// the length varint is unfinished after 10 bytes; -4 for a length over the limit or negative (or a
// varint past 64 bits); -10 when the type runs past the frame or is no 32-bit value.
YResult HVPFrameCut(const uint8_t* bytes, uint64_t length, bool varintFraming, HVPFrame* frame);

// Varint framing only: the frame length from the first bytes of a frame, as a reader that takes
// one byte at a time uses it. 0 with the length and the count of length bytes; -6 for more
// bytes; -1, -4 as HVPFrameCut.
YResult HVPFrameReadLength(const uint8_t* bytes, uint64_t length, int64_t* frameLength, uint64_t* lengthBytes);
