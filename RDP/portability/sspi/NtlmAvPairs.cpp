#include "RDP/portability/sspi/Ntlm.h"

#include "RDP/encoding/HexDump.h"

#include <cstdio>
#include <cstring>

namespace {

USHORT u16At(const BYTE* p)
{
    return USHORT(p[0] | (p[1] << 8));
}

const char* const kAvNames[] = {"MsvAvEOL",         "MsvAvNbComputerName", "MsvAvNbDomainName",
                                "MsvAvDnsComputerName", "MsvAvDnsDomainName", "MsvAvDnsTreeName",
                                "MsvAvFlags",       "MsvAvTimestamp",      "MsvAvRestrictions",
                                "MsvAvTargetName",  "MsvChannelBindings"};

} // namespace

bool ntlm_av_list_valid(const BYTE* list, size_t length)
{
    size_t offset = 0;
    while (offset + 4 <= length) {
        const USHORT id = u16At(list + offset);
        const size_t size = u16At(list + offset + 2);
        if (id == MsvAvEOL) return true;
        if (size > length - offset - 4) return false;
        offset += 4 + size;
    }
    return false;
}

const BYTE* ntlm_av_find(const Bytes& list, USHORT id, USHORT* valueLength)
{
    size_t offset = 0;
    while (offset + 4 <= list.size()) {
        const USHORT found = u16At(list.data() + offset);
        const USHORT size = u16At(list.data() + offset + 2);
        if (found == MsvAvEOL || size > list.size() - offset - 4) return nullptr;
        if (found == id) {
            if (valueLength) *valueLength = size;
            return list.data() + offset + 4;
        }
        offset += 4 + size;
    }
    return nullptr;
}

void ntlm_av_append(Bytes& list, USHORT id, const void* value, USHORT length)
{
    if (list.size() >= 4) list.resize(list.size() - 4); // the end marker moves behind the new pair
    const BYTE header[4] = {BYTE(id), BYTE(id >> 8), BYTE(length), BYTE(length >> 8)};
    list.insert(list.end(), header, header + 4);
    const BYTE* bytes = static_cast<const BYTE*>(value);
    if (length) list.insert(list.end(), bytes, bytes + length);
    list.insert(list.end(), 4, 0);
}

void ntlm_print_av_pairs(const BYTE* list, size_t length)
{
    std::fprintf(stderr, "AV_PAIRs =\n{\n");
    size_t offset = 0;
    while (offset + 4 <= length) {
        const USHORT id = u16At(list + offset);
        const USHORT size = u16At(list + offset + 2);
        if (id == MsvAvEOL || size > length - offset - 4) break;
        std::fprintf(stderr, "\t%s AvId: %d AvLen: %d\n", id < 11 ? kAvNames[id] : "Unknown", id, size);
        wpl_HexDump(list + offset + 4, size);
        offset += 4 + size;
    }
    std::fprintf(stderr, "}\n");
}

void ntlm_print_negotiate_flags(UINT flags)
{
    static const char* const names[32] = {
        "NTLMSSP_NEGOTIATE_56", "NTLMSSP_NEGOTIATE_KEY_EXCH", "NTLMSSP_NEGOTIATE_128", "NTLMSSP_RESERVED1",
        "NTLMSSP_RESERVED2", "NTLMSSP_RESERVED3", "NTLMSSP_NEGOTIATE_VERSION", "NTLMSSP_RESERVED4",
        "NTLMSSP_NEGOTIATE_TARGET_INFO", "NTLMSSP_REQUEST_NON_NT_SESSION_KEY", "NTLMSSP_RESERVED5",
        "NTLMSSP_NEGOTIATE_IDENTIFY", "NTLMSSP_NEGOTIATE_EXTENDED_SESSION_SECURITY", "NTLMSSP_RESERVED6",
        "NTLMSSP_TARGET_TYPE_SERVER", "NTLMSSP_TARGET_TYPE_DOMAIN", "NTLMSSP_NEGOTIATE_ALWAYS_SIGN",
        "NTLMSSP_RESERVED7", "NTLMSSP_NEGOTIATE_WORKSTATION_SUPPLIED", "NTLMSSP_NEGOTIATE_DOMAIN_SUPPLIED",
        "NTLMSSP_NEGOTIATE_ANONYMOUS", "NTLMSSP_RESERVED8", "NTLMSSP_NEGOTIATE_NTLM", "NTLMSSP_RESERVED9",
        "NTLMSSP_NEGOTIATE_LM_KEY", "NTLMSSP_NEGOTIATE_DATAGRAM", "NTLMSSP_NEGOTIATE_SEAL",
        "NTLMSSP_NEGOTIATE_SIGN", "NTLMSSP_RESERVED10", "NTLMSSP_REQUEST_TARGET", "NTLMSSP_NEGOTIATE_OEM",
        "NTLMSSP_NEGOTIATE_UNICODE"};
    std::fprintf(stderr, "negotiateFlags \"0x%08X\"{\n", flags);
    for (int i = 31; i >= 0; --i)
        if (flags & (1u << i)) std::fprintf(stderr, "\t%s (%d),\n", names[31 - i], i);
    std::fprintf(stderr, "}\n");
}
