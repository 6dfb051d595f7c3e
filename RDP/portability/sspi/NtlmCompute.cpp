#include "RDP/portability/sspi/Ntlm.h"
#include "RDP/portability/sspi/SspiRandom.h"

#include "RDP/encoding/NtOwf.h"

#include <openssl/crypto.h>
#include <unicode/ustring.h>

#include <cstring>

namespace {

const char kClientSigning[] = "session key to client-to-server signing key magic constant";
const char kServerSigning[] = "session key to server-to-client signing key magic constant";
const char kClientSealing[] = "session key to client-to-server sealing key magic constant";
const char kServerSealing[] = "session key to server-to-client sealing key magic constant";

void hmacMd5(crypto_hmac_holder* hmac, const BYTE* key, const BYTE* a, size_t aLength, const BYTE* b,
             size_t bLength, BYTE out[16])
{
    crypto_hmac_ctx_init_md5(hmac, key, 16);
    crypto_hmac_ctx_update(hmac, a, UINT(aLength));
    if (bLength) crypto_hmac_ctx_update(hmac, b, UINT(bLength));
    crypto_hmac_ctx_final(hmac, out);
}

// MD5(key + the magic text with its NUL).
void deriveKey(const BYTE* sessionKey, const char* magic, size_t magicSize, BYTE out[16])
{
    CryptoMd5 md5 = crypto_md5_init();
    crypto_md5_update(md5, sessionKey, 16);
    crypto_md5_update(md5, reinterpret_cast<const BYTE*>(magic), UINT(magicSize));
    crypto_md5_final(md5, out);
}

int hexDigit(WCHAR c)
{
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'a' && c <= u'f') return c - u'a' + 10;
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    return -1;
}

// NTOWFv2 from an NT hash given as 32 hexadecimal digits: HMAC-MD5(hash, UPPER(user) + domain).
bool ntowfv2FromHash(const NtlmContext* context, BYTE out[16])
{
    const SEC_WINNT_AUTH_IDENTITY& id = context->credentials.identity;
    if (!id.Password) return false;
    BYTE hash[16];
    for (int i = 0; i < 16; ++i) {
        const int high = hexDigit(id.Password[2 * i]);
        const int low = high < 0 ? -1 : hexDigit(id.Password[2 * i + 1]);
        if (low < 0) return false;
        hash[i] = BYTE(high << 4 | low);
    }
    // The user name is upper-cased as NTOWFv2W does it: Unicode's mapping, whatever the locale.
    std::u16string user(size_t(id.UserLength) * 2 + 8, u'\0');
    UErrorCode error = U_ZERO_ERROR;
    const int32_t units = u_strToUpper(reinterpret_cast<UChar*>(user.data()), int32_t(user.size()),
                                       reinterpret_cast<const UChar*>(id.User ? id.User : u""),
                                       int32_t(id.User ? id.UserLength : 0), "", &error);
    if (U_FAILURE(error)) return false;
    user.resize(size_t(units));
    crypto_hmac_holder hmac;
    if (!crypto_hmac_ctx_new(&hmac)) return false;
    crypto_hmac_ctx_init_md5(&hmac, hash, 16);
    crypto_hmac_ctx_update(&hmac, reinterpret_cast<const BYTE*>(user.data()), UINT(user.size() * 2));
    if (id.Domain) crypto_hmac_ctx_update(&hmac, reinterpret_cast<const BYTE*>(id.Domain), id.DomainLength * 2);
    crypto_hmac_ctx_final(&hmac, out);
    crypto_hmac_ctx_free(&hmac);
    OPENSSL_cleanse(hash, sizeof hash);
    return true;
}

} // namespace

bool ntlm_ntowfv2(const NtlmContext* context, BYTE hash[16])
{
    const SEC_WINNT_AUTH_IDENTITY& id = context->credentials.identity;
    if (id.PasswordLength == SSPI_PASSWORD_IS_NT_HASH) return ntowfv2FromHash(context, hash);
    return NTOWFv2W(id.Password, id.PasswordLength * 2, id.User, id.UserLength * 2, id.Domain,
                    id.DomainLength * 2, hash) != nullptr;
}

