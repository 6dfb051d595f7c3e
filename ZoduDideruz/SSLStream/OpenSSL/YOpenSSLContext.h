#pragma once
// Engine contexts of TLS sessions: the client's (cipher list and options from the flags, the
// two built-in roots as the only anchors of the engine's own check, no verification during the
// handshake) and the server's (a PEM chain and an RSA key).

#include "RizuDuvadudova/YTypes.h"

#include <openssl/ssl.h>

#include <cstdint>

class YData;

class YOpenSSLContext {
public:
    // 0 with a context reference the caller frees, or -12000 (nothing stored).
    static YResult createClientContext(uint64_t flags, SSL_CTX** context);
    // 0 with a new context, or -1 when the key does not parse, is not RSA or does not fit the
    // leaf. A chain that fails to load is logged and the context is still made.
    static YResult createServerContext(const YData* certificatePEM, const YData* privateKeyPEM,
                                       SSL_CTX** context);
    // The leaf and every further certificate of the PEM as the context's chain: 0 or -1.
    static YResult useCertificateChain(const YData* certificatePEM, SSL_CTX* context);

    // A reference of the context shared by every session with these flags (freed by the caller),
    // or -12000 (nothing stored).
    static YResult makeClientContext(uint64_t flags, SSL_CTX** context);
    // The PEM texts of the built-in roots, in order.
    static const char* const* builtInRoots(int32_t* count);
};
