// Fuzzes the NTLM message readers: any token gives a status, without reading past the token.
// The first byte picks the reader; the rest, copied to a buffer of its exact size, is the token.

#include "RDP/portability/sspi/Ntlm.h"

#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) return 0;
    std::vector<uint8_t> token(data + 1, data + size);
    SecBuffer buffer{ULONG(token.size()), SECBUFFER_TOKEN, token.data()};
    NtlmContext* context = ntlm_context_create();
    if (!context) return 0;
    sspi_SetAuthIdentity(&context->credentials.identity, "alice", "HALVANE", "Secret-1");
    switch (data[0] % 3) {
    case 0:
        context->protocol.state = NTLM_STATE_CHALLENGE;
        if (ntlm_read_challenge(context, &buffer) == SEC_I_CONTINUE_NEEDED) {
            std::vector<uint8_t> out(4096);
            SecBuffer room{ULONG(out.size()), SECBUFFER_TOKEN, out.data()};
            ntlm_write_authenticate(context, &room);
        }
        break;
    case 1:
        context->protocol.server = true;
        ntlm_read_negotiate(context, &buffer);
        break;
    default:
        context->protocol.server = true;
        context->protocol.state = NTLM_STATE_AUTHENTICATE;
        ntlm_read_authenticate(context, &buffer);
        break;
    }
    ntlm_context_free(context);
    return 0;
}