bool ntlm_compute_lm_v2_response(NtlmContext* context)
{
    context->challenge.LmChallengeResponse.assign(24, 0);
    if (context->protocol.LmCompatibilityLevel < 2) return true;
    BYTE hash[16];
    if (!ntlm_ntowfv2(context, hash)) return false;
    BYTE challenges[16];
    std::memcpy(challenges, context->challenge.ServerChallenge, 8);
    std::memcpy(challenges + 8, context->challenge.ClientChallenge, 8);
    hmacMd5(&context->hmac, hash, challenges, 16, nullptr, 0, context->challenge.LmChallengeResponse.data());
    std::memcpy(context->challenge.LmChallengeResponse.data() + 16, context->challenge.ClientChallenge, 8);
    OPENSSL_cleanse(hash, sizeof hash);
    return true;
}

bool ntlm_compute_ntlm_v2_response(NtlmContext* context)
{
    const Bytes& targetInfo = context->protocol.NTLMv2 ? context->targetInfo.AuthenticateTargetInfo
                                                       : context->targetInfo.ChallengeTargetInfo;
    BYTE hash[16];
    if (!ntlm_ntowfv2(context, hash)) return false;
    // The blob: versions, 6 zero bytes, time, client challenge, 4 zero bytes, the target info and
    // 4 closing zero bytes.
    Bytes temp(28, 0);
    temp[0] = 1;
    temp[1] = 1;
    for (int i = 0; i < 8; ++i)
        temp[8 + i] = BYTE(context->challenge.Timestamp >> (8 * i));
    std::memcpy(temp.data() + 16, context->challenge.ClientChallenge, 8);
    temp.insert(temp.end(), targetInfo.begin(), targetInfo.end());
    temp.insert(temp.end(), 4, 0);

    BYTE proof[16];
    hmacMd5(&context->hmac, hash, context->challenge.ServerChallenge, 8, temp.data(), temp.size(), proof);
    context->challenge.NtChallengeResponse.assign(proof, proof + 16);
    context->challenge.NtChallengeResponse.insert(context->challenge.NtChallengeResponse.end(), temp.begin(),
                                                  temp.end());
    hmacMd5(&context->hmac, hash, proof, 16, nullptr, 0, context->keys.SessionBaseKey);
    std::memcpy(context->keys.KeyExchangeKey, context->keys.SessionBaseKey, 16);
    OPENSSL_cleanse(hash, sizeof hash);
    return true;
}

void ntlm_compute_channel_bindings_hash(NtlmContext* context)
{
    std::memset(context->targetInfo.ChannelBindingsHash, 0, 16);
    const Bytes& b = context->targetInfo.Bindings;
    if (b.size() < sizeof(SEC_CHANNEL_BINDINGS)) return;
    SEC_CHANNEL_BINDINGS fixed;
    std::memcpy(&fixed, b.data(), sizeof fixed);
    // The application data must lie inside the caller's buffer; the reader checked it.
    const BYTE words[20] = {
        BYTE(fixed.dwInitiatorAddrType), BYTE(fixed.dwInitiatorAddrType >> 8), BYTE(fixed.dwInitiatorAddrType >> 16),
        BYTE(fixed.dwInitiatorAddrType >> 24), BYTE(fixed.cbInitiatorLength), BYTE(fixed.cbInitiatorLength >> 8),
        BYTE(fixed.cbInitiatorLength >> 16), BYTE(fixed.cbInitiatorLength >> 24), BYTE(fixed.dwAcceptorAddrType),
        BYTE(fixed.dwAcceptorAddrType >> 8), BYTE(fixed.dwAcceptorAddrType >> 16), BYTE(fixed.dwAcceptorAddrType >> 24),
        BYTE(fixed.cbAcceptorLength), BYTE(fixed.cbAcceptorLength >> 8), BYTE(fixed.cbAcceptorLength >> 16),
        BYTE(fixed.cbAcceptorLength >> 24), BYTE(fixed.cbApplicationDataLength),
        BYTE(fixed.cbApplicationDataLength >> 8), BYTE(fixed.cbApplicationDataLength >> 16),
        BYTE(fixed.cbApplicationDataLength >> 24)};
    CryptoMd5 md5 = crypto_md5_init();
    crypto_md5_update(md5, words, sizeof words);
    crypto_md5_update(md5, b.data() + fixed.dwApplicationDataOffset, fixed.cbApplicationDataLength);
    crypto_md5_final(md5, context->targetInfo.ChannelBindingsHash);
}

