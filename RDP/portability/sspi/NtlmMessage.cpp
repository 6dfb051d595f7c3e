/*
 * Builds and parses the three NTLM messages for both roles. A client calls ntlm_write_negotiate,
 * ntlm_read_challenge and ntlm_write_authenticate in that order; a server calls
 * ntlm_read_negotiate, ntlm_write_challenge and ntlm_read_authenticate. The steps leave flags,
 * challenges, keys and raw message bytes in the shared NtlmContext, where later steps and the
 * integrity check find them, and they move protocol.state on. None of them tests that state, so
 * keeping the order is up to the caller. Writers assemble a message in a Bytes buffer before
 * copying it to the caller's token.
 */
#include "RDP/portability/sspi/Ntlm.h"
#include "RDP/portability/WinLog.h"
#include "RDP/portability/sspi/SspiRandom.h"

#include "RDP/encoding/HexDump.h"
#include "RDP/portability/NtlmVersion.h"
#include "RDP/portability/WinString.h"
#include "RDP/portability/WinSysInfo.h"
#include "RDP/portability/wStream.h"

#include <openssl/crypto.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

const BYTE kSignature[8] = {'N', 'T', 'L', 'M', 'S', 'S', 'P', 0};

// Little-endian appends.
void put16(Bytes& out, USHORT v)
{
    // 0x1234 goes out as 34 12.
    out.push_back(BYTE(v));
    out.push_back(BYTE(v >> 8));
}
void put32(Bytes& out, UINT v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(BYTE(v >> (8 * i)));
}
void putBytes(Bytes& out, const void* data, size_t length)
{
    const BYTE* p = static_cast<const BYTE*>(data);
    // An empty part may come with a null pointer, so p is not used when length is 0.
    if (length) out.insert(out.end(), p, p + length);
}
USHORT get16(const BYTE* p)
{
    return USHORT(p[0] | p[1] << 8);
}
UINT get32(const BYTE* p)
{
    // Each byte is widened to UINT first, since a byte of 0x80 or more shifted by 24 as an int
    // would reach the sign bit.
    return UINT(p[0]) | UINT(p[1]) << 8 | UINT(p[2]) << 16 | UINT(p[3]) << 24;
}
ULONGLONG get64(const BYTE* p)
{
    return ULONGLONG(get32(p)) | ULONGLONG(get32(p + 4)) << 32;
}

void putVersion(Bytes& out)
{
    // These 8 bytes are what moves the payload from 48 to 56 in a challenge, and from 64 to 72 in
    // an authenticate message without a MIC.
    NTLM_VERSION_INFO version;
    ntlm_version_fill(&version);
    BYTE bytes[8];
    wStream stream;
    stream.initWithBuffer(bytes, 8, false);
    ntlm_version_write(&stream, &version);
    putBytes(out, bytes, 8);
}

// A message's (Len, MaxLen, BufferOffset) field and where its bytes lie.
struct Field {
    USHORT length = 0;
    UINT offset = 0;
    const BYTE* data = nullptr;
};

// The caller must already have checked that the 8 bytes at `at` lie within the token. An empty
// field passes whatever its offset says and leaves data null, so test length before using data.
bool readField(const BYTE* token, size_t size, size_t at, Field* field)
{
    field->length = get16(token + at);
    field->offset = get32(token + at + 4);
    if (field->length == 0) return true;
    // The length is compared with what remains after the offset, because offset + length could
    // wrap. In a 100-byte token, offset 90 with length 16 fails, as only 10 bytes remain.
    if (field->offset > size || field->length > size - field->offset) return false;
    field->data = token + field->offset;
    return true;
}

// Len and MaxLen get the same value. Both are 16 bits wide, so the caller must keep length at
// 0xFFFF or less.
void putField(Bytes& out, size_t length, UINT offset)
{
    put16(out, USHORT(length));
    put16(out, USHORT(length));
    put32(out, offset);
}

