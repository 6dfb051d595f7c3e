/*
 * Wipes both stored responses before their buffers are released.
 */
#include "RDP/portability/sspi/NtlmContextChallenge.h"

NtlmContextChallenge::~NtlmContextChallenge()
{
    ntlm_wipe(NtChallengeResponse);
    ntlm_wipe(LmChallengeResponse);
}
