/*
 * Parses one DER certificate with OpenSSL and turns its fields into display text. fromDER decodes
 * the bytes, then the name and time helpers print into memory BIOs and copy the text out before
 * the BIO is freed. The fingerprint is taken over the input bytes themselves. A name or time that
 * cannot be printed becomes an empty string, while a failed parse or digest gives no details at
 * all.
 */
#include "Client/Desktop/Sources/Models/Viewer/InitDialog/HVCertificateDetails.h"

#include <openssl/asn1.h>
#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/x509.h>

#include <limits>
#include <memory>

namespace {

struct HVCertificateDetailsFree {
    void operator()(X509* certificate) const { X509_free(certificate); }
    void operator()(BIO* bio) const { BIO_free(bio); }
};

std::string HVCertificateDetailsBIOText(BIO* bio)
{
    char* data = nullptr;
    // The pointer leads into the BIO's own buffer and the text has no terminating zero, so it is
    // copied by length while the BIO is alive.
    long length = BIO_get_mem_data(bio, &data);
    return length > 0 && data ? std::string(data, static_cast<size_t>(length)) : std::string();
}

std::string HVCertificateDetailsName(const X509_NAME* name)
{
    std::unique_ptr<BIO, HVCertificateDetailsFree> bio(BIO_new(BIO_s_mem()));
    // Without ASN1_STRFLGS_ESC_MSB, non-ASCII letters stay UTF-8 instead of becoming backslash
    // escapes.
    if (!bio || !name || X509_NAME_print_ex(bio.get(), name, 0, XN_FLAG_RFC2253 & ~ASN1_STRFLGS_ESC_MSB) < 0) return {};
    return HVCertificateDetailsBIOText(bio.get());
}

std::string HVCertificateDetailsTime(const ASN1_TIME* time)
{
    std::unique_ptr<BIO, HVCertificateDetailsFree> bio(BIO_new(BIO_s_mem()));
    if (!bio || !time || ASN1_TIME_print(bio.get(), time) != 1) return {};
    return HVCertificateDetailsBIOText(bio.get());
}

} // namespace

std::optional<HVCertificateDetails> HVCertificateDetails::fromDER(const uint8_t* bytes, size_t length)
{
    // d2i_X509 takes a long, so a length beyond its range is refused before the cast.
    if (!bytes || length == 0 || length > static_cast<size_t>(std::numeric_limits<long>::max())) return std::nullopt;
    const unsigned char* cursor = bytes;
    std::unique_ptr<X509, HVCertificateDetailsFree> certificate(d2i_X509(nullptr, &cursor, static_cast<long>(length)));
    // d2i_X509 moves cursor past what it parsed: a 900-byte certificate in 910 bytes stops 10
    // short of the end and is refused.
    if (!certificate || cursor != bytes + length) return std::nullopt;
    HVCertificateDetails details;
    details.subject = HVCertificateDetailsName(X509_get_subject_name(certificate.get()));
    details.issuer = HVCertificateDetailsName(X509_get_issuer_name(certificate.get()));
    details.notBefore = HVCertificateDetailsTime(X509_get0_notBefore(certificate.get()));
    details.notAfter = HVCertificateDetailsTime(X509_get0_notAfter(certificate.get()));
    details.sha256Fingerprint = fingerprintOf(bytes, length);
    if (details.sha256Fingerprint.empty()) return std::nullopt;
    return details;
}

std::string HVCertificateDetails::fingerprintOf(const uint8_t* bytes, size_t length)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int digestLength = 0;
    if (EVP_Digest(bytes, length, digest, &digestLength, EVP_sha256(), nullptr) != 1) return {};
    static const char kHex[] = "0123456789ABCDEF";
    std::string fingerprint;
    // The 32 bytes of a SHA-256 give 64 digits and 31 colons, 95 characters; the byte 0x4F becomes
    // "4F".
    for (unsigned int i = 0; i < digestLength; ++i) {
        if (i) fingerprint += ':';
        fingerprint += kHex[digest[i] >> 4];
        fingerprint += kHex[digest[i] & 15];
    }
    return fingerprint;
}
