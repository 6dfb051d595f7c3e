#pragma once
// The running state of standard RDP security on one connection: the flags for the next PDU's
// security header, the session keys of both directions, the RC4 or triple-DES cipher state, and the
// counts the key update and the (salted) MACs run on. The keys are made by the security exchange
// (RdpSecurity.h); everything here works on this state alone.

#include "RDP/encoding/Crypto.h"

#include <cstdint>

// RC4 keys are updated after this many packets of their direction.
inline constexpr uint32_t kRc4KeyUpdateInterval = 4096;
// The first three bytes of every 40-bit key.
inline constexpr uint8_t kRdpSalt40[3] = {0xD1, 0x26, 0x9E};

struct rdpSecurityState {
    uint32_t pendingSecurityFlags = 0;
    bool encryptionOn = false;
    bool saltedMacOn = false;
    uint8_t signKey[16] = {};
    uint8_t inboundKey[16] = {};
    uint8_t outboundKey[16] = {};
    uint8_t inboundUpdateKey[16] = {};
    uint8_t outboundUpdateKey[16] = {};
    uint32_t rc4KeyLength = 0;
    CryptoRc4 inboundRc4 = nullptr;
    CryptoRc4 outboundRc4 = nullptr;
    uint32_t inboundUseCount = 0;
    uint32_t outboundUseCount = 0;
    uint32_t inboundChecksumCount = 0;
    uint32_t outboundChecksumCount = 0;
    uint8_t fipsSignKey[20] = {};
    uint8_t fipsOutboundKey[24] = {};
    uint8_t fipsInboundKey[24] = {};
    CryptoDes3 outboundDes3 = nullptr;
    CryptoDes3 inboundDes3 = nullptr;
    crypto_hmac_holder fipsMac;
};

// Makes the triple-DES contexts (fips) or the RC4 ones from the keys and switches encryption on,
// with the plain MAC until the capability sets agree on the salted one.
bool rdp_security_state_start(rdpSecurityState* security, bool fips);
void rdp_security_free_ciphers(rdpSecurityState* security);
// For the next connection: no ciphers, encryption off, no pending flags, the counts from zero.
void rdp_security_state_reset(rdpSecurityState* security);

// MD5(key + pad2 + SHA1(key + pad1 + length + data [+ count])), the MAC of standard security and of
// the licensing exchange.
void rdp_security_mac_digest(const uint8_t* key, uint32_t keyLength, const uint8_t* data, uint32_t length,
                             const uint32_t* count, uint8_t out[16]);
void rdp_security_mac(rdpSecurityState* security, const uint8_t* data, uint32_t length, uint8_t out[8]);
void rdp_security_salted_mac(rdpSecurityState* security, const uint8_t* data, uint32_t length,
                             bool encrypting, uint8_t out[8]);
bool rdp_security_encrypt(uint8_t* data, uint32_t length, rdpSecurityState* security);
bool rdp_security_decrypt(uint8_t* data, uint32_t length, rdpSecurityState* security);
void rdp_security_update_key(uint8_t* key, const uint8_t* updateKey, uint32_t keyLength);

void rdp_security_fips_sign(const uint8_t* data, uint32_t length, uint8_t out[8], rdpSecurityState* security);
bool rdp_security_fips_encrypt(uint8_t* data, uint32_t length, rdpSecurityState* security);
bool rdp_security_fips_decrypt(uint8_t* data, uint32_t length, rdpSecurityState* security);
bool rdp_security_fips_verify(const uint8_t* data, uint32_t length, const uint8_t* signature,
                              rdpSecurityState* security);
