#pragma once
// The NetBIOS node status query of RFC 1002 (NBSTAT over UDP port 137): the request for the
// names of a computer, and what its reply carries. Every multi-byte field is big-endian. A
// field of a reply is taken only when the datagram extends past it, so a short or lying reply
// gives less, never a read beyond its end.

#include "RizuDuvadudova/YString.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

struct YNetBIOSNodeStatus {
    static constexpr size_t kRequestLength = 50;
    // The header every reply starts with; a shorter datagram carries nothing.
    static constexpr size_t kHeaderLength = 12;
    static constexpr size_t kNameCountOffset = 56;
    static constexpr size_t kEntryLength = 18;
    static constexpr uint8_t kSuffixComputer = 0x00;
    static constexpr uint8_t kSuffixMessenger = 0x03;

    // The request for the name "*" with the transaction id.
    static std::array<uint8_t, kRequestLength> request(uint16_t transactionId);
    // First-level encoding (RFC 1001): each of the 16 bytes, upper-cased, becomes "A" plus its
    // high nibble and "A" plus its low nibble.
    static std::array<char, 32> encodeName(const uint8_t name[16]);

    // Parses a reply; nothing when it is shorter than the header.
    static std::optional<YNetBIOSNodeStatus> parse(const uint8_t* bytes, size_t length);

    std::optional<uint16_t> transactionId;
    // The first unique name with suffix 0x00, up to its first zero byte, blanks trimmed; none
    // when that entry is empty or not ASCII.
    YSmartPtr<YString> computerName;
    // The last unique name with suffix 0x03, all 15 bytes.
    YSmartPtr<YString> messengerName;
    std::optional<std::array<uint8_t, 6>> unitId;
};
