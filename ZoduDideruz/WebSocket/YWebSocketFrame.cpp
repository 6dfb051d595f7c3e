#include "ZoduDideruz/WebSocket/YWebSocketFrame.h"

#include <cstring>

namespace {

// Eight key bytes starting at the position, as one word in memory order.
uint64_t webSocketFrameKeyWord(const uint8_t key[4], uint32_t position)
{
    uint8_t bytes[8];
    for (uint32_t i = 0; i < 8; ++i)
        bytes[i] = key[(position + i) & 3];
    uint64_t word;
    std::memcpy(&word, bytes, sizeof word);
    return word;
}

} // namespace

uint32_t YWebSocketFrame::headerLength(const uint8_t* firstTwo)
{
    const uint32_t code = firstTwo[1] & 0x7F;
    uint32_t length = 2;
    if (code == 126) length += 2;
    if (code == 127) length += 8;
    if (firstTwo[1] & 0x80) length += 4;
    return length;
}

YResult YWebSocketFrame::parseHeader(const uint8_t* bytes, uint32_t count, Header* header)
{
    if (!bytes || !header || count < 2 || count != headerLength(bytes)) return kYResultFail;
    header->fin = (bytes[0] & 0x80) != 0;
    header->opcode = bytes[0] & 0x0F;
    header->masked = (bytes[1] & 0x80) != 0;
    const uint32_t code = bytes[1] & 0x7F;
    uint32_t at = 2;
    uint64_t length = code;
    if (code == 126) {
        length = (uint64_t(bytes[2]) << 8) | bytes[3];
        at = 4;
    } else if (code == 127) {
        length = 0;
        for (uint32_t i = 0; i < 8; ++i)
            length = (length << 8) | bytes[2 + i];
        at = 10;
        if (length >> 63) return kYResultFail;
    }
    header->payloadLength = length;
    if (header->masked)
        std::memcpy(header->key, bytes + at, 4);
    else
        std::memset(header->key, 0, 4);
    return kYResultOK;
}

uint32_t YWebSocketFrame::writeHeader(const Header& header, uint8_t* out)
{
    const uint64_t length = header.payloadLength;
    out[0] = static_cast<uint8_t>((header.fin ? 0x80 : 0) | (header.opcode & 0x0F));
    const uint8_t maskBit = header.masked ? 0x80 : 0;
    uint32_t at = 2;
    if (length <= 125) {
        out[1] = static_cast<uint8_t>(maskBit | length);
    } else if (length <= 0xFFFF) {
        out[1] = maskBit | 126;
        out[2] = static_cast<uint8_t>(length >> 8);
        out[3] = static_cast<uint8_t>(length);
        at = 4;
    } else {
        out[1] = maskBit | 127;
        for (uint32_t i = 0; i < 8; ++i)
            out[2 + i] = static_cast<uint8_t>(length >> (56 - 8 * i));
        at = 10;
    }
    if (header.masked) {
        std::memcpy(out + at, header.key, 4);
        at += 4;
    }
    return at;
}

void YWebSocketFrame::mask(uint8_t* bytes, uint64_t length, const uint8_t key[4], uint32_t position)
{
    copyMasked(bytes, bytes, length, key, position);
}

void YWebSocketFrame::copyMasked(uint8_t* to, const uint8_t* from, uint64_t length, const uint8_t key[4],
                                 uint32_t position)
{
    const uint64_t word = webSocketFrameKeyWord(key, position);
    uint64_t i = 0;
    // Four words a round, which the compiler turns into vector instructions.
    for (; i + 32 <= length; i += 32) {
        uint64_t values[4];
        std::memcpy(values, from + i, sizeof values);
        for (uint64_t& value : values)
            value ^= word;
        std::memcpy(to + i, values, sizeof values);
    }
    for (; i < length; ++i)
        to[i] = from[i] ^ key[(position + i) & 3];
}
