/*
 * Reads a server's certificate blob into an rdpServerCertificate. The version word selects one of
 * two forms: a proprietary certificate, whose RSA key is followed by a signature, or an X.509
 * chain, whose last entry supplies the key. Parsing stores results as it goes, so a false return
 * can leave the structure partly filled; callers must go by the return value, and
 * certificate_destroy releases whatever was stored.
 */
#include "RDP/update/RdpCertificate.h"

#include "RDP/update/RdpLog.h"
#include "RDP/encoding/Ber.h"
#include "RDP/encoding/Crypto.h"
#include "RDP/encoding/HexDump.h"
#include "RDP/portability/wStream.h"

#include <cstdlib>
#include <cstring>

const uint8_t kRdpTsskModulus[64] = {
    0x3d, 0x3a, 0x5e, 0xbd, 0x72, 0x43, 0x3e, 0xc9, 0x4d, 0xbb, 0xc1, 0x1e, 0x4a, 0xba, 0x5f, 0xcb,
    0x3e, 0x88, 0x20, 0x87, 0xef, 0xf5, 0xc1, 0xe2, 0xd7, 0xb7, 0x6b, 0x9a, 0xf2, 0x52, 0x45, 0x95,
    0xce, 0x63, 0x65, 0x6b, 0x58, 0x3a, 0xfe, 0xef, 0x7c, 0xe7, 0xbf, 0xfe, 0x3d, 0xf6, 0x5c, 0x7d,
    0x6c, 0x5e, 0x06, 0x09, 0x1a, 0xf5, 0x61, 0xbb, 0x20, 0x93, 0x09, 0x5f, 0x05, 0x6d, 0xea, 0x87};
const uint8_t kRdpTsskExponent[4] = {0x5b, 0x7b, 0x88, 0xc0};

namespace {

constexpr const char* kRdpCertificateTag = "certificate";
constexpr uint32_t kRsa1Magic = 0x31415352;
constexpr uint32_t kSignatureLength = 64;
// The fixed fields before the modulus: magic, key length, bit length, data length and exponent, 4
// bytes each.
constexpr uint32_t kKeyBlobHeader = 20;

bool keepModulus(rdpServerCertificate* c, const uint8_t* bytes, uint32_t length)
{
    // The copy is made before the old modulus is freed, so a failed allocation leaves the
    // certificate's pointer and length as they were.
    uint8_t* copy = static_cast<uint8_t*>(std::malloc(length));
    if (!copy) return false;
    std::memcpy(copy, bytes, length);
    std::free(c->modulus);
    c->modulus = copy;
    c->modulusLength = length;
    return true;
}

// Returns false so that a parser can log and fail in one statement. The number tells the stage: 1
// for the algorithm ids, 2 for the key blob's type, 3 for its contents, 4 for the signature blob's
// type.
bool proprietaryError(int number)
{
    rdp_log(kRdpCertificateTag, "certificate_read_server_proprietary_certificate: parse error %d\n", number);
    return false;
}

} // namespace

bool certificate_key_is_usable(uint32_t modulusLength, const uint8_t exponent[4])
{
    if (modulusLength < kRdpRsaModulusMin || modulusLength > kRdpRsaModulusMax) {
        rdp_log(kRdpCertificateTag, "unusable RSA modulus of %u bytes (%u to %u allowed)", modulusLength, kRdpRsaModulusMin,
                kRdpRsaModulusMax);
        return false;
    }
    // OR-ing the bytes finds a zero exponent whatever their order.
    if ((exponent[0] | exponent[1] | exponent[2] | exponent[3]) == 0) {
        rdp_log(kRdpCertificateTag, "RSA public exponent is zero");
        return false;
    }
    return true;
}

rdpServerCertificate* certificate_create()
{
    // Zero-filled, so chain and modulus start as null and certificate_destroy works at any stage
    // of parsing. Null means out of memory.
    return static_cast<rdpServerCertificate*>(std::calloc(1, sizeof(rdpServerCertificate)));
}

void certificate_destroy(rdpServerCertificate* certificate)
{
    if (!certificate) return;
    certificate_chain_free(certificate->chain);
    std::free(certificate->modulus);
    std::free(certificate);
}

