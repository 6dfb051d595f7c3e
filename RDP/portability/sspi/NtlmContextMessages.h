#pragma once
// The three messages of the exchange as sent or received, kept for the message integrity check,
// and that check; all are wiped when the part goes.

#include "RDP/portability/sspi/NtlmSecrets.h"

struct NtlmContextMessages {
    NtlmContextMessages() = default;
    ~NtlmContextMessages();
    NtlmContextMessages(const NtlmContextMessages&) = delete;
    NtlmContextMessages& operator=(const NtlmContextMessages&) = delete;

    Bytes NegotiateMessage, ChallengeMessage, AuthenticateMessage;
    BYTE MessageIntegrityCheck[16]{};
};
