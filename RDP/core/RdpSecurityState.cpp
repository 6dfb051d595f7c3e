/*
 * Turns the session keys held in one rdpSecurityState into running ciphers and MACs, and keeps the
 * packet counts both ends must agree on. Starting builds either a pair of RC4 contexts or a pair
 * of triple-DES contexts plus an HMAC, and each later call works in place on the caller's buffer.
 * The order of calls matters because the counts move inside them: a sender makes its MAC before it
 * encrypts, and a receiver decrypts before it checks. The contexts carry cipher state from packet
 * to packet, so a packet skipped or handled twice puts that direction out of step.
 */
#include "RDP/core/RdpSecurityState.h"

#include "RDP/core/RdpSecurity.h"

#include <cstring>

namespace {

const uint8_t kPad1[40] = {0x36, 0x36, 0x36, 0x36, 0x36, 0x36, 0x36, 0x36, 0x36, 0x36, 0x36, 0x36, 0x36, 0x36,
                           0x36, 0x36, 0x36, 0x36, 0x36, 0x36, 0x36, 0x36, 0x36, 0x36, 0x36, 0x36, 0x36, 0x36,
                           0x36, 0x36, 0x36, 0x36, 0x36, 0x36, 0x36, 0x36, 0x36, 0x36, 0x36, 0x36};
const uint8_t kPad2[48] = {0x5C, 0x5C, 0x5C, 0x5C, 0x5C, 0x5C, 0x5C, 0x5C, 0x5C, 0x5C, 0x5C, 0x5C,
                           0x5C, 0x5C, 0x5C, 0x5C, 0x5C, 0x5C, 0x5C, 0x5C, 0x5C, 0x5C, 0x5C, 0x5C,
                           0x5C, 0x5C, 0x5C, 0x5C, 0x5C, 0x5C, 0x5C, 0x5C, 0x5C, 0x5C, 0x5C, 0x5C,
                           0x5C, 0x5C, 0x5C, 0x5C, 0x5C, 0x5C, 0x5C, 0x5C, 0x5C, 0x5C, 0x5C, 0x5C};
const uint8_t kFipsIv[8] = {0x12, 0x34, 0x56, 0x78, 0x90, 0xAB, 0xCD, 0xEF};

// Works one packet through RC4 in place, updating the key first when the interval is used up. With
// an interval of 4096, packets 1 to 4096 run under one key; packet 4097 finds the count at 4096,
// gets a new key and leaves the count at 1. The checksum count is not reset by an update, so the
// salted MAC keeps counting across keys.
bool rc4Step(uint8_t* data, uint32_t length, CryptoRc4* rc4, uint8_t* key, const uint8_t* updateKey,
             uint32_t keyLength, uint32_t* useCount, uint32_t* checksumCount)
{
    if (*useCount >= kRc4KeyUpdateInterval) {
        rdp_security_update_key(key, updateKey, keyLength);
        crypto_rc4_free(*rc4);
        *rc4 = crypto_rc4_init(key, keyLength);
        *useCount = 0;
    }
    // A missing context or a failed cipher call returns before either count moves.
    if (!*rc4 || !crypto_rc4(*rc4, length, data, data)) return false;
    ++*useCount;
    ++*checksumCount;
    return true;
}

// HMAC-SHA1 over the data followed by the packet count as four little-endian bytes, cut to the
// first 8 of 20 bytes. The HMAC context is keyed again for each packet, but it has to exist
// already, which only a start in FIPS mode sees to.
void fipsDigest(rdpSecurityState* security, const uint8_t* data, uint32_t length, uint32_t count,
                uint8_t out[8])
{
    uint8_t word[4];
    uint8_t digest[20];
    rdp_security_write_u32(word, count);
    crypto_hmac_ctx_init_sha1(&security->fipsMac, security->fipsSignKey, 20);
    crypto_hmac_ctx_update(&security->fipsMac, data, length);
    crypto_hmac_ctx_update(&security->fipsMac, word, 4);
    crypto_hmac_ctx_final(&security->fipsMac, digest);
    std::memcpy(out, digest, 8);
}

} // namespace