// A count of 0 gives a valid chain with null entries. The entries are zeroed, so
// certificate_chain_free can release a chain that was filled only in part.
rdpCertificateChain* certificate_chain_new(uint32_t count)
{
    rdpCertificateChain* chain =
        static_cast<rdpCertificateChain*>(std::calloc(1, sizeof(rdpCertificateChain)));
    if (!chain) return nullptr;
    if (count) {
        chain->entries = static_cast<rdpCertificateEntry*>(std::calloc(count, sizeof(rdpCertificateEntry)));
        if (!chain->entries) {
            std::free(chain);
            return nullptr;
        }
    }
    chain->count = count;
    return chain;
}

void certificate_chain_free(rdpCertificateChain* chain)
{
    if (!chain) return;
    for (uint32_t i = 0; i < chain->count; ++i)
        std::free(chain->entries[i].bytes);
    std::free(chain->entries);
    std::free(chain);
}

bool certificate_parse_server_certificate(rdpServerCertificate* certificate, const uint8_t* blob,
                                          uint32_t length)
{
    if (length < 4) return true;
    YSmartPtr<wStream> s = YMake<wStream>();
    s->initWithBuffer(const_cast<uint8_t*>(blob), length, false);
    // The top bit is masked off before the comparison, so 0x80000002 is read as version 2.
    const uint32_t version = ws_get_u32(s.get()) & 0x7FFFFFFF;
    if (version == 1) return certificate_read_server_proprietary_certificate(certificate, s.get());
    if (version == 2) return certificate_parse_x509_chain(certificate, s.get());
    rdp_log(kRdpCertificateTag, "invalid certificate chain version:%d\n", int(version));
    return false;
}

bool certificate_read_server_proprietary_certificate(rdpServerCertificate* certificate, wStream* s)
{
    // The signature also covers the 4-byte version, so this must be called with the cursor just
    // past it.
    const uint8_t* signedStart = s->cursor - 4;
    // Covers the two algorithm ids and the key blob's type and length: 4 + 4 + 2 + 2 bytes.
    if (!ws_has(s, 12)) return false;
    const uint32_t sigAlgId = ws_get_u32(s);
    const uint32_t keyAlgId = ws_get_u32(s);
    if (sigAlgId != 1 || keyAlgId != 1) return proprietaryError(1);
    if (ws_get_u16(s) != 6) return proprietaryError(2);
    const uint16_t blobLength = ws_get_u16(s);
    if (blobLength > ws_remaining(s)) return false;
    // Guarantees that the fixed fields read below lie inside the blob, which is why they need no
    // checks of their own.
    if (blobLength < kKeyBlobHeader) return proprietaryError(3);
    const uint64_t blobEnd = ws_position(s) + blobLength;
    if (ws_get_u32(s) != kRsa1Magic) {
        rdp_log(kRdpCertificateTag, "gcc_process_server_public_key: magic error\n");
        return proprietaryError(3);
    }
    const uint32_t keyLength = ws_get_u32(s);
    ws_advance(s, 8); // bitlen, datalen
    uint8_t exponent[4];
    ws_get_bytes(s, exponent, 4);
    // The modulus must lie inside the key blob, whatever the remaining data holds.
    if (keyLength < 8 || keyLength > blobEnd - ws_position(s)) return proprietaryError(3);
    // The key length counts 8 trailing bytes that are not part of the modulus: 264 means a modulus
    // of 256 bytes. The subtraction cannot wrap, because lengths below 8 were refused above.
    if (!certificate_key_is_usable(keyLength - 8, exponent)) return proprietaryError(3);
    std::memcpy(certificate->exponent, exponent, 4);
    if (!keepModulus(certificate, s->cursor, keyLength - 8)) return false;
    // Skips the 8 trailing bytes and anything else left in the blob, so that signedLength covers
    // it whole. With a blob of 284 bytes it is 4 + 12 + 284 = 300.
    ws_move_to(s, blobEnd);
    const uint32_t signedLength = uint32_t(s->cursor - signedStart);
    if (!ws_has(s, 4)) return false;
    if (ws_get_u16(s) != 8) return proprietaryError(4);
    const uint16_t signatureLength = ws_get_u16(s);
    if (signatureLength > ws_remaining(s)) return false;
    if (signatureLength != kRdpProprietarySignatureLength) {
        rdp_log(
            kRdpCertificateTag,
            "certificate_process_server_public_signature: invalid signature length (got %d, expected %d)\n",
            int(signatureLength), int(kRdpProprietarySignatureLength));
        return false;
    }
    return certificate_process_server_public_signature(signedStart, signedLength, s);
}

