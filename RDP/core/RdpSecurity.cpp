/*
 * Derives the keys of standard RDP security and sends the client's half of the secret they come
 * from. The exchange checks the server's method and public key, makes a 32-byte client random,
 * sends it RSA-encrypted, then derives the session keys and starts the ciphers, in that order.
 * Both randoms feed the derivation, and the keys land in the core's security state, from which the
 * cipher start takes them. The licensing functions reuse the same hashes but write only to the
 * caller's buffers.
 */
#include "RDP/core/RdpSecurity.h"
#include "RDP/portability/WinLog.h"

#include "RDP/core/RdpCore.h"
#include "RDP/update/RdpLog.h"
#include "RDP/core/RdpMcs.h"
#include "RDP/core/RdpShare.h"
#include "RDP/encoding/Crypto.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr const char* kRdpSecurityTag = "rdp";

// Mirrors the byte, bit 0 to bit 7 and so on: 0x16 becomes 0x68.
uint8_t reversedBits(uint8_t b)
{
    uint8_t r = 0;
    for (int i = 0; i < 8; ++i)
        if (b & (1 << i)) r |= uint8_t(0x80 >> i);
    return r;
}

// Replaces bit 0 so that the number of set bits is odd: 0x06 has two and becomes 0x07, while 0xFE
// has seven and stays.
uint8_t withOddParity(uint8_t b)
{
    const uint8_t high = b & 0xFE;
    return uint8_t(high | (__builtin_popcount(high) % 2 == 0 ? 1 : 0));
}

void sha1Of(const uint8_t* a, uint32_t aLength, const uint8_t* b, uint32_t bLength, uint8_t out[20])
{
    CryptoSha1 sha1 = crypto_sha1_init();
    crypto_sha1_update(sha1, a, aLength);
    crypto_sha1_update(sha1, b, bLength);
    crypto_sha1_final(sha1, out);
}

// Three salted hashes of the secret over "X", "YY", "ZZZ" (or "A", "BB", "CCC").
void tripleHash(const uint8_t* secret, char first, const uint8_t* r1, const uint8_t* r2, uint8_t out[48])
{
    for (uint32_t i = 0; i < 3; ++i) {
        uint8_t salt[3];
        // Round i repeats the letter first + i in i + 1 bytes: with 'A', the last round salts with
        // "CCC" and fills out[32] to out[47].
        std::memset(salt, first + char(i), i + 1);
        rdp_security_salted_hash(secret, salt, i + 1, r1, r2, out + 16 * i);
    }
}

void establishFipsKeys(const uint8_t* cr, const uint8_t* sr, rdpCore* core)
{
    wpl_log("hrdp.core", kYLogLevelDebug, "%s", "FIPS Compliant encryption level.\n");
    core->settings->fastPathInputOn = false;
    uint8_t e[21];
    uint8_t d[21];
    // The second halves of the two randoms make the outbound key and the first halves the inbound
    // one.
    sha1Of(cr + 16, 16, sr + 16, 16, e);
    sha1Of(cr, 16, sr, 16, d);
    // SHA-1 gives 20 bytes but the expansion needs 21 (168 bits, 24 groups of 7), so the first
    // byte is repeated at the end.
    e[20] = e[0];
    d[20] = d[0];
    rdp_security_fips_expand_key(e, core->security.fipsOutboundKey);
    rdp_security_fips_expand_key(d, core->security.fipsInboundKey);
    // Only the 20 digest bytes of each are hashed, inbound before outbound; the repeated byte
    // stays out.
    sha1Of(d, 20, e, 20, core->security.fipsSignKey);
}

} // namespace

// Little-endian whatever the host's byte order: 0x01020304 is stored as 04 03 02 01.
void rdp_security_write_u32(uint8_t* out, uint32_t value)
{
    out[0] = uint8_t(value);
    out[1] = uint8_t(value >> 8);
    out[2] = uint8_t(value >> 16);
    out[3] = uint8_t(value >> 24);
}

// Always reads 48 bytes of secret and 32 of each random, so shorter buffers must not be passed.
// Swapping first and second gives another result.
void rdp_security_salted_hash(const uint8_t* secret, const uint8_t* salt, uint32_t saltLength,
                              const uint8_t* first, const uint8_t* second, uint8_t out[16])
{
    uint8_t sha[20];
    CryptoSha1 sha1 = crypto_sha1_init();
    crypto_sha1_update(sha1, salt, saltLength);
    crypto_sha1_update(sha1, secret, 48);
    crypto_sha1_update(sha1, first, 32);
    crypto_sha1_update(sha1, second, 32);
    crypto_sha1_final(sha1, sha);
    CryptoMd5 md5 = crypto_md5_init();
    crypto_md5_update(md5, secret, 48);
    crypto_md5_update(md5, sha, sizeof sha);
    crypto_md5_final(md5, out);
}