// The signature and message type every message starts with.
SECURITY_STATUS checkHeader(const BYTE* token, size_t size, UINT type)
{
    if (size < 12) return SEC_E_INVALID_TOKEN;
    if (std::memcmp(token, kSignature, 8) != 0) {
        wpl_log("hrdp.sspi", kYLogLevelDebug, "Unexpected NTLM signature: %.8s, expected:%s\n", reinterpret_cast<const char*>(token),
                     "NTLMSSP");
        return SEC_E_INVALID_TOKEN;
    }
    const UINT found = get32(token + 8);
    if (found != type) {
        wpl_log("hrdp.sspi", kYLogLevelDebug, "Unexpected NTLM message type: %d, expected: %d\n", int(found), int(type));
        return SEC_E_INVALID_TOKEN;
    }
    return SEC_E_OK;
}

// cbBuffer is the room on entry and the message length on success. A message that does not fit
// leaves the token untouched.
SECURITY_STATUS emit(const Bytes& message, SecBuffer* token)
{
    if (message.size() > token->cbBuffer) return SEC_E_INSUFFICIENT_MEMORY;
    std::memcpy(token->pvBuffer, message.data(), message.size());
    token->cbBuffer = ULONG(message.size());
    return SEC_E_OK;
}

ULONGLONG now()
{
    FILETIME time;
    GetSystemTimeAsFileTime(&time);
    // FILETIME counts 100 ns steps since 1601, as NTLM timestamps do, so the value needs no
    // conversion.
    return ULONGLONG(time.dwHighDateTime) << 32 | time.dwLowDateTime;
}

std::u16string computerName(COMPUTER_NAME_FORMAT kind, bool upper)
{
    char name[256] = {};
    DWORD size = sizeof name;
    if (!GetComputerNameExA(kind, name, &size)) return u"";
    if (upper) CharUpperA(name);
    std::u16string wide;
    // The cast through BYTE keeps 0xE9 as 0x00E9, where a signed char would be widened to 0xFFE9.
    for (const char* p = name; *p; ++p)
        wide.push_back(char16_t(BYTE(*p)));
    return wide;
}

void appendUtf16(Bytes& list, USHORT id, const std::u16string& text)
{
    // The length is in bytes and leaves out the terminator: 7 UTF-16 units make 14.
    ntlm_av_append(list, id, text.data(), USHORT(text.size() * 2));
}

} // namespace

SECURITY_STATUS ntlm_write_negotiate(NtlmContext* context, SecBuffer* token)
{
    UINT flags = 0;
    if (context->protocol.NTLMv2)
        flags |= NTLMSSP_NEGOTIATE_56 | NTLMSSP_NEGOTIATE_VERSION | NTLMSSP_NEGOTIATE_LM_KEY |
                 NTLMSSP_NEGOTIATE_OEM;
    flags |= NTLMSSP_NEGOTIATE_KEY_EXCH | NTLMSSP_NEGOTIATE_128 | NTLMSSP_NEGOTIATE_EXTENDED_SESSION_SECURITY |
             NTLMSSP_NEGOTIATE_ALWAYS_SIGN | NTLMSSP_NEGOTIATE_NTLM | NTLMSSP_NEGOTIATE_SIGN |
             NTLMSSP_REQUEST_TARGET | NTLMSSP_NEGOTIATE_UNICODE;
    if (context->protocol.confidentiality) flags |= NTLMSSP_NEGOTIATE_SEAL;
    if (context->protocol.SendVersionInfo) flags |= NTLMSSP_NEGOTIATE_VERSION;

    Bytes message;
    putBytes(message, kSignature, 8);
    put32(message, 1);
    put32(message, flags);
    // Two empty 8-byte fields bring the message to 32 bytes, or 40 with the version, the sizes
    // ntlm_read_negotiate tests for.
    message.insert(message.end(), 16, 0); // no domain, no workstation
    if (flags & NTLMSSP_NEGOTIATE_VERSION) putVersion(message);

    // The context changes only once the message is in the token, so a call that failed for lack of
    // room can be repeated.
    const SECURITY_STATUS status = emit(message, token);
    if (status != SEC_E_OK) return status;
    context->protocol.NegotiateFlags = flags;
    context->messages.NegotiateMessage = message;
    context->protocol.state = NTLM_STATE_CHALLENGE;
    return SEC_I_CONTINUE_NEEDED;
}

