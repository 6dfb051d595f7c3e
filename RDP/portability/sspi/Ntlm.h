#pragma once
// The NTLM package's context and the steps of NTLMv2 with extended session security: the three
// messages, the responses and keys, and message signing and sealing.

#include "RDP/portability/sspi/NtlmContextChallenge.h"
#include "RDP/portability/sspi/NtlmContextCredentials.h"
#include "RDP/portability/sspi/NtlmContextKeys.h"
#include "RDP/portability/sspi/NtlmContextMessages.h"
#include "RDP/portability/sspi/NtlmContextState.h"
#include "RDP/portability/sspi/NtlmContextTargetInfo.h"
#include "RDP/portability/sspi/NtlmSecrets.h"
#include "RDP/portability/sspi/Sspi.h"

#include "RDP/encoding/Crypto.h"

// A little-endian 16-bit field of a message.
inline USHORT ntlmU16At(const BYTE* p)
{
    return USHORT(p[0] | (p[1] << 8));
}

inline constexpr UINT NTLMSSP_NEGOTIATE_56 = 0x80000000;
inline constexpr UINT NTLMSSP_NEGOTIATE_KEY_EXCH = 0x40000000;
inline constexpr UINT NTLMSSP_NEGOTIATE_128 = 0x20000000;
inline constexpr UINT NTLMSSP_NEGOTIATE_VERSION = 0x02000000;
inline constexpr UINT NTLMSSP_NEGOTIATE_TARGET_INFO = 0x00800000;
inline constexpr UINT NTLMSSP_NEGOTIATE_EXTENDED_SESSION_SECURITY = 0x00080000;
inline constexpr UINT NTLMSSP_NEGOTIATE_ALWAYS_SIGN = 0x00008000;
inline constexpr UINT NTLMSSP_NEGOTIATE_WORKSTATION_SUPPLIED = 0x00002000;
inline constexpr UINT NTLMSSP_NEGOTIATE_DOMAIN_SUPPLIED = 0x00001000;
inline constexpr UINT NTLMSSP_NEGOTIATE_NTLM = 0x00000200;
inline constexpr UINT NTLMSSP_NEGOTIATE_LM_KEY = 0x00000080;
inline constexpr UINT NTLMSSP_NEGOTIATE_SEAL = 0x00000020;
inline constexpr UINT NTLMSSP_NEGOTIATE_SIGN = 0x00000010;
inline constexpr UINT NTLMSSP_REQUEST_TARGET = 0x00000004;
inline constexpr UINT NTLMSSP_NEGOTIATE_OEM = 0x00000002;
inline constexpr UINT NTLMSSP_NEGOTIATE_UNICODE = 0x00000001;

enum NtlmAvId : USHORT {
    MsvAvEOL = 0,
    MsvAvNbComputerName = 1,
    MsvAvNbDomainName = 2,
    MsvAvDnsComputerName = 3,
    MsvAvDnsDomainName = 4,
    MsvAvDnsTreeName = 5,
    MsvAvFlags = 6,
    MsvAvTimestamp = 7,
    MsvAvSingleHost = 8,
    MsvAvTargetName = 9,
    MsvChannelBindings = 10,
};

struct NtlmContext {
    NtlmContext() = default;
    ~NtlmContext(); // the parts wipe their keys, identity and messages
    NtlmContext(const NtlmContext&) = delete;
    NtlmContext& operator=(const NtlmContext&) = delete;

    NtlmContextState protocol;
    NtlmContextCredentials credentials;
    NtlmContextTargetInfo targetInfo;
    NtlmContextMessages messages;
    NtlmContextChallenge challenge;
    NtlmContextKeys keys;
    crypto_hmac_holder hmac; // one MAC context, re-keyed for each digest
};

// Creation reads the registry's switches; null when memory runs out.
NtlmContext* ntlm_context_create();
void ntlm_context_free(NtlmContext* context);

// Messages. Readers check every field against the token; writers append to out.
SECURITY_STATUS ntlm_write_negotiate(NtlmContext* context, SecBuffer* token);
SECURITY_STATUS ntlm_read_challenge(NtlmContext* context, const SecBuffer* token);
SECURITY_STATUS ntlm_write_authenticate(NtlmContext* context, SecBuffer* token);
SECURITY_STATUS ntlm_read_negotiate(NtlmContext* context, const SecBuffer* token);
SECURITY_STATUS ntlm_write_challenge(NtlmContext* context, SecBuffer* token);
SECURITY_STATUS ntlm_read_authenticate(NtlmContext* context, const SecBuffer* token);

// AV pairs. A list is well formed when its pairs lie inside it and it ends with MsvAvEOL.
bool ntlm_av_list_valid(const BYTE* list, size_t length);
// The value of the first pair with that id, or null (lists are checked first).
const BYTE* ntlm_av_find(const Bytes& list, USHORT id, USHORT* valueLength);
// Appends a pair before the MsvAvEOL the list ends with (an empty list gains one).
void ntlm_av_append(Bytes& list, USHORT id, const void* value, USHORT length);

// Computations over the context's fields.
bool ntlm_ntowfv2(const NtlmContext* context, BYTE hash[16]);
bool ntlm_compute_lm_v2_response(NtlmContext* context);
bool ntlm_compute_ntlm_v2_response(NtlmContext* context);
void ntlm_compute_channel_bindings_hash(NtlmContext* context);
bool ntlm_client_target_info(NtlmContext* context);
void ntlm_encrypt_random_session_key(NtlmContext* context);
void ntlm_decrypt_random_session_key(NtlmContext* context);
void ntlm_generate_keys(NtlmContext* context); // the four keys, and the RC4 states of the role
void ntlm_compute_message_integrity_check(NtlmContext* context, BYTE mic[16]);

// The package's entry points.
SECURITY_STATUS ntlm_encrypt_message(PCtxtHandle handle, ULONG qop, PSecBufferDesc message, ULONG sequence);
SECURITY_STATUS ntlm_decrypt_message(PCtxtHandle handle, PSecBufferDesc message, ULONG sequence, ULONG* qop);
SECURITY_STATUS ntlm_make_signature(PCtxtHandle handle, ULONG qop, PSecBufferDesc message, ULONG sequence);
SECURITY_STATUS ntlm_verify_signature(PCtxtHandle handle, PSecBufferDesc message, ULONG sequence, ULONG* qop);

// Diagnostics written to standard error, not called on the normal path.
struct NTLM_VERSION_INFO;
void ntlm_print_negotiate_flags(UINT flags);
void ntlm_print_av_pairs(const BYTE* list, size_t length);
void ntlm_print_version_info(const NTLM_VERSION_INFO* version);
// The (Len, MaxLen, BufferOffset) field at that offset of a message, and its bytes when they lie inside it.
void ntlm_print_message_field(const char* name, const BYTE* message, size_t size, size_t at);
