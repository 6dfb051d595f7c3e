#pragma once
// The TLS object of a Schannel context: an OpenSSL connection over two memory channels, one
// for the bytes from the peer and one for the bytes to send it.

#include "RDP/portability/sspi/Schannel.h"

struct ssl_ctx_st;
struct ssl_st;
struct bio_st;

struct SchannelContext {
    SchannelContext() = default;
    ~SchannelContext();
    SchannelContext(const SchannelContext&) = delete;
    SchannelContext& operator=(const SchannelContext&) = delete;

    bool server = false;
    SCHANNEL_CRED cred{};
    ssl_ctx_st* sslContext = nullptr;
    ssl_st* ssl = nullptr;
    bio_st* fromPeer = nullptr; // owned by the connection
    bio_st* toPeer = nullptr;   // owned by the connection
    bool connected = false;
};

// False (with the failing step's line on standard error) when the object cannot be made.
bool schannel_tls_setup_client(SchannelContext* context);
bool schannel_tls_setup_server(SchannelContext* context, const char* keyPath, const char* certificatePath);

// One handshake step: the input token's bytes go to the connection, and what it has to send
// comes back in the output token. SEC_I_CONTINUE_NEEDED while the handshake goes on (an empty
// output token means it waits for the peer), SEC_E_OK once it is complete and nothing is left to
// send, SEC_E_INTERNAL_ERROR when it failed (an alert for the peer may be in the token).
SECURITY_STATUS schannel_tls_step(SchannelContext* context, PSecBufferDesc input, PSecBufferDesc output);
