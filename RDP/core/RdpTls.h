#pragma once
// Upgrades the transport's byte stream to TLS with the shared TLS stream, keeps the server's
// public key and the "tls-server-end-point" channel bindings for CredSSP and NTLM, and decides
// whether the server's certificate is trusted: by the settings, the system's trust evaluation, or
// by asking the session. Log tag "rdpTls".

#include "RizuDuvadudova/YData.h"
#include "RizuDuvadudova/YInputStream.h"
#include "RizuDuvadudova/YObject.h"
#include "RizuDuvadudova/YOutputStream.h"
#include "RizuDuvadudova/YResult.h"
#include "ZoduDideruz/SSLStream/YSSLCertificate.h"
#include "ZoduDideruz/SSLStream/YSSLStream.h"
#include "ZoduDideruz/SSLStream/YSSLSystemTrust.h"
#include "ZoduDideruz/Sockets/YHostEndpoint.h"

#include <openssl/x509.h>

#include <cstdint>

struct rdpClientSettings;

// RFC 5929 "tls-server-end-point" in the layout of a Windows channel-bindings record: 24 bytes of
// zero address fields, the application data length and offset (32), then the prefix and digest.
struct rdpTlsBindings {
    uint32_t size = 0;
    uint8_t* buffer = nullptr;
};

inline constexpr uint32_t kRdpTlsBindingsOffset = 32;
inline constexpr char kRdpTlsBindingsPrefix[] = "tls-server-end-point:";

class rdpTls : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    rdpTls() = default;
    ~rdpTls() override;
    void* cast(YClassName name) const override;

    YSmartPtr<YInputStream> rawInput;
    YSmartPtr<YOutputStream> rawOutput;
    YSmartPtr<YInputStream> tlsInput;
    YSmartPtr<YOutputStream> tlsOutput;
    YSmartPtr<YHostEndpoint> endpoint;
    YSmartPtr<YData> publicKey;
    rdpClientSettings* settings = nullptr;
    rdpTlsBindings bindings;
    uint8_t certificateFlag = 0;
    uint8_t securityFlag = 0;
    // The TLS stream and the server's certificate, kept for the connection's life.
    YSmartPtr<YSSLStream> stream;
    YSmartPtr<YSSLCertificate> certificate;
};

YSmartPtr<rdpTls> rdp_tls_create(rdpClientSettings* settings, uint8_t certificateFlag, uint8_t securityFlag);
void rdp_tls_set_streams(rdpTls* tls, YInputStream* input, YOutputStream* output, YHostEndpoint* endpoint);
// Handshake and trust: 0 or more on success, negative else (the plaintext streams then stay empty).
YResult tls_connect(rdpTls* tls);
YResult rdp_tls_close(rdpTls* tls);
// The bytes read, 0 when nothing is waiting, -1 on any other failure.
int64_t rdp_tls_read(rdpTls* tls, uint8_t* buffer, int64_t length);
// As rdp_tls_read, but waits on the stream while nothing is there.
int64_t rdp_tls_read_wait(rdpTls* tls, uint8_t* buffer, int64_t length);
// 0 when data came or the wait timed out, -1 on failure.
int32_t rdp_tls_wait(rdpTls* tls);
// Writes everything: the length, or -1.
int64_t rdp_tls_write(rdpTls* tls, const uint8_t* buffer, int64_t length);
YSmartPtr<YSSLSystemTrust> rdp_tls_system_trust();
// The bindings for the certificate, digested with the hash of its signature (SHA-256 for MD5 and
// SHA-1 signatures, and for any the hash of which cannot be told); false when it cannot be made.
bool rdp_tls_bindings_from_certificate(X509* certificate, rdpTlsBindings* bindings);
void rdp_tls_free_bindings(rdpTlsBindings* bindings);
