/*
 * Wipes the three message buffers and the integrity check on destruction.
 */
#include "RDP/portability/sspi/NtlmContextMessages.h"

NtlmContextMessages::~NtlmContextMessages()
{
    for (Bytes* bytes : {&NegotiateMessage, &ChallengeMessage, &AuthenticateMessage})
        ntlm_wipe(*bytes);
    ntlm_wipe(MessageIntegrityCheck);
}
