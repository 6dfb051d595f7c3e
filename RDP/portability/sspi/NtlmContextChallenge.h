#pragma once
// The challenge and the responses to it: both sides' challenges, the timestamps, and the NT and LM
// responses, which are wiped when the part goes.

#include "RDP/portability/sspi/NtlmSecrets.h"

struct NtlmContextChallenge {
    NtlmContextChallenge() = default;
    ~NtlmContextChallenge();
    NtlmContextChallenge(const NtlmContextChallenge&) = delete;
    NtlmContextChallenge& operator=(const NtlmContextChallenge&) = delete;

    ULONGLONG Timestamp = 0;
    ULONGLONG ChallengeTimestamp = 0;
    BYTE ServerChallenge[8]{};
    BYTE ClientChallenge[8]{};
    Bytes NtChallengeResponse, LmChallengeResponse;
};
