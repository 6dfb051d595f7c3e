#pragma once
// Who authenticates: the identity (user, domain and password or NT hash), the workstation named in
// the messages and the service the client asks for. The identity is wiped when the part goes.

#include "RDP/portability/sspi/Sspi.h"

#include <string>

struct NtlmContextCredentials {
    NtlmContextCredentials() = default;
    ~NtlmContextCredentials();
    NtlmContextCredentials(const NtlmContextCredentials&) = delete;
    NtlmContextCredentials& operator=(const NtlmContextCredentials&) = delete;

    SEC_WINNT_AUTH_IDENTITY identity{};
    std::u16string Workstation;
    std::u16string ServicePrincipalName;
};
