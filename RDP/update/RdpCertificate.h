#pragma once
// The server certificate blob of standard RDP security and of licensing, in both of its forms:
// the proprietary certificate (an RSA public key blob signed with the terminal-server signing
// key) and an X.509 chain whose last certificate is the server's. The result is the server's RSA
// public key, little-endian as the rest of the stack holds RSA numbers. Log tag "certificate".

#include <cstdint>

struct rdpCertificateEntry {
    uint32_t length;
    uint8_t* bytes;
};

struct rdpCertificateChain {
    uint32_t count;
    rdpCertificateEntry* entries;
};

struct rdpServerCertificate {
    uint8_t* modulus;
    uint32_t modulusLength;
    uint8_t exponent[4];
    rdpCertificateChain* chain;
};

// The sizes of RSA modulus that key exchange and licensing can work with (512 to 4096 bits).
inline constexpr uint32_t kRdpRsaModulusMin = 64;
inline constexpr uint32_t kRdpRsaModulusMax = 512;
inline constexpr uint32_t kRdpProprietarySignatureLength = 72;

class wStream;

// A zeroed record, or null when memory runs out.
rdpServerCertificate* certificate_create();
void certificate_destroy(rdpServerCertificate* certificate);
rdpCertificateChain* certificate_chain_new(uint32_t count);
void certificate_chain_free(rdpCertificateChain* chain);

// True when the blob was read (a blob shorter than 4 bytes is accepted without a key).
bool certificate_parse_server_certificate(rdpServerCertificate* certificate, const uint8_t* blob,
                                          uint32_t length);
// The stream stands behind dwVersion in both.
bool certificate_read_server_proprietary_certificate(rdpServerCertificate* certificate, wStream* s);
bool certificate_parse_x509_chain(rdpServerCertificate* certificate, wStream* s);
// The signature blob at the stream's position over the signed bytes (dwVersion up to the
// signature's blob type).
bool certificate_process_server_public_signature(const uint8_t* signedBytes, uint32_t signedLength,
                                                 wStream* s);
// Modulus and exponent of the DER certificate's RSA key into the record.
bool certificate_parse_x509_public_key(const uint8_t* der, uint32_t length,
                                       rdpServerCertificate* certificate);

// A modulus of kRdpRsaModulusMin to kRdpRsaModulusMax bytes (the key exchange encrypts 32 bytes
// under it) and an exponent that is not zero; logs why not.
bool certificate_key_is_usable(uint32_t modulusLength, const uint8_t exponent[4]);

// The terminal-server signing key, little-endian: 64-byte modulus and 4-byte public exponent.
extern const uint8_t kRdpTsskModulus[64];
extern const uint8_t kRdpTsskExponent[4];