// Checks the server's challenge, then computes both responses and the session keys, so that
// ntlm_write_authenticate only has to lay them out. The stored flags, server challenge and target
// info change only after the token has passed its checks.
SECURITY_STATUS ntlm_read_challenge(NtlmContext* context, const SecBuffer* token)
{
    const BYTE* p = static_cast<const BYTE*>(token->pvBuffer);
    const size_t size = token->cbBuffer;
    SECURITY_STATUS status = checkHeader(p, size, 2);
    if (status != SEC_E_OK) return status;
    if (size < 48) return SEC_E_INVALID_TOKEN;
    Field targetName, targetInfo;
    const UINT flags = get32(p + 20);
    const size_t fixedEnd = (flags & NTLMSSP_NEGOTIATE_VERSION) ? 56 : 48;
    if (size < fixedEnd || !readField(p, size, 12, &targetName) || !readField(p, size, 40, &targetInfo))
        return SEC_E_INVALID_TOKEN;
    if (targetInfo.length && !ntlm_av_list_valid(targetInfo.data, targetInfo.length)) return SEC_E_INVALID_TOKEN;
    Bytes info(targetInfo.data, targetInfo.data + targetInfo.length);
    // Four zero bytes are an AV list with nothing but its end marker, so later steps have a list
    // to work on even if the server sent none.
    if (info.empty()) info.assign(4, 0);
    USHORT stampLength = 0;
    const BYTE* stamp = ntlm_av_find(info, MsvAvTimestamp, &stampLength);
    // get64 reads 8 bytes from stamp, so another length has to be refused first.
    if (stamp && stampLength != 8) return SEC_E_INVALID_TOKEN;
    if (!sspi_random(context->challenge.ClientChallenge, 8)) return SEC_E_INTERNAL_ERROR;

    context->protocol.NegotiateFlags = flags;
    std::memcpy(context->challenge.ServerChallenge, p + 24, 8);
    context->targetInfo.ChallengeTargetInfo = info;
    context->challenge.ChallengeTimestamp = 0;
    if (stamp) {
        if (context->protocol.NTLMv2) context->protocol.UseMIC = true;
        context->challenge.ChallengeTimestamp = get64(stamp);
    }
    // The MIC covers the message as it was received.
    context->messages.ChallengeMessage.assign(p, p + size);
    // The NTLMv2 response covers the client's target info and the time, so both must be settled
    // before the responses are computed.
    if (context->protocol.NTLMv2) ntlm_client_target_info(context);
    // The server's time is echoed when it sent one, so the two clocks need not agree.
    // ChallengeTimestamp 0 stands for none and selects the local clock.
    context->challenge.Timestamp =
        context->challenge.ChallengeTimestamp ? context->challenge.ChallengeTimestamp : now();

    if (!ntlm_compute_lm_v2_response(context) || !ntlm_compute_ntlm_v2_response(context))
        return SEC_E_INTERNAL_ERROR;
    if (!sspi_random(context->keys.RandomSessionKey, 16)) return SEC_E_INTERNAL_ERROR;
    // Without key exchange both sides sign and seal under the key-exchange key itself.
    if (flags & NTLMSSP_NEGOTIATE_KEY_EXCH) {
        // The random key becomes the exported key. The server receives it encrypted in the
        // authenticate message and recovers it in ntlm_read_authenticate.
        std::memcpy(context->keys.ExportedSessionKey, context->keys.RandomSessionKey, 16);
        ntlm_encrypt_random_session_key(context);
    } else {
        std::memcpy(context->keys.ExportedSessionKey, context->keys.KeyExchangeKey, 16);
    }
    ntlm_generate_keys(context);
    context->protocol.state = NTLM_STATE_AUTHENTICATE;
    return SEC_I_CONTINUE_NEEDED;
}

