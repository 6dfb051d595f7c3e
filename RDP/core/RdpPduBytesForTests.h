#pragma once
// Test support: server PDUs written byte by byte for the readers' tests: little-endian fields,
// joined parts, and the TPKT, X.224 and MCS Send Data Indication around a body (with a basic
// security header when flags are given).

#include <cstdint>
#include <initializer_list>
#include <vector>

namespace halvane::test::rdp {

using PduBytes = std::vector<uint8_t>;

inline void putU16(PduBytes& b, uint32_t v)
{
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}

inline void putU32(PduBytes& b, uint32_t v)
{
    putU16(b, v & 0xFFFF);
    putU16(b, v >> 16);
}

inline PduBytes word(uint32_t v)
{
    PduBytes b;
    putU32(b, v);
    return b;
}

inline PduBytes joined(std::initializer_list<PduBytes> parts)
{
    PduBytes out;
    for (const PduBytes& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

inline PduBytes serverPdu(const PduBytes& body, uint16_t channel = 1003, int securityFlags = -1)
{
    PduBytes security;
    if (securityFlags >= 0) {
        putU16(security, uint32_t(securityFlags));
        putU16(security, 0);
    }
    const PduBytes inner = joined({security, body});
    const PduBytes mcs = {26 << 2, 0, 1, uint8_t(channel >> 8), uint8_t(channel), 0x70,
                          uint8_t(0x80 | (inner.size() >> 8)), uint8_t(inner.size())};
    const PduBytes tpdu = joined({{2, 0xF0, 0x80}, mcs, inner});
    const size_t length = 4 + tpdu.size();
    return joined({{3, 0, uint8_t(length >> 8), uint8_t(length)}, tpdu});
}

} // namespace halvane::test::rdp
