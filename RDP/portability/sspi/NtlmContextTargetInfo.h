#pragma once
// The target information: the server's AV pairs from the challenge and the client's from them for
// the authenticate message, the target's name, the machine identifier of single-host data and the
// channel bindings with their hash.

#include "RDP/portability/sspi/NtlmSecrets.h"

#include <cstring>
#include <string>

struct NtlmContextTargetInfo {
    NtlmContextTargetInfo() { std::memset(MachineID, 0xAA, sizeof MachineID); }

    Bytes ChallengeTargetInfo, AuthenticateTargetInfo;
    std::u16string TargetName;
    BYTE MachineID[32];
    Bytes Bindings; // a copy of the caller's channel-bindings structure
    BYTE ChannelBindingsHash[16]{};
};