// Needs the responses and keys that ntlm_read_challenge left in the context. The flags are built
// anew from the client's own settings; of the server's flags only key exchange is carried over.
SECURITY_STATUS ntlm_write_authenticate(NtlmContext* context, SecBuffer* token)
{
    const SEC_WINNT_AUTH_IDENTITY& id = context->credentials.identity;
    const bool keyExchange = context->protocol.NegotiateFlags & NTLMSSP_NEGOTIATE_KEY_EXCH;
    UINT flags = 0;
    if (context->protocol.NTLMv2) {
        flags |= NTLMSSP_NEGOTIATE_56;
        if (context->protocol.SendVersionInfo) flags |= NTLMSSP_NEGOTIATE_VERSION;
    }
    if (context->protocol.UseMIC) flags |= NTLMSSP_NEGOTIATE_TARGET_INFO;
    if (context->protocol.SendWorkstationName) flags |= NTLMSSP_NEGOTIATE_WORKSTATION_SUPPLIED;
    if (context->protocol.confidentiality) flags |= NTLMSSP_NEGOTIATE_SEAL;
    if (keyExchange) flags |= NTLMSSP_NEGOTIATE_KEY_EXCH;
    flags |= NTLMSSP_NEGOTIATE_128 | NTLMSSP_NEGOTIATE_EXTENDED_SESSION_SECURITY | NTLMSSP_NEGOTIATE_ALWAYS_SIGN |
             NTLMSSP_NEGOTIATE_NTLM | NTLMSSP_NEGOTIATE_SIGN | NTLMSSP_REQUEST_TARGET | NTLMSSP_NEGOTIATE_UNICODE;
    if (id.DomainLength > 0) flags |= NTLMSSP_NEGOTIATE_DOMAIN_SUPPLIED;

    struct Part {
        const void* data;
        size_t length;
    };
    // A part whose flag is off gets length 0 but keeps its header field, so the fixed layout does
    // not shift.
    const Part domain{id.Domain, (flags & NTLMSSP_NEGOTIATE_DOMAIN_SUPPLIED) ? id.DomainLength * 2u : 0u};
    const Part user{id.User, id.UserLength * 2u};
    const Part workstation{
        context->credentials.Workstation.data(),
        (flags & NTLMSSP_NEGOTIATE_WORKSTATION_SUPPLIED) ? context->credentials.Workstation.size() * 2 : 0};
    const Part lm{context->challenge.LmChallengeResponse.data(),
                  context->challenge.LmChallengeResponse.size()};
    const Part nt{context->challenge.NtChallengeResponse.data(),
                  context->challenge.NtChallengeResponse.size()};
    const Part key{context->keys.EncryptedRandomSessionKey, keyExchange ? 16u : 0u};
    // Each length goes into a 16-bit field, where 65536 would be written as 0.
    for (const Part& part : {domain, user, workstation, lm, nt, key})
        if (part.length > 0xFFFF) return SEC_E_INVALID_TOKEN;

    // The payload follows 64 fixed bytes, the optional version (8) and the optional MIC (16). With
    // both it starts at 88; a domain of 7 letters takes 14 bytes and puts the user at 102.
    UINT offset = 64;
    if (flags & NTLMSSP_NEGOTIATE_VERSION) offset += 8;
    const size_t micOffset = offset;
    if (context->protocol.UseMIC) offset += 16;
    UINT offsets[6];
    // Payload order differs from the order of the header fields. The offsets are numbered by
    // payload, so lm is index 3 although its field is written first.
    const Part* order[6] = {&domain, &user, &workstation, &lm, &nt, &key};
    for (int i = 0; i < 6; ++i) {
        offsets[i] = offset;
        offset += UINT(order[i]->length);
    }

    Bytes message;
    putBytes(message, kSignature, 8);
    put32(message, 3);
    putField(message, lm.length, offsets[3]);
    putField(message, nt.length, offsets[4]);
    putField(message, domain.length, offsets[0]);
    putField(message, user.length, offsets[1]);
    putField(message, workstation.length, offsets[2]);
    putField(message, key.length, offsets[5]);
    put32(message, flags);
    if (flags & NTLMSSP_NEGOTIATE_VERSION) putVersion(message);
    if (context->protocol.UseMIC) message.insert(message.end(), 16, 0);
    for (const Part* part : order)
        putBytes(message, part->data, part->length);
    // The room is tested before the context changes. It also means that the emit below cannot
    // fail, so its status is not read.
    if (message.size() > token->cbBuffer) return SEC_E_INSUFFICIENT_MEMORY;

    context->protocol.NegotiateFlags = flags;
    // The kept copy has zeros in the MIC field, because the MIC is computed over the message in
    // that form. Only the outgoing copy gets the result, at micOffset.
    context->messages.AuthenticateMessage = message;
    if (context->protocol.UseMIC) {
        ntlm_compute_message_integrity_check(context, context->messages.MessageIntegrityCheck);
        std::memcpy(message.data() + micOffset, context->messages.MessageIntegrityCheck, 16);
    }
    emit(message, token);
    context->protocol.state = NTLM_STATE_FINAL;
    return SEC_I_COMPLETE_NEEDED;
}

