// The RSA public key of a DER certificate, walked with the BER reader: the TBSCertificate's
// elements up to SubjectPublicKeyInfo are skipped by their lengths, then the RSAPublicKey's
// modulus and exponent are taken and turned little-endian.

#include "RDP/update/RdpCertificate.h"

#include "RDP/update/RdpLog.h"
#include "RDP/encoding/Ber.h"
#include "RDP/encoding/Crypto.h"
#include "RDP/portability/wStream.h"

#include <cstdlib>
#include <cstring>

namespace {

const char* const kStepNames[] = {"Certificate tag",
                                  "TBSCertificate",
                                  "Explicit Contextual Tag [0]",
                                  "version",
                                  "CertificateSerialNumber",
                                  "AlgorithmIdentifier",
                                  "Issuer Name",
                                  "Validity",
                                  "Subject Name",
                                  "SubjectPublicKeyInfo Tag",
                                  "subjectPublicKeyInfo::AlgorithmIdentifier",
                                  "subjectPublicKeyInfo::subjectPublicKey",
                                  "RSAPublicKey Tag",
                                  "modulusLength",
                                  "zero padding",
                                  "modulusLength",
                                  "modulus",
                                  "publicExponent length"};

bool skipSequence(wStream* s)
{
    int length = 0;
    if (!ber_read_sequence_tag(s, &length) || !ws_has(s, uint64_t(length))) return false;
    ws_advance(s, uint64_t(length));
    return true;
}

// The step that failed, or -1 when the key was read into modulus and exponent (big-endian).
int walk(wStream* s, uint8_t** modulus, uint32_t* modulusLength, uint8_t exponent[4])
{
    int length = 0;
    unsigned int version = 0;
    unsigned char padding = 0;
    if (!ber_read_sequence_tag(s, &length)) return 0;
    if (!ber_read_sequence_tag(s, &length)) return 1;
    if (!ber_read_contextual_tag(s, 0, &length, BER_CONSTRUCT)) return 2;
    if (!ber_read_integer(s, &version)) return 3;
    if (!ber_read_integer(s, nullptr)) return 4;
    for (int step = 5; step <= 8; ++step)
        if (!skipSequence(s)) return step;
    if (!ber_read_sequence_tag(s, &length)) return 9;
    if (!skipSequence(s)) return 10;
    if (!ber_read_bit_string(s, &length, &padding)) return 11;
    if (!ber_read_sequence_tag(s, &length)) return 12;
    if (!ber_read_integer_length(s, &length)) return 13;
    while (length > 0 && ws_has(s, 1) && ws_peek_u8(s) == 0) {
        ws_advance(s, 1);
        --length;
    }
    if (length <= 0 || !ws_has(s, 1)) return 14;
    if (!ws_has(s, uint64_t(length))) return 15;
    *modulus = static_cast<uint8_t*>(std::malloc(size_t(length)));
    if (!*modulus) return 15;
    ws_get_bytes(s, *modulus, uint64_t(length));
    *modulusLength = uint32_t(length);
    int exponentLength = 0;
    if (!ber_read_integer_length(s, &exponentLength)) return 16;
    if (exponentLength < 1 || exponentLength > 4 || !ws_has(s, uint64_t(exponentLength))) return 17;
    std::memset(exponent, 0, 4);
    ws_get_bytes(s, exponent + 4 - exponentLength, uint64_t(exponentLength));
    return -1;
}

} // namespace

bool certificate_parse_x509_public_key(const uint8_t* der, uint32_t length, rdpServerCertificate* certificate)
{
    YSmartPtr<wStream> s = YMake<wStream>();
    s->initWithBuffer(const_cast<uint8_t*>(der), length, false);
    uint8_t* modulus = nullptr;
    uint32_t modulusLength = 0;
    uint8_t exponent[4] = {};
    const int failed = walk(s.get(), &modulus, &modulusLength, exponent);
    if (failed >= 0) {
        rdp_log("certificate", "error reading when reading certificate: part=%s error=%d\n",
                kStepNames[failed], failed);
        std::free(modulus);
        return false;
    }
    crypto_reverse(modulus, modulusLength);
    crypto_reverse(exponent, 4);
    if (!certificate_key_is_usable(modulusLength, exponent)) {
        std::free(modulus);
        return false;
    }
    std::free(certificate->modulus);
    certificate->modulus = modulus;
    certificate->modulusLength = modulusLength;
    std::memcpy(certificate->exponent, exponent, 4);
    return true;
}
