#pragma once
// The keys of the exchange (session base, key exchange, random, exported and its encrypted form)
// and of signing and sealing, with the role's send and receive keys, RC4 states and sequence
// numbers; the keys are wiped and the RC4 states freed when the part goes.

#include "RDP/portability/sspi/Sspi.h"

#include "RDP/encoding/Crypto.h"

struct NtlmContextKeys {
    NtlmContextKeys() = default;
    ~NtlmContextKeys();
    NtlmContextKeys(const NtlmContextKeys&) = delete;
    NtlmContextKeys& operator=(const NtlmContextKeys&) = delete;

    BYTE SessionBaseKey[16]{};
    BYTE KeyExchangeKey[16]{};
    BYTE RandomSessionKey[16]{};
    BYTE ExportedSessionKey[16]{};
    BYTE EncryptedRandomSessionKey[16]{};
    BYTE ClientSigningKey[16]{};
    BYTE ClientSealingKey[16]{};
    BYTE ServerSigningKey[16]{};
    BYTE ServerSealingKey[16]{};
    const BYTE* SendSigningKey = nullptr;
    const BYTE* RecvSigningKey = nullptr;
    CryptoRc4 SendRc4Seal = nullptr;
    CryptoRc4 RecvRc4Seal = nullptr;
    UINT SendSeqNum = 0;
    UINT RecvSeqNum = 0;
};