// Contexts left from an earlier start are freed first, so starting again does not leak them. The
// packet counts are not touched here; rdp_security_state_reset zeroes them.
bool rdp_security_state_start(rdpSecurityState* security, bool fips)
{
    rdp_security_free_ciphers(security);
    if (fips) {
        // These contexts live as long as the encryption does, so the IV serves only the first
        // packet and later ones chain on from the block before.
        security->outboundDes3 = crypto_des3_encrypt_init(security->fipsOutboundKey, kFipsIv);
        security->inboundDes3 = crypto_des3_decrypt_init(security->fipsInboundKey, kFipsIv);
        if (!security->outboundDes3 || !security->inboundDes3 || !crypto_hmac_ctx_new(&security->fipsMac))
            return false;
    } else {
        security->inboundRc4 = crypto_rc4_init(security->inboundKey, security->rc4KeyLength);
        security->outboundRc4 = crypto_rc4_init(security->outboundKey, security->rc4KeyLength);
        if (!security->inboundRc4 || !security->outboundRc4) return false;
    }
    // Reached only once the contexts exist, so a failed start does not switch encryption on.
    security->encryptionOn = true;
    // The salted MAC is agreed in the general capability sets (both sides announce it there);
    // until then every PDU carries the plain MAC, which is what servers check the Client Info
    // and licensing against.
    security->saltedMacOn = false;
    return true;
}

void rdp_security_free_ciphers(rdpSecurityState* security)
{
    crypto_rc4_free(security->inboundRc4);
    crypto_rc4_free(security->outboundRc4);
    crypto_des3_free(security->inboundDes3);
    crypto_des3_free(security->outboundDes3);
    crypto_hmac_ctx_free(&security->fipsMac);
    // With the handles nulled, a later RC4 call or FIPS decrypt returns false instead of using a
    // freed context.
    security->inboundRc4 = nullptr;
    security->outboundRc4 = nullptr;
    security->inboundDes3 = nullptr;
    security->outboundDes3 = nullptr;
}

// The key bytes and rc4KeyLength stay in place; it is the missing contexts that stop further
// enciphering.
void rdp_security_state_reset(rdpSecurityState* security)
{
    rdp_security_free_ciphers(security);
    security->encryptionOn = false;
    security->saltedMacOn = false;
    security->pendingSecurityFlags = 0;
    security->inboundUseCount = security->outboundUseCount = 0;
    security->inboundChecksumCount = security->outboundChecksumCount = 0;
}

void rdp_security_mac_digest(const uint8_t* key, uint32_t keyLength, const uint8_t* data, uint32_t length,
                             const uint32_t* count, uint8_t out[16])
{
    uint8_t word[4];
    uint8_t sha[20];
    CryptoSha1 sha1 = crypto_sha1_init();
    crypto_sha1_update(sha1, key, keyLength);
    crypto_sha1_update(sha1, kPad1, sizeof kPad1);
    rdp_security_write_u32(word, length);
    crypto_sha1_update(sha1, word, 4);
    crypto_sha1_update(sha1, data, length);
    // A null count and a count of 0 give different digests: null adds nothing to the hash, while 0
    // still adds four zero bytes.
    if (count) {
        rdp_security_write_u32(word, *count);
        crypto_sha1_update(sha1, word, 4);
    }
    crypto_sha1_final(sha1, sha);
    CryptoMd5 md5 = crypto_md5_init();
    crypto_md5_update(md5, key, keyLength);
    crypto_md5_update(md5, kPad2, sizeof kPad2);
    crypto_md5_update(md5, sha, sizeof sha);
    crypto_md5_final(md5, out);
}

void rdp_security_mac(rdpSecurityState* security, const uint8_t* data, uint32_t length, uint8_t out[8])
{
    uint8_t digest[16];
    rdp_security_mac_digest(security->signKey, security->rc4KeyLength, data, length, nullptr, digest);
    std::memcpy(out, digest, 8);
}

