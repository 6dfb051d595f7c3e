/*
 * Runs a client TLS handshake over a pair of raw streams and offers the plaintext side for reading
 * and writing. rdp_tls_create and rdp_tls_set_streams come before tls_connect, which shakes hands,
 * takes the server's certificate, derives the channel bindings and the public key from it, and
 * settles trust last. The plaintext streams are set only when all of that succeeded, and the read,
 * wait and write calls return -1 without them, so a refused connection carries no data.
 */
#include "RDP/core/RdpTls.h"

#include "RDP/core/RdpInstance.h"
#include "RDP/update/RdpSettings.h"

#include "RizuDuvadudova/YArray.h"
#include "RizuDuvadudova/YMutableArray.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YString.h"

#include <openssl/evp.h>
#include <openssl/objects.h>

#include <cstdlib>
#include <cstring>

const YClassName rdpTls::kClassName = "rdpTls";

namespace {

constexpr const char* kRdpTlsTag = "rdpTls";
// No compression, 4 (no effect), no empty fragments, no verification by the stream: this layer
// decides trust. 256 (no effect either) marks TLS as the negotiated protocol.
constexpr uint64_t kStreamOptions =
    kYSSLFlagNoCompression | 0x04 | kYSSLFlagNoEmptyFragments | kYSSLFlagNoVerify;
constexpr uint64_t kSecurityOption = 0x100;
constexpr uint32_t kBindingsHeader = 24;
constexpr uint32_t kPrefixLength = sizeof kRdpTlsBindingsPrefix - 1;

void log(const char* text)
{
    YLog(kRdpTlsTag, nullptr, kYLogLevelDebug, "%s", text);
}

// RFC 5929: the certificate's signature hash, SHA-256 in place of MD5 and SHA-1.
const EVP_MD* bindingsDigest(X509* certificate)
{
    // A signature scheme without a separate hash leaves this undefined, and a hash OpenSSL cannot
    // look up gives null below; both end in SHA-256.
    int digestNid = NID_undef;
    if (!X509_get_signature_info(certificate, &digestNid, nullptr, nullptr, nullptr)) return EVP_sha256();
    if (digestNid == NID_md5 || digestNid == NID_sha1 || digestNid == NID_undef) return EVP_sha256();
    const EVP_MD* digest = EVP_get_digestbynid(digestNid);
    return digest ? digest : EVP_sha256();
}

void putU32(uint8_t* p, uint32_t v)
{
    // Low byte first, whatever the machine's own order: 32 is stored as 20 00 00 00.
    for (int i = 0; i < 4; ++i)
        p[i] = uint8_t(v >> (8 * i));
}

// The certificate the handshake bound, then the rest of what the peer sent: the intermediates the
// verification may use on the way to a trusted root, never trusted themselves.
YSmartPtr<YArray> peerChain(rdpTls* tls)
{
    YSmartPtr<YMutableArray> chain = YMutableArray::array();
    chain->addObject(tls->certificate.get());
    YSmartPtr<YArray> sent = tls->stream ? tls->stream->peerCertificateChain() : nullptr;
    // Index 0 is the server's own certificate, which was added above, so the copy begins at 1.
    for (uint64_t i = 1; sent && i < sent->count(); ++i) chain->addObject(sent->objectAtIndex(i));
    return chain;
}

// Asks in order: the ignoreCert setting, the system's trust, then the session. An evaluation that
// fails or says no does not end the connection by itself; it leads to the question. With no
// instance or no ops there is nobody to ask, and the certificate is refused.
bool isTrusted(rdpTls* tls)
{
    if (tls->settings && tls->settings->ignoreCert) return true;
    YSmartPtr<YString> host = tls->endpoint ? tls->endpoint->host() : nullptr;
    if (YSmartPtr<YSSLSystemTrust> trust = rdp_tls_system_trust()) {
        int32_t verdict = kYSSLTrustOther;
        YSmartPtr<YArray> chain = peerChain(tls);
        // The stand-in answers "unspecified" for a chain its roots verify: that is trust too.
        if (trust->evaluate(chain.get(), host.get(), &verdict) == 0 &&
            (verdict == kYSSLTrustProceed || verdict == kYSSLTrustUnspecified))
            return true;
    }
    rdpInstance* instance = tls->settings ? tls->settings->owner : nullptr;
    if (!instance || !instance->ops) return false;
    return instance->ops->acceptServerCertificate(tls->endpoint.get(), tls->certificate.get(),
                                                  tls->certificateFlag);
}

} // namespace

rdpTls::~rdpTls()
{
    rdp_tls_free_bindings(&bindings);
}

void* rdpTls::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

YSmartPtr<rdpTls> rdp_tls_create(rdpClientSettings* settings, uint8_t certificateFlag, uint8_t securityFlag)
{
    YSmartPtr<rdpTls> tls = YMake<rdpTls>();
    // A plain pointer that owns nothing: the settings must stay alive while tls_connect reads
    // ignoreCert and the owner through it.
    tls->settings = settings;
    tls->certificateFlag = certificateFlag;
    tls->securityFlag = securityFlag;
    return tls;
}

void rdp_tls_set_streams(rdpTls* tls, YInputStream* input, YOutputStream* output, YHostEndpoint* endpoint)
{
    tls->rawInput = input;
    tls->rawOutput = output;
    tls->endpoint = endpoint;
}