void rdp_security_final_hash(const uint8_t key[16], const uint8_t* clientRandom, const uint8_t* serverRandom,
                             uint8_t out[16])
{
    CryptoMd5 md5 = crypto_md5_init();
    crypto_md5_update(md5, key, 16);
    crypto_md5_update(md5, clientRandom, 32);
    crypto_md5_update(md5, serverRandom, 32);
    crypto_md5_final(md5, out);
}

void rdp_security_master_secret(const uint8_t* premaster, const uint8_t* clientRandom,
                                const uint8_t* serverRandom, uint8_t out[48])
{
    tripleHash(premaster, 'A', clientRandom, serverRandom, out);
}

// Differs from the master secret in the order of the randoms: the server's comes first here. The
// session keys made in rdp_security_establish_keys use the 'X' salts and the client's random first
// instead.
void rdp_security_session_key_blob(const uint8_t* master, const uint8_t* clientRandom,
                                   const uint8_t* serverRandom, uint8_t out[48])
{
    tripleHash(master, 'A', serverRandom, clientRandom, out);
}

// The 48-byte blob is shared out by position: bytes 0 to 15 are the MAC salt key, and bytes 16 to
// 31 go into the licensing key.
void rdp_security_mac_salt_key(const uint8_t* blob, uint8_t out[16])
{
    std::memcpy(out, blob, 16);
}

void rdp_security_licensing_key(const uint8_t* blob, const uint8_t* clientRandom, const uint8_t* serverRandom,
                                uint8_t out[16])
{
    rdp_security_final_hash(blob + 16, clientRandom, serverRandom, out);
}

void rdp_security_licensing_mac(const uint8_t* saltKey, const uint8_t* data, uint32_t length, uint8_t out[16])
{
    rdp_security_mac_digest(saltKey, 16, data, length, nullptr, out);
}

void rdp_security_fips_expand_key(const uint8_t in[21], uint8_t out[24])
{
    uint8_t r[22];
    // With each byte mirrored, the key bits can be cut from the high end as one continuous run.
    for (int i = 0; i < 21; ++i)
        r[i] = reversedBits(in[i]);
    // The last group starts at bit 161, in byte 20, and the loop also reads the byte after it;
    // this zero keeps that read inside the array.
    r[21] = 0;
    for (int i = 0; i < 24; ++i) {
        const int bit = 7 * i;
        const int at = bit / 8;
        const int shift = bit % 8;
        // Two neighbouring bytes are joined because a group can cross a byte boundary: group 1
        // starts at bit 7 and takes one bit of r[0] and six of r[1].
        const uint16_t pair = uint16_t((r[at] << 8) | r[at + 1]);
        out[i] = uint8_t((pair << shift) >> 8) & 0xFE;
    }
    // The mirroring is undone before the parity is set, because the parity belongs in the low bit
    // of the finished byte.
    for (int i = 0; i < 24; ++i)
        out[i] = withOddParity(reversedBits(out[i]));
}

