#include "RDP/portability/sspi/Ntlm.h"
#include "RDP/portability/WinLog.h"

#include "RDP/encoding/HexDump.h"
#include "RDP/portability/NtlmVersion.h"

#include <cstdio>

namespace {

const char* const kAvNames[] = {"MsvAvEOL",         "MsvAvNbComputerName", "MsvAvNbDomainName",
                                "MsvAvDnsComputerName", "MsvAvDnsDomainName", "MsvAvDnsTreeName",
                                "MsvAvFlags",       "MsvAvTimestamp",      "MsvAvRestrictions",
                                "MsvAvTargetName",  "MsvChannelBindings"};

} // namespace

void ntlm_print_version_info(const NTLM_VERSION_INFO* version)
{
    wpl_log("hrdp.sspi", kYLogLevelDebug, "VERSION =\n{\n");
    wpl_log("hrdp.sspi", kYLogLevelDebug, "\tProductMajorVersion: %d\n", version->ProductMajorVersion);
    wpl_log("hrdp.sspi", kYLogLevelDebug, "\tProductMinorVersion: %d\n", version->ProductMinorVersion);
    wpl_log("hrdp.sspi", kYLogLevelDebug, "\tProductBuild: %d\n", version->ProductBuild);
    wpl_log("hrdp.sspi", kYLogLevelDebug, "\tReserved: 0x%02X%02X%02X\n", version->Reserved[0], version->Reserved[1],
                 version->Reserved[2]);
    wpl_log("hrdp.sspi", kYLogLevelDebug, "\tNTLMRevisionCurrent: 0x%02X\n", version->NTLMRevisionCurrent);
}

void ntlm_print_message_field(const char* name, const BYTE* message, size_t size, size_t at)
{
    if (at + 8 > size) return;
    const USHORT length = ntlmU16At(message + at);
    const USHORT maxLength = ntlmU16At(message + at + 2);
    const UINT offset = UINT(message[at + 4]) | UINT(message[at + 5]) << 8 | UINT(message[at + 6]) << 16 |
                        UINT(message[at + 7]) << 24;
    wpl_log("hrdp.sspi", kYLogLevelDebug, "%s (Len: %d MaxLen: %d BufferOffset: %d)\n", name, length, maxLength, int(offset));
    if (length && offset <= size && length <= size - offset) wpl_HexDump(message + offset, length);
}

void ntlm_print_av_pairs(const BYTE* list, size_t length)
{
    wpl_log("hrdp.sspi", kYLogLevelDebug, "AV_PAIRs =\n{\n");
    size_t offset = 0;
    while (offset + 4 <= length) {
        const USHORT id = ntlmU16At(list + offset);
        const USHORT size = ntlmU16At(list + offset + 2);
        if (id == MsvAvEOL || size > length - offset - 4) break;
        wpl_log("hrdp.sspi", kYLogLevelDebug, "\t%s AvId: %d AvLen: %d\n", id < 11 ? kAvNames[id] : "Unknown", id, size);
        wpl_HexDump(list + offset + 4, size);
        offset += 4 + size;
    }
    wpl_log("hrdp.sspi", kYLogLevelDebug, "}\n");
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
    wpl_log("hrdp.sspi", kYLogLevelDebug, "negotiateFlags \"0x%08X\"{\n", flags);
    for (int i = 31; i >= 0; --i)
        if (flags & (1u << i)) wpl_log("hrdp.sspi", kYLogLevelDebug, "\t%s (%d),\n", names[31 - i], i);
    wpl_log("hrdp.sspi", kYLogLevelDebug, "}\n");
}
