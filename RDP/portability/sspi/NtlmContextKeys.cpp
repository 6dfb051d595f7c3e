/*
 * Frees both RC4 states and wipes the nine key arrays; the signing-key pointers are left alone, as
 * this part does not own them.
 */
#include "RDP/portability/sspi/NtlmContextKeys.h"

#include "RDP/portability/sspi/NtlmSecrets.h"

NtlmContextKeys::~NtlmContextKeys()
{
    crypto_rc4_free(SendRc4Seal);
    crypto_rc4_free(RecvRc4Seal);
    ntlm_wipe(SessionBaseKey);
    ntlm_wipe(KeyExchangeKey);
    ntlm_wipe(RandomSessionKey);
    ntlm_wipe(ExportedSessionKey);
    ntlm_wipe(EncryptedRandomSessionKey);
    ntlm_wipe(ClientSigningKey);
    ntlm_wipe(ClientSealingKey);
    ntlm_wipe(ServerSigningKey);
    ntlm_wipe(ServerSealingKey);
}
