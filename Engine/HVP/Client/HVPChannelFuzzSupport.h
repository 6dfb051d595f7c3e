#pragma once
// The channel clients' fuzz targets and benchmarks: channel messages handed to a client as the
// transport would (each a varint length and its bytes), and arbitrary input cut into messages.

#include "Engine/HVP/Client/HVPClientModule.h"

#include "RizuDuvadudova/Common/YWriteByteBuffer.h"

#include <cstddef>
#include <cstdint>

namespace hvp_channel_fuzz {

inline void deliver(HVPClientModule* module, const uint8_t* bytes, size_t length)
{
    YWriteByteBuffer framed;
    framed.writeVarInt(int64_t(length));
    if (length) framed.writeBytes(bytes, length);
    module->transportData(1, framed.bytes(), framed.length());
}

// Each message a 16-bit little-endian length (cut to what is left) and that many bytes.
inline void deliverAll(HVPClientModule* module, const uint8_t* data, size_t size)
{
    size_t at = 0;
    while (at + 2 <= size) {
        const size_t claimed = size_t(data[at]) | size_t(data[at + 1]) << 8;
        const size_t length = claimed < size - at - 2 ? claimed : size - at - 2;
        deliver(module, data + at + 2, length);
        at += 2 + length;
    }
}

} // namespace hvp_channel_fuzz
