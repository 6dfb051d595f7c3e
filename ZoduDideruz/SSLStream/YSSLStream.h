#pragma once
// A TLS session over any pair of library streams, as client or server, handing out a plaintext
// input and output stream. Every user makes one through `create`, which asks the class factory
// for the registered back end.
//
// Results besides the shared codes (0, -1, -3, -101, -102, -103): the TLS codes below. A caller
// that lets the user accept a certificate opens with kYSSLFlagNoVerify, reads peerCertificate
// and decides itself.

#include "RizuDuvadudova/YObject.h"
#include "RizuDuvadudova/YSelectorMethod.h"

#include <cstdint>

class YArray;
class YData;
class YInputStream;
class YOutputStream;
class YRunLoop;
class YSSLCertificate;
class YString;

// Flags of openClient; bits not listed have no effect.
inline constexpr uint64_t kYSSLFlagAnonymous = 0x01;
inline constexpr uint64_t kYSSLFlagNoCompression = 0x02;
inline constexpr uint64_t kYSSLFlagNoEmptyFragments = 0x08;
inline constexpr uint64_t kYSSLFlagNoVerify = 0x10;
inline constexpr uint64_t kYSSLFlagAllCiphers = 0x20;
inline constexpr uint64_t kYSSLFlagNoTLS1 = 0x200;
inline constexpr uint64_t kYSSLFlagNoTLS1_1 = 0x400;
inline constexpr uint64_t kYSSLFlagNoLegacyServerConnect = 0x800;

// Handshake failed, a built-in root did not parse, or the peer sent no certificate.
inline constexpr YResult kYSSLErrorNegotiation = -12000;
// The chain does not verify against the built-in roots.
inline constexpr YResult kYSSLErrorChain = -12001;
// The common name does not match the host (also: no host to check against).
inline constexpr YResult kYSSLErrorCommonName = -12002;
// The peer's certificate is self-signed.
inline constexpr YResult kYSSLErrorSelfSigned = -12003;
// None of the DNS alternative names matches the host.
inline constexpr YResult kYSSLErrorAltName = -12004;

class YSSLStream : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    // Called once with the handshake's result.
    using HandshakeCompletion = YSelectorMethod<YResult>;

    void* cast(YClassName name) const override;

    // A new stream of the registered back end; null when none is registered.
    static YSmartPtr<YSSLStream> create();

    // Prepares a client session; nothing is sent until the first handshake step, read or write.
    // The host name is what the peer's certificate is checked against (and, when it is a name,
    // sent as server name indication).
    virtual YResult openClient(YInputStream* input, YOutputStream* output, const YString* hostName,
                               uint64_t flags) = 0;
    // A server session with a PEM certificate chain (leaf first) and an RSA private key in PEM:
    // 0, or -1 when the key does not parse, is not RSA or does not fit the certificate.
    virtual YResult openServer(YInputStream* input, YOutputStream* output, const YData* certificatePEM,
                               const YData* privateKeyPEM) = 0;
    // Runs the whole handshake (and the peer check) synchronously; any negative value is a failure.
    virtual YResult handshake() = 0;
    // Runs the handshake on the loop; the completion gets the result on the loop's thread.
    virtual void handshakeAsync(YRunLoop* runLoop, HandshakeCompletion* completion) = 0;
    // Stops waiting for the peer and drops pending asynchronous writes of the underlying output.
    virtual YResult cancelHandshake() = 0;
    // The plaintext sides; null before an open.
    virtual YSmartPtr<YInputStream> inputStream() const = 0;
    virtual YSmartPtr<YOutputStream> outputStream() const = 0;
    // The peer's certificate, null when there is none.
    virtual YSmartPtr<YSSLCertificate> peerCertificate() const = 0;
    // The certificates the peer sent (YSSLCertificate), its own first, as YSSLSystemTrust takes
    // them; empty when there are none.
    virtual YSmartPtr<YArray> peerCertificateChain() const = 0;

protected:
    YSSLStream() = default;
};
