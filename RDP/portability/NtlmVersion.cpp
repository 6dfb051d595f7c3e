#include "RDP/portability/NtlmVersion.h"

#include "RDP/portability/WinSysInfo.h"
#include "RDP/portability/wStream.h"

void ntlm_version_fill(NTLM_VERSION_INFO* version)
{
    OSVERSIONINFOA info{};
    info.dwOSVersionInfoSize = sizeof info;
    GetVersionExA(&info);
    version->ProductMajorVersion = BYTE(info.dwMajorVersion);
    version->ProductMinorVersion = BYTE(info.dwMinorVersion);
    version->ProductBuild = USHORT(info.dwBuildNumber);
    version->Reserved[0] = version->Reserved[1] = version->Reserved[2] = 0;
    version->NTLMRevisionCurrent = NTLMSSP_REVISION_W2K3;
}

void ntlm_version_read(wStream* stream, NTLM_VERSION_INFO* version)
{
    version->ProductMajorVersion = ws_get_u8(stream);
    version->ProductMinorVersion = ws_get_u8(stream);
    version->ProductBuild = ws_get_u16(stream);
    ws_get_bytes(stream, version->Reserved, 3);
    version->NTLMRevisionCurrent = ws_get_u8(stream);
}

void ntlm_version_write(wStream* stream, const NTLM_VERSION_INFO* version)
{
    ws_put_u8(stream, version->ProductMajorVersion);
    ws_put_u8(stream, version->ProductMinorVersion);
    ws_put_u16(stream, version->ProductBuild);
    ws_put_bytes(stream, version->Reserved, 3);
    ws_put_u8(stream, version->NTLMRevisionCurrent);
}
