#pragma once
// The 8-byte VERSION record that NTLM messages carry: the product version of GetVersionExA and
// NTLM revision 15.

#include "RDP/portability/WinTypes.h"

class wStream;

struct NTLM_VERSION_INFO {
    BYTE ProductMajorVersion;
    BYTE ProductMinorVersion;
    USHORT ProductBuild;
    BYTE Reserved[3];
    BYTE NTLMRevisionCurrent;
};

inline constexpr BYTE NTLMSSP_REVISION_W2K3 = 15;

void ntlm_version_fill(NTLM_VERSION_INFO* version);
// The caller has checked that 8 bytes remain (or fit).
void ntlm_version_read(wStream* stream, NTLM_VERSION_INFO* version);
void ntlm_version_write(wStream* stream, const NTLM_VERSION_INFO* version);
