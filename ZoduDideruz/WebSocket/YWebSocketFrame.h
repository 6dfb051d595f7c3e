#pragma once
// The frame layout of RFC 6455 shared by both WebSocket streams: the header (FIN, opcode, MASK,
// a 7-bit length code with a 16- or 64-bit extension, the masking key) and the XOR mask that a
// client puts over every payload byte, applied a word at a time.

#include "RizuDuvadudova/YResult.h"

#include <cstdint>

class YWebSocketFrame {
public:
    static constexpr int32_t kOpcodeContinuation = 0;
    static constexpr int32_t kOpcodeText = 1;
    static constexpr int32_t kOpcodeBinary = 2;
    static constexpr int32_t kOpcodeClose = 8;
    static constexpr int32_t kOpcodePing = 9;
    static constexpr int32_t kOpcodePong = 10;
    // The longest header: 2 bytes, a 64-bit length and the key.
    static constexpr uint32_t kMaximumHeaderLength = 14;
    // Control frames carry at most this much (and are never fragmented).
    static constexpr uint64_t kMaximumControlPayload = 125;

    struct Header {
        bool fin = false;
        int32_t opcode = 0;
        bool masked = false;
        uint64_t payloadLength = 0;
        uint8_t key[4] = {0, 0, 0, 0};
    };

    static bool isControl(int32_t opcode) { return opcode >= 8; }
    // The header's full length, known from its first two bytes.
    static uint32_t headerLength(const uint8_t* firstTwo);
    // Parses a complete header of `count` bytes: 0, or -1 when the bytes are not a whole header
    // or the 64-bit length has its top bit set (RFC 6455 allows 63 bits).
    static YResult parseHeader(const uint8_t* bytes, uint32_t count, Header* header);
    // Writes the header into `out` (room for kMaximumHeaderLength); the count written.
    static uint32_t writeHeader(const Header& header, uint8_t* out);
    // XORs byte i with key[(position + i) mod 4].
    static void mask(uint8_t* bytes, uint64_t length, const uint8_t key[4], uint32_t position);
    // Copies `length` bytes and masks the copy in the same pass (the ranges the same or apart).
    static void copyMasked(uint8_t* to, const uint8_t* from, uint64_t length, const uint8_t key[4],
                           uint32_t position = 0);
};