bool rdp_security_establish_keys(const uint8_t* cr, rdpCore* core)
{
    rdpClientSettings* settings = core->settings;
    // The hashes read 32 bytes of the server random, so a missing or shorter one is refused before
    // any key is written.
    if (!settings->serverRandomBytes || settings->serverRandomSize < 32) return false;
    const uint8_t* sr = settings->serverRandomBytes;
    const uint32_t method = settings->encryptionMethod;
    if (method != kEncryptionMethod40Bit && method != kEncryptionMethod128Bit && method != kEncryptionMethodFips) {
        // 56-bit is never offered, and keys that mean nothing to the server cannot be made.
        rdp_log(kRdpSecurityTag, "no session keys for encryption method 0x%08X", method);
        return false;
    }
    // There is no return here: in FIPS mode the code below still fills the other keys and resets
    // the use counts, but leaves rc4KeyLength as it was.
    if (method == kEncryptionMethodFips) establishFipsKeys(cr, sr, core);

    uint8_t premaster[48];
    uint8_t master[48];
    uint8_t blob[48];
    // The 48-byte premaster secret is the first 24 bytes of each random, the client's first.
    std::memcpy(premaster, cr, 24);
    std::memcpy(premaster + 24, sr, 24);
    tripleHash(premaster, 'A', cr, sr, master);
    tripleHash(master, 'X', cr, sr, blob);
    std::memcpy(core->security.signKey, blob, 16);
    // The two directions swap on the server side, so what one end encrypts with is what the other
    // decrypts with.
    uint8_t* decrypt = settings->isServer ? core->security.outboundKey : core->security.inboundKey;
    uint8_t* encrypt = settings->isServer ? core->security.inboundKey : core->security.outboundKey;
    rdp_security_final_hash(blob + 16, cr, sr, decrypt);
    rdp_security_final_hash(blob + 32, cr, sr, encrypt);
    if (method == kEncryptionMethod128Bit) core->security.rc4KeyLength = 16;
    // Three of the 8 key bytes used are a fixed salt, which leaves 5 derived bytes, or 40 bits.
    if (method == kEncryptionMethod40Bit) {
        std::memcpy(core->security.signKey, kRdpSalt40, 3);
        std::memcpy(core->security.inboundKey, kRdpSalt40, 3);
        std::memcpy(core->security.outboundKey, kRdpSalt40, 3);
        core->security.rc4KeyLength = 8;
    }
    // The update keys start as copies of the session keys, so they must be taken after the 40-bit
    // salt has been written in.
    std::memcpy(core->security.inboundUpdateKey, core->security.inboundKey, 16);
    std::memcpy(core->security.outboundUpdateKey, core->security.outboundKey, 16);
    core->security.inboundUseCount = 0;
    core->security.outboundUseCount = 0;
    return true;
}

bool rdp_security_start_ciphers(rdpCore* core)
{
    return rdp_security_state_start(&core->security,
                                    core->settings->encryptionMethod == kEncryptionMethodFips);
}

bool rdp_security_exchange(rdpCore* core)
{
    rdpClientSettings* settings = core->settings;
    const uint32_t method = settings->encryptionMethod;
    if (method != kEncryptionMethod40Bit && method != kEncryptionMethod128Bit && method != kEncryptionMethodFips) {
        // 56-bit (or anything else) was never offered: a server choosing it is refused.
        rdp_log(kRdpSecurityTag, "the server chose encryption method 0x%08X, which the client did not offer", method);
        core->result.lastResultText =
            YString::stringWithUTF8String("the server chose an encryption method not offered");
        return false;
    }
    const rdpServerCertificate* key = settings->serverCertificateInfo;
    // Checked before the modulus length is used to size the buffers below.
    if (!key || !key->modulus || !certificate_key_is_usable(key->modulusLength, key->exponent)) {
        rdp_log(kRdpSecurityTag, "rdp_security_exchange: no usable server key");
        return false;
    }
    // A random left from an earlier exchange is released first, and the size is set to 32 only if
    // the new allocation succeeded.
    std::free(settings->clientRandomBytes);
    settings->clientRandomBytes = static_cast<uint8_t*>(std::calloc(1, 32));
    settings->clientRandomSize = settings->clientRandomBytes ? 32 : 0;
    if (!settings->clientRandomBytes || !crypto_nonce(settings->clientRandomBytes, 32)) return false;

    const uint32_t length = key->modulusLength;
    // The ciphertext is as long as the modulus and is followed by 8 zero bytes, which the length
    // field counts too: 72 for a 64-byte modulus.
    std::vector<uint8_t> encrypted(length + 8, 0);
    if (crypto_rsa_public_encrypt(settings->clientRandomBytes, 32, length, key->modulus, key->exponent,
                                  encrypted.data()) < 0)
        return false;
    // 31 is 15 bytes for the header written last, 4 for the security flags, 4 for the length and 8
    // for the zero bytes.
    wStream* s = transport_get_send_stream(core->transport, length + 31);
    if (!s) return false;
    ws_move_to(s, 15);
    rdp_security_flags_put(s, kSecExchangePkt);
    ws_put_u32(s, length + 8);
    ws_put_bytes(s, encrypted.data(), encrypted.size());
    // The header needs the total size, so it is written after the body; the position then returns
    // to the end so that the whole packet counts as written.
    const uint64_t total = ws_position(s);
    ws_to_start(s);
    rdp_mcs_header_put(core, s, uint16_t(total), kMcsGlobalChannelId);
    ws_move_to(s, total);
    if (rdp_transport_send(core->transport, s) < 0) return false;
    // Keys and ciphers are set up only after the packet has been sent, so a failed send leaves the
    // security state as it was.
    if (!rdp_security_establish_keys(settings->clientRandomBytes, core)) return false;
    return rdp_security_start_ciphers(core);
}