YResult tls_connect(rdpTls* tls)
{
    // Cleared first, so that a repeated call that fails does not leave the plaintext streams of an
    // earlier connection in use.
    tls->tlsInput = nullptr;
    tls->tlsOutput = nullptr;
    tls->stream = YSSLStream::create();
    if (!tls->stream) return -1;
    YSmartPtr<YString> host = tls->endpoint ? tls->endpoint->host() : nullptr;
    const uint64_t options = kStreamOptions | (tls->securityFlag ? kSecurityOption : 0);
    YResult result = tls->stream->openClient(tls->rawInput.get(), tls->rawOutput.get(), host.get(), options);
    if (result < 0) return result;
    log("TLS handshake started");
    result = tls->stream->handshake();
    // The stream's own code is passed on, because the transport tells a time-out from other
    // failures by it.
    if (result < 0) {
        log("TLS handshake failed");
        return result;
    }
    log("TLS handshake finished");
    tls->certificate = tls->stream->peerCertificate();
    YSmartPtr<YData> der = tls->certificate ? tls->certificate->derData() : nullptr;
    const unsigned char* cursor = der ? static_cast<const unsigned char*>(der->bytes()) : nullptr;
    // d2i_X509 moves the pointer it is given, hence the separate cursor. The result belongs to
    // this function and is freed once the bindings have been made from it.
    X509* x509 = cursor ? d2i_X509(nullptr, &cursor, long(der->length())) : nullptr;
    if (!x509) {
        log("tls_connect: tls_get_certificate failed to return the server certificate.\n");
        return -1;
    }
    const bool bound = rdp_tls_bindings_from_certificate(x509, &tls->bindings);
    X509_free(x509);
    if (!bound) return -1;
    tls->publicKey = tls->certificate->publicKey();
    if (!tls->publicKey) {
        log("tls_connect: failed to return the server public key.\n");
        return -1;
    }
    if (!isTrusted(tls)) {
        log("tls_connect: certificate not trusted, aborting.\n");
        return -1;
    }
    tls->tlsInput = tls->stream->inputStream();
    tls->tlsOutput = tls->stream->outputStream();
    return result;
}

YResult rdp_tls_close(rdpTls*)
{
    return 0;
}

int64_t rdp_tls_read(rdpTls* tls, uint8_t* buffer, int64_t length)
{
    if (!tls->tlsInput || length < 0) return -1;
    uint64_t count = 0;
    const YResult result = tls->tlsInput->read(buffer, uint64_t(length), &count);
    if (result == 0) return int64_t(count);
    if (result == kYResultSocketEmpty) return 0;
    // Bytes that came with the end are handed over first; an end without bytes falls through to
    // -1.
    if (result == kYResultEOF && count > 0) return int64_t(count);
    return -1;
}

int32_t rdp_tls_wait(rdpTls* tls)
{
    if (!tls->tlsInput) return -1;
    // A time-out counts as 0, so rdp_tls_read_wait tries its read again after each wait of this
    // length and has no overall limit of its own.
    const YResult result = tls->tlsInput->waitForBytes(1.0);
    if (result == 0 || result == kYResultTimeout || result == kYResultSocketEmpty) return 0;
    return -1;
}

int64_t rdp_tls_read_wait(rdpTls* tls, uint8_t* buffer, int64_t length)
{
    for (;;) {
        const int64_t got = rdp_tls_read(tls, buffer, length);
        // May return fewer bytes than asked for. A zero length leaves at once, since a read of
        // nothing gives 0 and would keep the loop waiting.
        if (got != 0 || length == 0) return got;
        if (rdp_tls_wait(tls) < 0) return -1;
    }
}

int64_t rdp_tls_write(rdpTls* tls, const uint8_t* buffer, int64_t length)
{
    if (!tls->tlsOutput || length < 0) return -1;
    return tls->tlsOutput->write(buffer, uint64_t(length)) == 0 ? length : -1;
}

YSmartPtr<YSSLSystemTrust> rdp_tls_system_trust()
{
    return YSSLSystemTrust::create();
}

bool rdp_tls_bindings_from_certificate(X509* certificate, rdpTlsBindings* bindings)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int digestLength = 0;
    if (!X509_digest(certificate, bindingsDigest(certificate), digest, &digestLength)) return false;
    // With SHA-256 the data is 21 + 32 = 53 bytes and the whole buffer 85; with SHA-384 they are
    // 69 and 101.
    const uint32_t dataLength = kPrefixLength + digestLength;
    const uint32_t size = kRdpTlsBindingsOffset + dataLength;
    // The zeroed memory supplies the 24 bytes of empty address fields, which nothing below writes.
    auto* buffer = static_cast<uint8_t*>(std::calloc(1, size));
    if (!buffer) return false;
    putU32(buffer + kBindingsHeader, dataLength);
    putU32(buffer + kBindingsHeader + 4, kRdpTlsBindingsOffset);
    std::memcpy(buffer + kRdpTlsBindingsOffset, kRdpTlsBindingsPrefix, kPrefixLength);
    std::memcpy(buffer + kRdpTlsBindingsOffset + kPrefixLength, digest, digestLength);
    // The old bindings go only when the new ones are complete, so a failure above leaves them as
    // they were.
    rdp_tls_free_bindings(bindings);
    bindings->buffer = buffer;
    bindings->size = size;
    return true;
}

void rdp_tls_free_bindings(rdpTlsBindings* bindings)
{
    // Resetting both fields lets this run twice, as when the destructor follows an explicit call.
    std::free(bindings->buffer);
    bindings->buffer = nullptr;
    bindings->size = 0;
}
