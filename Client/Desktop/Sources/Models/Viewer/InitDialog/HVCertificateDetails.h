#pragma once
// What the certificate details view shows of a certificate, read from its DER encoding by
// OpenSSL: subject and issuer (RFC 2253 form), the validity dates (UTC) and the SHA-256
// fingerprint of the encoding as colon-separated hex. Bytes that are not one whole certificate
// give nothing.

#include "RizuDuvadudova/YString.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

struct HVCertificateDetails {
    std::string subject;
    std::string issuer;
    std::string notBefore;
    std::string notAfter;
    std::string sha256Fingerprint;

    // Nothing for null, empty or malformed bytes, or bytes left over after the certificate.
    static std::optional<HVCertificateDetails> fromDER(const uint8_t* bytes, size_t length);
    // The SHA-256 of any bytes in the fingerprint's form; empty when it cannot be computed.
    static std::string fingerprintOf(const uint8_t* bytes, size_t length);
};
