/*
 * Builds the 50-byte NetBIOS node status request and reads the names and the unit id out of a
 * reply. The request encodes "*" with the first-level encoder and writes its fields at fixed
 * offsets. The parser relies on fixed offsets too: from the name count it derives where the table
 * ends, and that one value decides whether the names and the unit id are taken. What a short
 * datagram lacks stays empty in the result.
 */
#include "ZoduDideruz/NetScanner/YNetBIOSNodeStatus.h"

#include <algorithm>
#include <cctype>

namespace {

constexpr uint16_t kFlags = 0x0010;
constexpr uint16_t kTypeNBSTAT = 0x0021;
constexpr uint16_t kClassIN = 0x0001;
constexpr size_t kNameBytes = 15;
constexpr uint16_t kGroupFlag = 0x8000;

void put16(uint8_t* at, uint16_t value)
{
    at[0] = static_cast<uint8_t>(value >> 8);
    at[1] = static_cast<uint8_t>(value);
}

bool isASCII(const uint8_t* bytes, size_t length)
{
    return std::all_of(bytes, bytes + length, [](uint8_t byte) { return byte < 0x80; });
}

// The name bytes up to the first zero, without the blanks around them.
YSmartPtr<YString> computerNameOf(const uint8_t* entry)
{
    // A name that fills all 15 bytes has no zero; find then returns the end of the field, so the
    // suffix byte behind it stays out of the name.
    const uint8_t* end = std::find(entry, entry + kNameBytes, 0);
    const uint8_t* begin = entry;
    while (begin < end && *begin == ' ')
        ++begin;
    while (end > begin && end[-1] == ' ')
        --end;
    if (begin == end || !isASCII(begin, static_cast<size_t>(end - begin))) return nullptr;
    return YString::stringWithBytes(begin, static_cast<uint64_t>(end - begin), kYStringEncodingASCII);
}

} // namespace

std::array<char, 32> YNetBIOSNodeStatus::encodeName(const uint8_t name[16])
{
    std::array<char, 32> encoded{};
    for (size_t i = 0; i < 16; ++i) {
        // 'f' (0x66) becomes 'F' (0x46), which gives "EG". The unsigned byte keeps the argument in
        // the range toupper accepts.
        const auto byte = static_cast<uint8_t>(std::toupper(name[i]));
        encoded[2 * i] = static_cast<char>('A' + (byte >> 4));
        encoded[2 * i + 1] = static_cast<char>('A' + (byte & 0x0F));
    }
    return encoded;
}

std::array<uint8_t, YNetBIOSNodeStatus::kRequestLength> YNetBIOSNodeStatus::request(uint16_t transactionId)
{
    std::array<uint8_t, kRequestLength> bytes{};
    put16(&bytes[0], transactionId);
    put16(&bytes[2], kFlags);
    put16(&bytes[4], 1);
    // The answer, authority and additional counts stay 0.
    const uint8_t everyName[16] = {'*'};
    const std::array<char, 32> encoded = encodeName(everyName);
    // Length of the encoded name, which fills bytes 13 to 44.
    bytes[12] = 32;
    std::copy(encoded.begin(), encoded.end(), bytes.begin() + 13);
    // bytes[45] ends the name.
    put16(&bytes[46], kTypeNBSTAT);
    put16(&bytes[48], kClassIN);
    return bytes;
}

std::optional<YNetBIOSNodeStatus> YNetBIOSNodeStatus::parse(const uint8_t* bytes, size_t length)
{
    if (!bytes || length < kHeaderLength) return std::nullopt;
    YNetBIOSNodeStatus status;
    status.transactionId = static_cast<uint16_t>(bytes[0] << 8 | bytes[1]);
    // The name count is read only from a datagram of at least 58 bytes.
    if (length < kNameCountOffset + 2) return status;
    const size_t count = bytes[kNameCountOffset];
    // With 2 names the table ends at 57 + 36 = 93, so 94 bytes are needed before any name is read;
    // with 255 names it ends at 4647.
    const size_t tableEnd = kNameCountOffset + 1 + kEntryLength * count;
    if (length > tableEnd) {
        bool computerSeen = false;
        for (size_t i = 0; i < count; ++i) {
            const uint8_t* entry = bytes + kNameCountOffset + 1 + kEntryLength * i;
            const uint8_t suffix = entry[kNameBytes];
            const bool group = ((entry[16] << 8 | entry[17]) & kGroupFlag) != 0;
            if (group) continue;
            if (suffix == kSuffixComputer && !computerSeen) {
                // Set even when the entry yields no name, so a later 0x00 entry cannot stand in
                // for an empty or non-ASCII first one.
                computerSeen = true;
                status.computerName = computerNameOf(entry);
            } else if (suffix == kSuffixMessenger && isASCII(entry, kNameBytes)) {
                status.messengerName = YString::stringWithBytes(entry, kNameBytes, kYStringEncodingASCII);
            }
        }
    }
    // For 2 names the id is bytes 93 to 98, and at least 100 bytes are needed. When the table test
    // above fails, this one fails too.
    if (length > tableEnd + 6) {
        std::array<uint8_t, 6> unit{};
        std::copy(bytes + tableEnd, bytes + tableEnd + 6, unit.begin());
        status.unitId = unit;
    }
    return status;
}