// Keeps the client's flags, on which ntlm_write_challenge bases its answer, and the exact bytes
// received.
SECURITY_STATUS ntlm_read_negotiate(NtlmContext* context, const SecBuffer* token)
{
    const BYTE* p = static_cast<const BYTE*>(token->pvBuffer);
    const size_t size = token->cbBuffer;
    const SECURITY_STATUS status = checkHeader(p, size, 1);
    if (status != SEC_E_OK) return status;
    if (size < 32) return SEC_E_INVALID_TOKEN;
    const UINT flags = get32(p + 12);
    const UINT required =
        NTLMSSP_NEGOTIATE_UNICODE | NTLMSSP_REQUEST_TARGET | NTLMSSP_NEGOTIATE_NTLM | NTLMSSP_NEGOTIATE_ALWAYS_SIGN;
    // All four bits have to be set, hence the comparison with the whole mask and not with 0.
    if ((flags & required) != required) return SEC_E_INVALID_TOKEN;
    Field domain, workstation;
    // The two names are not used, yet a field pointing outside the token still rejects the
    // message.
    if (!readField(p, size, 16, &domain) || !readField(p, size, 24, &workstation)) return SEC_E_INVALID_TOKEN;
    if ((flags & NTLMSSP_NEGOTIATE_VERSION) && size < 40) return SEC_E_INVALID_TOKEN;
    context->protocol.NegotiateFlags = flags;
    context->messages.NegotiateMessage.assign(p, p + size);
    context->protocol.state = NTLM_STATE_CHALLENGE;
    return SEC_I_CONTINUE_NEEDED;
}

// Needs the flags stored by ntlm_read_negotiate. Each call draws a new challenge and time, and a
// token without enough room leaves the flags, the kept message and the state unchanged.
SECURITY_STATUS ntlm_write_challenge(NtlmContext* context, SecBuffer* token)
{
    if (!sspi_random(context->challenge.ServerChallenge, 8)) return SEC_E_INTERNAL_ERROR;
    context->challenge.Timestamp = now();
    const std::u16string netbios = computerName(ComputerNameNetBIOS, true);
    Bytes info(4, 0);
    appendUtf16(info, MsvAvNbDomainName, netbios);
    appendUtf16(info, MsvAvNbComputerName, netbios);
    appendUtf16(info, MsvAvDnsDomainName, computerName(ComputerNameDnsDomain, false));
    appendUtf16(info, MsvAvDnsComputerName, computerName(ComputerNameDnsHostname, false));
    BYTE stamp[8];
    // Low byte first, the order in which get64 reads it back.
    for (int i = 0; i < 8; ++i)
        stamp[i] = BYTE(context->challenge.Timestamp >> (8 * i));
    ntlm_av_append(info, MsvAvTimestamp, stamp, 8);
    context->targetInfo.ChallengeTargetInfo = info;

    // The answer settles what the client offered both of: Unicode over OEM text, extended session
    // security over the LM key.
    UINT flags = context->protocol.NegotiateFlags | NTLMSSP_NEGOTIATE_TARGET_INFO;
    if (flags & NTLMSSP_NEGOTIATE_UNICODE) flags &= ~NTLMSSP_NEGOTIATE_OEM;
    if (flags & NTLMSSP_NEGOTIATE_EXTENDED_SESSION_SECURITY) flags &= ~NTLMSSP_NEGOTIATE_LM_KEY;
    const size_t nameLength =
        (flags & NTLMSSP_REQUEST_TARGET) ? context->targetInfo.TargetName.size() * 2 : 0;
    // The target name comes first in the payload and the target info right after it. With the
    // version and a 14-byte name the info starts at 56 + 14 = 70.
    const UINT payload = (flags & NTLMSSP_NEGOTIATE_VERSION) ? 56 : 48;
    Bytes message;
    putBytes(message, kSignature, 8);
    put32(message, 2);
    putField(message, nameLength, payload);
    put32(message, flags);
    putBytes(message, context->challenge.ServerChallenge, 8);
    // Eight reserved bytes put the target info field at 40, where ntlm_read_challenge looks for
    // it.
    message.insert(message.end(), 8, 0);
    putField(message, info.size(), payload + UINT(nameLength));
    if (flags & NTLMSSP_NEGOTIATE_VERSION) putVersion(message);
    putBytes(message, context->targetInfo.TargetName.data(), nameLength);
    putBytes(message, info.data(), info.size());

    const SECURITY_STATUS status = emit(message, token);
    if (status != SEC_E_OK) return status;
    context->protocol.NegotiateFlags = flags;
    context->messages.ChallengeMessage = message;
    context->protocol.state = NTLM_STATE_AUTHENTICATE;
    return SEC_I_CONTINUE_NEEDED;
}