// Hashes the signed bytes with MD5, applies the fixed public key to the signature and compares the
// result with the expected padding. The stream must stand at the first signature byte.
bool certificate_process_server_public_signature(const uint8_t* signedBytes, uint32_t signedLength,
                                                 wStream* s)
{
    if (!ws_has(s, kRdpProprietarySignatureLength)) return false;
    uint8_t hash[16];
    CryptoMd5 md5 = crypto_md5_init();
    if (!md5) return false;
    crypto_md5_update(md5, signedBytes, signedLength);
    crypto_md5_final(md5, hash);
    uint8_t signature[kRdpProprietarySignatureLength];
    ws_get_bytes(s, signature, sizeof signature);
    uint8_t decrypted[kSignatureLength] = {};
    bool valid =
        crypto_rsa_public_decrypt(signature, int(kSignatureLength), kSignatureLength, kRdpTsskModulus,
                                  kRdpTsskExponent, decrypted) == int(kSignatureLength);
    // Only the first 64 bytes go through RSA; the rest of the signature field must be zero.
    for (uint32_t i = kSignatureLength; i < sizeof signature; ++i)
        valid = valid && signature[i] == 0;
    // The decrypted block must hold the 16-byte hash, a zero at 16, 0xFF from 17 to 61 and a one
    // at 62. Each test is joined to the earlier result, so one failure anywhere decides the
    // outcome.
    valid =
        valid && std::memcmp(decrypted, hash, sizeof hash) == 0 && decrypted[16] == 0 && decrypted[62] == 1;
    for (uint32_t i = 17; i < 62; ++i)
        valid = valid && decrypted[i] == 0xFF;
    if (!valid) rdp_log(kRdpCertificateTag, "certificate_process_server_public_signature: invalid signature\n");
    return valid;
}

bool certificate_parse_x509_chain(rdpServerCertificate* certificate, wStream* s)
{
    if (!ws_has(s, 4)) return false;
    const uint32_t count = ws_get_u32(s);
    // Each certificate takes at least its 4-byte length: a larger count cannot be real, and is
    // refused before the chain is sized from it.
    if (count > ws_remaining(s) / 4) {
        rdp_log(kRdpCertificateTag, "certificate chain of %u certificates in %u bytes", count, uint32_t(ws_remaining(s)));
        return false;
    }
    rdpCertificateChain* chain = certificate_chain_new(count);
    if (!chain) return false;
    certificate_chain_free(certificate->chain);
    // Attached before it is filled, so the early returns below need no cleanup: the certificate
    // already owns the entries read so far.
    certificate->chain = chain;
    for (uint32_t i = 0; i < count; ++i) {
        if (!ws_has(s, 4)) return false;
        const uint32_t length = ws_get_u32(s);
        if (length > ws_remaining(s)) return false;
        // Asks for at least one byte, because malloc(0) may return null and an empty entry would
        // then look like a failed allocation.
        uint8_t* bytes = static_cast<uint8_t*>(std::malloc(length ? length : 1));
        if (!bytes) return false;
        ws_get_bytes(s, bytes, length);
        chain->entries[i] = {length, bytes};
        // Only the last entry's key goes into the certificate. In a chain of three, entry 0 is
        // just stored, entry 1 is test-read below and entry 2 supplies the key.
        if (i + 1 == count) return certificate_parse_x509_public_key(bytes, length, certificate);
        if (i + 2 == count) {
            // The entry before the last must have a readable key too, but it is parsed into a
            // throwaway certificate so that its key never reaches the real one.
            rdpServerCertificate* scratch = certificate_create();
            const bool read = scratch && certificate_parse_x509_public_key(bytes, length, scratch);
            certificate_destroy(scratch);
            if (!read) {
                rdp_log(kRdpCertificateTag, "failed to read License Server, content follows:\n");
                wpl_HexDump(bytes, length);
                return false;
            }
        }
    }
    return true;
}
