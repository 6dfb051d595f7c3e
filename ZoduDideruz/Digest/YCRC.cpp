/*
 * Computes two CRCs with look-up tables and makes the class available through the class factory.
 * crc32 takes eight bytes per step and finishes the rest one by one, while crc16 goes byte by
 * byte. The tables are compile-time constants, so they are ready before any code runs and are only
 * read afterwards. registerClass has to run before sharedInstance can find the class by name.
 */
#include "ZoduDideruz/Digest/YCRC.h"

#include "RizuDuvadudova/YClassFactory.h"

#include <array>

const YClassName YCRC::kClassName = "YCRC";

namespace {

using Table32 = std::array<uint32_t, 256>;

// kCRC32[0] is the plain table of the polynomial (the register after shifting i through 8
// steps); kCRC32[k] is the effect of a byte followed by k zero bytes, so eight bytes are
// folded in with eight independent look-ups.
constexpr std::array<Table32, 8> makeCRC32Tables()
{
    std::array<Table32, 8> tables{};
    for (uint32_t i = 0; i < 256; ++i) {
        // The byte starts in the top 8 bits because the CRC shifts left. For i = 1 the bit reaches
        // the top after seven steps, and the eighth leaves the polynomial, 0x04C11DB7.
        uint32_t c = i << 24;
        for (int bit = 0; bit < 8; ++bit)
            c = (c & 0x80000000u) ? (c << 1) ^ 0x04C11DB7u : c << 1;
        tables[0][i] = c;
    }
    for (int k = 1; k < 8; ++k)
        for (uint32_t i = 0; i < 256; ++i) {
            // Feeding one more zero byte to the previous table's entry gives the next one, so the
            // tables must be filled in rising order of k.
            const uint32_t previous = tables[k - 1][i];
            tables[k][i] = (previous << 8) ^ tables[0][previous >> 24];
        }
    return tables;
}

constexpr std::array<uint16_t, 256> makeCRC16Table()
{
    std::array<uint16_t, 256> table{};
    for (uint32_t i = 0; i < 256; ++i) {
        // Bits shifted past bit 15 stay in the wider variable; the test ignores them and the final
        // cast drops them.
        uint32_t c = i << 8;
        for (int bit = 0; bit < 8; ++bit)
            c = (c & 0x8000u) ? (c << 1) ^ 0x8005u : c << 1;
        table[i] = static_cast<uint16_t>(c);
    }
    return table;
}

constexpr std::array<Table32, 8> kCRC32 = makeCRC32Tables();
constexpr std::array<uint16_t, 256> kCRC16 = makeCRC16Table();

// Building the word byte by byte works at any address and on any host byte order.
inline uint32_t bigEndianWord(const uint8_t* p)
{
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

} // namespace

void* YCRC::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

void YCRC::registerClass()
{
    YClassFactory::sharedFactory()->registerClass(kClassName, &YCRC::create);
}

YObject* YCRC::create()
{
    return new YCRC;
}

YSmartPtr<YCRC> YCRC::sharedInstance()
{
    return YCast<YCRC>(YClassFactory::sharedFactory()->sharedInstance(true, kClassName));
}

uint32_t YCRC::crc32(const void* bytes, int32_t length)
{
    uint32_t c = 0xFFFFFFFFu;
    if (length <= 0 || !bytes) return c;
    const uint8_t* p = static_cast<const uint8_t*>(bytes);
    size_t left = static_cast<size_t>(length);
    for (; left >= 8; left -= 8, p += 8) {
        // The register only overlaps the first four bytes. The top byte of a has seven more bytes
        // after it and uses table 7, while p[7] has none and uses table 0.
        const uint32_t a = c ^ bigEndianWord(p);
        c = kCRC32[7][a >> 24] ^ kCRC32[6][(a >> 16) & 0xFF] ^ kCRC32[5][(a >> 8) & 0xFF] ^
            kCRC32[4][a & 0xFF] ^ kCRC32[3][p[4]] ^ kCRC32[2][p[5]] ^ kCRC32[1][p[6]] ^ kCRC32[0][p[7]];
    }
    for (; left > 0; --left, ++p)
        c = (c << 8) ^ kCRC32[0][(c >> 24) ^ *p];
    return c;
}

uint16_t YCRC::crc16(const void* bytes, int32_t length)
{
    // 0 is also what the start value becomes after the final XOR, so empty input fits the general
    // rule.
    if (length <= 0 || !bytes) return 0;
    const uint8_t* p = static_cast<const uint8_t*>(bytes);
    uint16_t c = 0xFFFF;
    for (int32_t i = 0; i < length; ++i)
        c = static_cast<uint16_t>((c << 8) ^ kCRC16[((c >> 8) ^ p[i]) & 0xFF]);
    return static_cast<uint16_t>(c ^ 0xFFFF);
}