namespace {

// The NTLMv2 response of an AUTHENTICATE: its proof, and the blob after it with the client's
// challenge, time and target info.
SECURITY_STATUS readNtResponse(NtlmContext* context, const Field& nt, bool* micPresent)
{
    // The AV pairs follow 16 bytes of proof and 28 fixed bytes of blob. Without this check
    // blobLength - 28 could wrap to a huge size.
    if (nt.length < 16 + 28) return SEC_E_INVALID_TOKEN;
    const BYTE* blob = nt.data + 16;
    const size_t blobLength = nt.length - 16u;
    if (!ntlm_av_list_valid(blob + 28, blobLength - 28)) return SEC_E_INVALID_TOKEN;
    context->challenge.NtChallengeResponse.assign(nt.data, nt.data + nt.length);
    context->challenge.Timestamp = get64(blob + 8);
    std::memcpy(context->challenge.ClientChallenge, blob + 16, 8);
    Bytes pairs(blob + 28, blob + blobLength);
    context->targetInfo.AuthenticateTargetInfo = pairs;
    USHORT flagsLength = 0;
    // Bit 0x2 of the flags pair announces a MIC. It lies inside the blob that the proof covers, so
    // changing it makes the proof fail.
    const BYTE* flags = ntlm_av_find(pairs, MsvAvFlags, &flagsLength);
    *micPresent = flags && flagsLength == 4 && (get32(flags) & 0x2);
    return SEC_E_OK;
}

// Allocates one zeroed unit more than the text needs, as terminator; length leaves it out, so 14
// bytes give 7. The old pointer is overwritten, so its buffer must have been released before.
bool setUnicode(WCHAR** text, ULONG* length, const Field& field)
{
    *text = static_cast<WCHAR*>(std::calloc(field.length / 2 + 1u, sizeof(WCHAR)));
    if (!*text) return false;
    if (field.length) std::memcpy(*text, field.data, field.length);
    *length = field.length / 2u;
    return true;
}

} // namespace

