#pragma once
// The "Schannel" package: a TLS client and server over OpenSSL, driven through security tokens
// (the bytes each side hands the other). Its message calls are not offered.

#include "RDP/portability/sspi/Sspi.h"

// The caller's SCHANNEL_CRED, kept as it is and not interpreted.
struct SCHANNEL_CRED {
    BYTE bytes[80];
};

struct SecPkgCred_SupportedAlgs {
    ULONG cSupportedAlgs;
    const UINT* palgSupportedAlgs;
};
struct SecPkgCred_CipherStrengths {
    ULONG dwMinimumCipherStrength;
    ULONG dwMaximumCipherStrength;
};
struct SecPkgCred_SupportedProtocols {
    DWORD grbitProtocol;
};

// The PEM key and certificate of the server role, set by their owner (copies are kept); null
// clears them. Without both, AcceptSecurityContext answers SEC_E_UNSUPPORTED_FUNCTION.
void schannel_set_server_files(const char* keyPath, const char* certificatePath);
