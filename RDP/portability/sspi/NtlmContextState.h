#pragma once
// The NTLM context's role, its switches (from the registry at creation), the flags the messages
// agree on and where the exchange stands.

#include "RDP/portability/sspi/Sspi.h"

enum NtlmState : UINT {
    NTLM_STATE_INITIAL = 0,
    NTLM_STATE_NEGOTIATE = 1,
    NTLM_STATE_CHALLENGE = 2,
    NTLM_STATE_AUTHENTICATE = 3,
    NTLM_STATE_FINAL = 4,
};

struct NtlmContextState {
    bool server = false;
    bool NTLMv2 = true;
    bool UseMIC = false;
    bool SendVersionInfo = true;
    bool SendSingleHostData = false;
    bool SendWorkstationName = true;
    bool SuppressExtendedProtection = false;
    bool confidentiality = false;
    UINT LmCompatibilityLevel = 3;
    UINT state = NTLM_STATE_INITIAL;
    UINT NegotiateFlags = 0;
};
