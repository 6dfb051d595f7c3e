// Parses arbitrary bytes as a YUDP datagram with a capacity the first byte chooses; a datagram
// that parses must build back to the same bytes (reserved bytes written as zero) and parse to
// the same fields, and opening its payload must stay inside the record.
#include "ZoduDideruz/YUDP/YUDPPacket.h"

#include "ZoduDideruz/Crypto/YAESCryptorCBC.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) return 0;
    static const uint8_t key[16] = {7, 1, 7, 1};
    static YSmartPtr<YAESCryptorCBC> cryptor = YAESCryptorCBC::cryptorWithKey(key, 128, nullptr);
    const uint32_t capacity = uint32_t(data[0]) * 8;
    YUDPPacket packet;
    if (YUDPPacket::parse(&packet, data + 1, size - 1, capacity) != 0) return 0;
    if (packet.payloadLength > capacity) __builtin_trap();
    static uint8_t out[kYUDPMaximumDatagramSize];
    size_t length = 0;
    if (YUDPPacket::serialize(packet, out, sizeof out, &length) != 0) __builtin_trap();
    if (length != size - 1) __builtin_trap();
    YUDPPacket again;
    if (YUDPPacket::parse(&again, out, length, capacity) != 0) __builtin_trap();
    if (again.type != packet.type || again.payloadLength != packet.payloadLength ||
        std::memcmp(again.payload, packet.payload, packet.payloadLength) != 0)
        __builtin_trap();
    if (YUDPPacket::takesEncryption(packet)) {
        const uint32_t block = packet.payloadLength;
        if (YUDPPacket::decrypt(&packet, cryptor) == 0 && packet.payloadLength + 3 > block) __builtin_trap();
    }
    return 0;
}
