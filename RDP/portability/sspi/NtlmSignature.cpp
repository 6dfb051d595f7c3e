#include "RDP/portability/sspi/Ntlm.h"
#include "RDP/portability/WinLog.h"

#include "RDP/encoding/HexDump.h"

#include <openssl/crypto.h>

#include <cstdio>
#include <cstring>

namespace {

NtlmContext* keyedContext(PCtxtHandle handle, SECURITY_STATUS* status)
{
    auto* context = static_cast<NtlmContext*>(sec_handle_get_context(handle));
    *status = SEC_E_OK;
    if (!context) *status = SEC_E_INVALID_HANDLE;
    else if (!context->keys.SendRc4Seal || !context->keys.RecvRc4Seal)
        *status = SEC_E_OUT_OF_SEQUENCE;
    return *status == SEC_E_OK ? context : nullptr;
}

// The data and the signature buffers of a message.
bool messageBuffers(PSecBufferDesc message, SecBuffer** data, SecBuffer** signature)
{
    *data = sec_buffer_desc_find(message, SECBUFFER_DATA);
    *signature = sec_buffer_desc_find(message, SECBUFFER_TOKEN);
    if (!*data || !*signature || !(*signature)->pvBuffer || (*signature)->cbBuffer < 16) return false;
    return (*data)->cbBuffer == 0 || (*data)->pvBuffer;
}

// HMAC-MD5(key, sequence + plaintext).
void digestOf(NtlmContext* context, const BYTE* key, const BYTE seq[4], const BYTE* plain, ULONG length,
              BYTE digest[16])
{
    crypto_hmac_ctx_init_md5(&context->hmac, key, 16);
    crypto_hmac_ctx_update(&context->hmac, seq, 4);
    crypto_hmac_ctx_update(&context->hmac, plain, length);
    crypto_hmac_ctx_final(&context->hmac, digest);
}

// Version 1, the digest's first 8 bytes through the sealing stream, the sequence number.
void signatureOf(CryptoRc4 seal, const BYTE digest[16], const BYTE seq[4], BYTE out[16])
{
    out[0] = 1;
    out[1] = out[2] = out[3] = 0;
    crypto_rc4(seal, 8, digest, out + 4);
    std::memcpy(out + 12, seq, 4);
}

void sequenceBytes(ULONG sequence, BYTE seq[4])
{
    for (int i = 0; i < 4; ++i)
        seq[i] = BYTE(sequence >> (8 * i));
}

SECURITY_STATUS compare(const BYTE expected[16], const BYTE* actual)
{
    if (CRYPTO_memcmp(expected, actual, 16) == 0) return SEC_E_OK;
    wpl_log("hrdp.sspi", kYLogLevelDebug, "signature verification failed, something nasty is going on!\n");
    wpl_log("hrdp.sspi", kYLogLevelDebug, "Expected Signature:\n");
    wpl_HexDump(expected, 16);
    wpl_log("hrdp.sspi", kYLogLevelDebug, "Actual Signature:\n");
    wpl_HexDump(actual, 16);
    return SEC_E_MESSAGE_ALTERED;
}

SECURITY_STATUS protect(PCtxtHandle handle, PSecBufferDesc message, ULONG sequence, bool seal)
{
    SECURITY_STATUS status;
    NtlmContext* context = keyedContext(handle, &status);
    if (!context) return status;
    SecBuffer *data, *token;
    if (!messageBuffers(message, &data, &token)) return SEC_E_INVALID_TOKEN;
    BYTE* bytes = static_cast<BYTE*>(data->pvBuffer);
    BYTE seq[4], digest[16];
    sequenceBytes(sequence, seq);
    // The digest is of the plaintext; the checksum follows the data along the sealing stream.
    digestOf(context, context->keys.SendSigningKey, seq, bytes, data->cbBuffer, digest);
    if (seal && data->cbBuffer) crypto_rc4(context->keys.SendRc4Seal, data->cbBuffer, bytes, bytes);
    signatureOf(context->keys.SendRc4Seal, digest, seq, static_cast<BYTE*>(token->pvBuffer));
    token->cbBuffer = 16;
    context->keys.SendSeqNum++;
    return SEC_E_OK;
}

SECURITY_STATUS check(PCtxtHandle handle, PSecBufferDesc message, ULONG sequence, bool sealed)
{
    SECURITY_STATUS status;
    NtlmContext* context = keyedContext(handle, &status);
    if (!context) return status;
    SecBuffer *data, *token;
    if (!messageBuffers(message, &data, &token)) return SEC_E_INVALID_TOKEN;
    BYTE* bytes = static_cast<BYTE*>(data->pvBuffer);
    if (sealed && data->cbBuffer) crypto_rc4(context->keys.RecvRc4Seal, data->cbBuffer, bytes, bytes);
    BYTE seq[4], digest[16], expected[16];
    sequenceBytes(sequence, seq);
    digestOf(context, context->keys.RecvSigningKey, seq, bytes, data->cbBuffer, digest);
    signatureOf(context->keys.RecvRc4Seal, digest, seq, expected);
    context->keys.RecvSeqNum++;
    return compare(expected, static_cast<const BYTE*>(token->pvBuffer));
}

bool sealing(PCtxtHandle handle)
{
    auto* context = static_cast<NtlmContext*>(sec_handle_get_context(handle));
    return context && context->protocol.confidentiality;
}

} // namespace

SECURITY_STATUS ntlm_encrypt_message(PCtxtHandle handle, ULONG, PSecBufferDesc message, ULONG sequence)
{
    return protect(handle, message, sequence, sealing(handle));
}

SECURITY_STATUS ntlm_decrypt_message(PCtxtHandle handle, PSecBufferDesc message, ULONG sequence, ULONG* qop)
{
    if (qop) *qop = 0;
    return check(handle, message, sequence, sealing(handle));
}

SECURITY_STATUS ntlm_make_signature(PCtxtHandle handle, ULONG, PSecBufferDesc message, ULONG sequence)
{
    return protect(handle, message, sequence, false);
}

SECURITY_STATUS ntlm_verify_signature(PCtxtHandle handle, PSecBufferDesc message, ULONG sequence, ULONG* qop)
{
    if (qop) *qop = 0;
    return check(handle, message, sequence, false);
}