void rdp_security_salted_mac(rdpSecurityState* security, const uint8_t* data, uint32_t length,
                             bool encrypting, uint8_t out[8])
{
    // The sender asks before rdp_security_encrypt has counted the packet, the receiver after
    // rdp_security_decrypt has. For the first packet the sender uses 0, and the receiver's count
    // is already 1, so 1 - 1 gives the same 0.
    const uint32_t count = encrypting ? security->outboundChecksumCount : security->inboundChecksumCount - 1;
    uint8_t digest[16];
    rdp_security_mac_digest(security->signKey, security->rc4KeyLength, data, length, &count, digest);
    std::memcpy(out, digest, 8);
}

void rdp_security_update_key(uint8_t* key, const uint8_t* updateKey, uint32_t keyLength)
{
    uint8_t sha[20];
    CryptoSha1 sha1 = crypto_sha1_init();
    crypto_sha1_update(sha1, updateKey, keyLength);
    crypto_sha1_update(sha1, kPad1, sizeof kPad1);
    crypto_sha1_update(sha1, key, keyLength);
    crypto_sha1_final(sha1, sha);
    CryptoMd5 md5 = crypto_md5_init();
    crypto_md5_update(md5, updateKey, keyLength);
    crypto_md5_update(md5, kPad2, sizeof kPad2);
    crypto_md5_update(md5, sha, sizeof sha);
    // MD5 writes 16 bytes whatever keyLength is, so the key buffer must hold 16 even for an 8-byte
    // key.
    crypto_md5_final(md5, key);
    CryptoRc4 rc4 = crypto_rc4_init(key, keyLength);
    // The new key is enciphered with itself through a context of its own, leaving the connection's
    // stream alone; rc4Step makes the stream's new context afterwards.
    if (rc4) crypto_rc4(rc4, keyLength, key, key);
    crypto_rc4_free(rc4);
    if (keyLength == 8) std::memcpy(key, kRdpSalt40, 3);
}

bool rdp_security_encrypt(uint8_t* data, uint32_t length, rdpSecurityState* security)
{
    return rc4Step(data, length, &security->outboundRc4, security->outboundKey, security->outboundUpdateKey,
                   security->rc4KeyLength, &security->outboundUseCount, &security->outboundChecksumCount);
}

bool rdp_security_decrypt(uint8_t* data, uint32_t length, rdpSecurityState* security)
{
    return rc4Step(data, length, &security->inboundRc4, security->inboundKey, security->inboundUpdateKey,
                   security->rc4KeyLength, &security->inboundUseCount, &security->inboundChecksumCount);
}

// Reads the outbound count without moving it, so it has to run before rdp_security_fips_encrypt,
// which counts the packet.
void rdp_security_fips_sign(const uint8_t* data, uint32_t length, uint8_t out[8], rdpSecurityState* security)
{
    fipsDigest(security, data, length, security->outboundUseCount, out);
}

bool rdp_security_fips_encrypt(uint8_t* data, uint32_t length, rdpSecurityState* security)
{
    if (!crypto_des3_encrypt(security->outboundDes3, length, data, data)) return false;
    ++security->outboundUseCount;
    return true;
}

bool rdp_security_fips_decrypt(uint8_t* data, uint32_t length, rdpSecurityState* security)
{
    // Decrypting does not count the packet; rdp_security_fips_verify does, and needs the
    // deciphered data.
    return security->inboundDes3 && crypto_des3_decrypt(security->inboundDes3, length, data, data);
}

bool rdp_security_fips_verify(const uint8_t* data, uint32_t length, const uint8_t* signature,
                              rdpSecurityState* security)
{
    uint8_t computed[8];
    fipsDigest(security, data, length, security->inboundUseCount, computed);
    // The count moves on whether or not the signature matches, keeping step with the sender's.
    ++security->inboundUseCount;
    return std::memcmp(computed, signature, 8) == 0;
}
