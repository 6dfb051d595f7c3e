#pragma once
// Standard RDP security: the security exchange that hands the server our client random, the
// session keys of the 40-bit, 128-bit and FIPS methods, the MAC and salted MAC of PDUs, RC4 with
// its key update every 4096 packets, triple DES with HMAC-SHA1 in FIPS mode, and the key functions
// of the licensing exchange. The cipher state and the functions that work on it alone are the
// core's security state (RdpSecurityState.h).

#include "RDP/core/RdpSecurityState.h"

#include <cstdint>

struct rdpCore;

inline constexpr uint16_t kSecExchangePkt = 0x0001;
inline constexpr uint16_t kSecEncrypt = 0x0008;
inline constexpr uint16_t kSecInfoPkt = 0x0040;
inline constexpr uint16_t kSecLicensePkt = 0x0080;
inline constexpr uint16_t kSecRedirectionPkt = 0x0400;
inline constexpr uint16_t kSecSecureChecksum = 0x0800;
inline constexpr uint16_t kSecAutodetectReq = 0x1000;
inline constexpr uint16_t kSecAutodetectRsp = 0x2000;
inline constexpr uint16_t kSecHeartbeat = 0x4000;

inline constexpr uint32_t kEncryptionMethodNone = 0;
inline constexpr uint32_t kEncryptionMethod40Bit = 1;
inline constexpr uint32_t kEncryptionMethod128Bit = 2;
inline constexpr uint32_t kEncryptionMethod56Bit = 8;
inline constexpr uint32_t kEncryptionMethodFips = 0x10;

// Sends the encrypted client random and sets up the keys and ciphers; false when the server key
// is unusable, the send fails or the method has no keys (56-bit, which we never offer).
bool rdp_security_exchange(rdpCore* core);
bool rdp_security_establish_keys(const uint8_t* clientRandom, rdpCore* core);
// Makes the RC4 or triple-DES contexts from the keys in the core and switches encryption on.
bool rdp_security_start_ciphers(rdpCore* core);

// 21 bytes of key into a 24-byte triple-DES key with odd parity.
void rdp_security_fips_expand_key(const uint8_t in[21], uint8_t out[24]);

// MD5(secret + SHA1(salt + secret + first + second)); secret of 48 bytes, randoms of 32.
void rdp_security_salted_hash(const uint8_t* secret, const uint8_t* salt, uint32_t saltLength,
                              const uint8_t* first, const uint8_t* second, uint8_t out[16]);
// MD5(key + clientRandom + serverRandom).
void rdp_security_final_hash(const uint8_t key[16], const uint8_t* clientRandom,
                             const uint8_t* serverRandom, uint8_t out[16]);
void rdp_security_master_secret(const uint8_t* premaster, const uint8_t* clientRandom,
                                const uint8_t* serverRandom, uint8_t out[48]);
void rdp_security_session_key_blob(const uint8_t* master, const uint8_t* clientRandom,
                                   const uint8_t* serverRandom, uint8_t out[48]);
void rdp_security_mac_salt_key(const uint8_t* blob, uint8_t out[16]);
void rdp_security_licensing_key(const uint8_t* blob, const uint8_t* clientRandom,
                                const uint8_t* serverRandom, uint8_t out[16]);
void rdp_security_licensing_mac(const uint8_t* saltKey, const uint8_t* data, uint32_t length,
                                uint8_t out[16]);
void rdp_security_write_u32(uint8_t* out, uint32_t value);
