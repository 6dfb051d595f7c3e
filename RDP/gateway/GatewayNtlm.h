#pragma once
// One NTLM client context for one authentication towards an RD gateway: an HTTP channel's
// authorization (the HTTP flavour, sealing, with the channel's TLS bindings) or the RPC bind (the
// RPC flavour, DCE-style flags). Its user makes the record zero-filled, runs the three legs and
// releases it: step without input (the NEGOTIATE goes out), store the server's challenge in
// inputBuffers[0], step again (the AUTHENTICATE goes out; false marks the last leg).

#include "RDP/portability/sspi/Sspi.h"

struct rdpGatewayNtlm {
    bool http;
    CtxtHandle context;
    ULONG maxTokenSize;
    ULONG contextRequest;
    ULONG contextAttributes;
    TimeStamp expiry;
    SecBuffer inputBuffers[2]; // [0] the incoming token (owned once stored), [1] the bindings
    SecBuffer outputBuffer;    // the outgoing token, owned
    bool haveContext;
    bool haveInputBuffer;
    char* targetName;
    SecBufferDesc inputDesc;
    SecBufferDesc outputDesc;
    CredHandle credentials;
    SecPkgInfoA* packageInfo;
    SecurityFunctionTableA* table;
    SEC_WINNT_AUTH_IDENTITY identity;
    SecPkgContext_Sizes contextSizes;
    const SecPkgContext_Bindings* bindings; // not owned
};

inline constexpr ULONG GATEWAY_NTLM_HTTP_REQUEST = ISC_REQ_CONFIDENTIALITY;
inline constexpr ULONG GATEWAY_NTLM_RPC_REQUEST = ISC_REQ_DELEGATE | ISC_REQ_MUTUAL_AUTH | ISC_REQ_REPLAY_DETECT |
                                                   ISC_REQ_SEQUENCE_DETECT | ISC_REQ_USE_DCE_STYLE;

// Strings are UTF-8; bindings may be null. False (with the failing call's line on standard
// error) leaves the record fit only for release.
bool gateway_ntlm_setup(rdpGatewayNtlm* ntlm, bool http, const char* user, const char* domain, const char* password,
                        const SecPkgContext_Bindings* bindings);
// "service/host" with a service, else the bare host.
bool gateway_ntlm_set_target(rdpGatewayNtlm* ntlm, const char* service, const char* hostname);
// Stores the base64 text of the server's token (the challenge of a 401) as the next step's input:
// false when the text is missing or decodes to nothing.
bool gateway_ntlm_set_input_base64(rdpGatewayNtlm* ntlm, const char* text);
// One leg; true when the package wants another. outputBuffer then holds the token to send.
bool gateway_ntlm_step(rdpGatewayNtlm* ntlm);
// Frees what the record holds (the record itself stays the caller's); the package's handles only
// when set-up got the function table.
void gateway_ntlm_release(rdpGatewayNtlm* ntlm);
