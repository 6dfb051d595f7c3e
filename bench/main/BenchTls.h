#pragma once
// The TLS server side of the TLS benchmarks.

#include <openssl/ssl.h>

namespace halvane::bench {

// A server context with a self-signed 2048-bit RSA certificate for "localhost" and no session
// tickets, made once.
SSL_CTX* selfSignedServerContext();

} // namespace halvane::bench