// Checks the client's final message against the challenge sent by ntlm_write_challenge: first the
// proof, then the session key, then the MIC if one is announced. Signing and sealing keys are made
// only when these have passed.
SECURITY_STATUS ntlm_read_authenticate(NtlmContext* context, const SecBuffer* token)
{
    const BYTE* p = static_cast<const BYTE*>(token->pvBuffer);
    const size_t size = token->cbBuffer;
    SECURITY_STATUS status = checkHeader(p, size, 3);
    if (status != SEC_E_OK) return status;
    if (size < 64) return SEC_E_INVALID_TOKEN;
    Field lm, nt, domain, user, workstation, key;
    // Six 8-byte fields in the order ntlm_write_authenticate writes them, ending at 60, where the
    // flags begin.
    const size_t at[6] = {12, 20, 28, 36, 44, 52};
    Field* fields[6] = {&lm, &nt, &domain, &user, &workstation, &key};
    for (int i = 0; i < 6; ++i)
        if (!readField(p, size, at[i], fields[i])) return SEC_E_INVALID_TOKEN;
    // The low bit of the OR is set if either length is odd, which cannot be whole UTF-16 units.
    if ((domain.length | user.length) & 1) return SEC_E_INVALID_TOKEN;
    const UINT flags = get32(p + 60);
    const size_t micOffset = (flags & NTLMSSP_NEGOTIATE_VERSION) ? 72 : 64;
    bool micPresent = false;
    status = readNtResponse(context, nt, &micPresent);
    if (status != SEC_E_OK) return status;
    if (micPresent && size < micOffset + 16) return SEC_E_INVALID_TOKEN;
    // With key exchange, 16 bytes are copied from key.data later, and that pointer is null for an
    // empty field.
    if ((flags & NTLMSSP_NEGOTIATE_KEY_EXCH) && key.length != 16) return SEC_E_INVALID_TOKEN;
    context->protocol.NegotiateFlags = flags;
    context->challenge.LmChallengeResponse.assign(lm.data, lm.data + lm.length);

    // The user and domain come from the message, the password from the server's credentials.
    SEC_WINNT_AUTH_IDENTITY& id = context->credentials.identity;
    // The password is detached so that sspi_FreeAuthIdentity releases only the rest, and put back
    // before setUnicode can fail. The identity thus owns it again on every return below.
    WCHAR* password = id.Password;
    const ULONG passwordLength = id.PasswordLength;
    id.Password = nullptr;
    id.PasswordLength = 0;
    sspi_FreeAuthIdentity(&id);
    id.Flags = SEC_WINNT_AUTH_IDENTITY_UNICODE;
    id.Password = password;
    id.PasswordLength = passwordLength;
    if (!setUnicode(&id.User, &id.UserLength, user) || !setUnicode(&id.Domain, &id.DomainLength, domain))
        return SEC_E_INSUFFICIENT_MEMORY;

    // The response must prove the password: recompute the proof over the client's blob.
    BYTE hash[16], proof[16];
    // The hash depends on user and domain as well as on the password, so the identity must be
    // complete by now.
    if (!ntlm_ntowfv2(context, hash)) return SEC_E_INTERNAL_ERROR;
    crypto_hmac_ctx_init_md5(&context->hmac, hash, 16);
    crypto_hmac_ctx_update(&context->hmac, context->challenge.ServerChallenge, 8);
    crypto_hmac_ctx_update(&context->hmac, nt.data + 16, nt.length - 16u);
    crypto_hmac_ctx_final(&context->hmac, proof);
    // CRYPTO_memcmp takes the same time wherever the bytes differ. The hash is wiped on this way
    // out as well as on the normal one.
    if (CRYPTO_memcmp(proof, nt.data, 16) != 0) {
        OPENSSL_cleanse(hash, sizeof hash);
        return SEC_E_LOGON_DENIED;
    }
    // Same key, new input: the session base key is the HMAC-MD5 of the proof, which the client can
    // compute for itself.
    crypto_hmac_ctx_init_md5(&context->hmac, hash, 16);
    crypto_hmac_ctx_update(&context->hmac, proof, 16);
    crypto_hmac_ctx_final(&context->hmac, context->keys.SessionBaseKey);
    OPENSSL_cleanse(hash, sizeof hash);
    std::memcpy(context->keys.KeyExchangeKey, context->keys.SessionBaseKey, 16);
    if (flags & NTLMSSP_NEGOTIATE_KEY_EXCH) {
        std::memcpy(context->keys.EncryptedRandomSessionKey, key.data, 16);
        ntlm_decrypt_random_session_key(context);
        std::memcpy(context->keys.ExportedSessionKey, context->keys.RandomSessionKey, 16);
    } else {
        std::memcpy(context->keys.ExportedSessionKey, context->keys.KeyExchangeKey, 16);
    }

    context->messages.AuthenticateMessage.assign(p, p + size);
    if (micPresent) {
        // The client computed its MIC with this field at zero, so the kept copy is zeroed too. The
        // received value is still read from the token through p.
        std::memset(context->messages.AuthenticateMessage.data() + micOffset, 0, 16);
        ntlm_compute_message_integrity_check(context, context->messages.MessageIntegrityCheck);
        if (CRYPTO_memcmp(context->messages.MessageIntegrityCheck, p + micOffset, 16) != 0) {
            wpl_log("hrdp.sspi", kYLogLevelDebug, "Message Integrity Check (MIC) verification failed!\n");
            wpl_log("hrdp.sspi", kYLogLevelDebug, "Expected MIC:\n");
            wpl_HexDump(context->messages.MessageIntegrityCheck, 16);
            wpl_log("hrdp.sspi", kYLogLevelDebug, "Actual MIC:\n");
            wpl_HexDump(p + micOffset, 16);
            return SEC_E_MESSAGE_ALTERED;
        }
    }
    ntlm_generate_keys(context);
    context->protocol.state = NTLM_STATE_FINAL;
    return SEC_I_COMPLETE_NEEDED;
}
