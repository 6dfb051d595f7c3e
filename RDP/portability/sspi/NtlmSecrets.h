#pragma once
// The byte strings of the NTLM context and the wipe its parts give their secrets when they go.

#include "RDP/portability/sspi/Sspi.h"

#include <openssl/crypto.h>

#include <vector>

using Bytes = std::vector<BYTE>;

template <class T> void ntlm_wipe(T& value)
{
    OPENSSL_cleanse(&value, sizeof value);
}

inline void ntlm_wipe(Bytes& bytes)
{
    if (!bytes.empty()) OPENSSL_cleanse(bytes.data(), bytes.size());
}