bool ntlm_client_target_info(NtlmContext* context)
{
    Bytes list(4, 0);
    static const USHORT copied[] = {MsvAvNbDomainName,  MsvAvNbComputerName, MsvAvDnsDomainName,
                                    MsvAvDnsComputerName, MsvAvDnsTreeName,  MsvAvTimestamp};
    for (USHORT id : copied) {
        USHORT length = 0;
        if (const BYTE* value = ntlm_av_find(context->targetInfo.ChallengeTargetInfo, id, &length))
            ntlm_av_append(list, id, value, length);
    }
    if (context->protocol.UseMIC) {
        const BYTE flags[4] = {2, 0, 0, 0};
        ntlm_av_append(list, MsvAvFlags, flags, 4);
    }
    if (context->protocol.SendSingleHostData) {
        BYTE single[48] = {48, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0x20, 0, 0};
        std::memcpy(single + 16, context->targetInfo.MachineID, 32);
        ntlm_av_append(list, MsvAvSingleHost, single, 48);
    }
    if (!context->protocol.SuppressExtendedProtection) {
        ntlm_compute_channel_bindings_hash(context);
        ntlm_av_append(list, MsvChannelBindings, context->targetInfo.ChannelBindingsHash, 16);
        const std::u16string& spn = context->credentials.ServicePrincipalName;
        if (!spn.empty() && spn.size() * 2 <= 0xFFFF)
            ntlm_av_append(list, MsvAvTargetName, spn.data(), USHORT(spn.size() * 2));
    }
    context->targetInfo.AuthenticateTargetInfo = std::move(list);
    return true;
}

void ntlm_encrypt_random_session_key(NtlmContext* context)
{
    CryptoRc4 rc4 = crypto_rc4_init(context->keys.KeyExchangeKey, 16);
    crypto_rc4(rc4, 16, context->keys.RandomSessionKey, context->keys.EncryptedRandomSessionKey);
    crypto_rc4_free(rc4);
}

void ntlm_decrypt_random_session_key(NtlmContext* context)
{
    CryptoRc4 rc4 = crypto_rc4_init(context->keys.KeyExchangeKey, 16);
    crypto_rc4(rc4, 16, context->keys.EncryptedRandomSessionKey, context->keys.RandomSessionKey);
    crypto_rc4_free(rc4);
}

void ntlm_generate_keys(NtlmContext* context)
{
    const BYTE* key = context->keys.ExportedSessionKey;
    deriveKey(key, kClientSigning, sizeof kClientSigning, context->keys.ClientSigningKey);
    deriveKey(key, kServerSigning, sizeof kServerSigning, context->keys.ServerSigningKey);
    deriveKey(key, kClientSealing, sizeof kClientSealing, context->keys.ClientSealingKey);
    deriveKey(key, kServerSealing, sizeof kServerSealing, context->keys.ServerSealingKey);
    const bool client = !context->protocol.server;
    context->keys.SendSigningKey = client ? context->keys.ClientSigningKey : context->keys.ServerSigningKey;
    context->keys.RecvSigningKey = client ? context->keys.ServerSigningKey : context->keys.ClientSigningKey;
    crypto_rc4_free(context->keys.SendRc4Seal);
    crypto_rc4_free(context->keys.RecvRc4Seal);
    context->keys.SendRc4Seal =
        crypto_rc4_init(client ? context->keys.ClientSealingKey : context->keys.ServerSealingKey, 16);
    context->keys.RecvRc4Seal =
        crypto_rc4_init(client ? context->keys.ServerSealingKey : context->keys.ClientSealingKey, 16);
}

void ntlm_compute_message_integrity_check(NtlmContext* context, BYTE mic[16])
{
    crypto_hmac_ctx_init_md5(&context->hmac, context->keys.ExportedSessionKey, 16);
    for (const Bytes* message : {&context->messages.NegotiateMessage, &context->messages.ChallengeMessage,
                                 &context->messages.AuthenticateMessage})
        crypto_hmac_ctx_update(&context->hmac, message->data(), UINT(message->size()));
    crypto_hmac_ctx_final(&context->hmac, mic);
}
