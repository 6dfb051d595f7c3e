#pragma once
// The little-endian fixed-width integers of HVP records (u8, u16, u32, i32), read from a cursor
// with a bounds check and appended to a writer.

#include "RizuDuvadudova/Common/YReadByteBuffer.h"
#include "RizuDuvadudova/Common/YWriteByteBuffer.h"

#include <cstdint>
#include <type_traits>

// Reads sizeof(T) bytes; -10 with the position kept when fewer remain.
template <class T> YResult HVPReadLittleEndian(YReadByteBuffer* reader, T* value)
{
    static_assert(std::is_integral_v<T>);
    if (reader->remaining() < sizeof(T)) return kYResultInsufficientData;
    uint64_t bits = 0;
    for (uint32_t i = 0; i < sizeof(T); ++i)
        bits |= static_cast<uint64_t>(reader->bytes[reader->position + i]) << (8 * i);
    reader->position += sizeof(T);
    *value = static_cast<T>(bits);
    return kYResultOK;
}

// Stores the value into `out` (sizeof(T) bytes).
template <class T> void HVPStoreLittleEndian(T value, uint8_t* out)
{
    const uint64_t bits = static_cast<uint64_t>(static_cast<std::make_unsigned_t<T>>(value));
    for (uint32_t i = 0; i < sizeof(T); ++i) out[i] = static_cast<uint8_t>(bits >> (8 * i));
}

template <class T> YResult HVPWriteLittleEndian(YWriteByteBuffer* writer, T value)
{
    uint8_t bytes[sizeof(T)];
    HVPStoreLittleEndian(value, bytes);
    return writer->writeBytes(bytes, sizeof bytes);
}
