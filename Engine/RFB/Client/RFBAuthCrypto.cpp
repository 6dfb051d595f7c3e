/*
 * Does the cryptographic steps of several RFB logins: fixed-size credential fields, DES answers to
 * a challenge, chained DES over a buffer, and a Diffie-Hellman agreement whose shared value is
 * hashed into a 16-byte key. The functions keep no state between calls, and callers supply the
 * output buffers. Big numbers are owned by smart pointers, so every early return frees them.
 */
#include "Engine/RFB/Client/RFBAuthCrypto.h"

#include "RizuDuvadudova/YString.h"
#include "ZoduDideruz/Crypto/YDES.h"
#include "ZoduDideruz/Digest/YMD5.h"

#include <openssl/bn.h>
#include <openssl/crypto.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <sys/random.h>

namespace {

struct BNDeleter {
    // Clears the number's memory before freeing it, since some of these hold the private and
    // shared values.
    void operator()(BIGNUM* number) const { BN_clear_free(number); }
};
struct BNContextDeleter {
    void operator()(BN_CTX* context) const { BN_CTX_free(context); }
};
using BN = std::unique_ptr<BIGNUM, BNDeleter>;

bool randomBytes(uint8_t* bytes, size_t length)
{
    size_t done = 0;
    while (done < length) {
        // The call may deliver fewer bytes than asked or be interrupted by a signal, so the loop
        // continues from what has already arrived.
        ssize_t got = getrandom(bytes + done, length - done, 0);
        if (got < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<size_t>(got);
    }
    return true;
}

// The number as exactly `length` big-endian bytes, zeros on the left.
bool toPadded(const BIGNUM* number, size_t length, uint8_t* out)
{
    return BN_bn2binpad(number, out, static_cast<int>(length)) == static_cast<int>(length);
}

} // namespace

std::vector<uint8_t> RFBAuthCrypto::paddedUTF8(const YString* text, size_t length)
{
    std::vector<uint8_t> bytes(length, 0);
    const char* utf8 = text ? text->UTF8String() : nullptr;
    // Longer text is cut at the field's length, by bytes and not by characters, and then has no
    // terminator. With length 8, \"abc\" gives three bytes and five zeros; null text gives eight
    // zeros.
    if (utf8) std::memcpy(bytes.data(), utf8, std::min(length, std::strlen(utf8)));
    return bytes;
}

void RFBAuthCrypto::vncResponse(const uint8_t key[8], const uint8_t challenge[16], uint8_t response[16])
{
    YDESKeySchedule schedule;
    YDES::makeKeySchedule(&schedule, key, kYDESEncrypt);
    // The two halves of the challenge are encrypted independently under one schedule, bytes 0 to 7
    // and then 8 to 15.
    YDES::cryptBlock(&schedule, challenge, response);
    YDES::cryptBlock(&schedule, challenge + 8, response + 8);
    OPENSSL_cleanse(&schedule, sizeof schedule);
}

void RFBAuthCrypto::msLogonEncrypt(uint8_t* buffer, size_t length, const uint8_t key[8])
{
    YDESKeySchedule schedule;
    YDES::makeKeySchedule(&schedule, key, kYDESEncrypt);
    // The key also serves as the chaining value for the first block.
    const uint8_t* previous = key;
    // Only whole blocks are encrypted, in place: with length 20 the blocks at 0 and 8 change and
    // bytes 16 to 19 stay as they were.
    for (size_t offset = 0; offset + 8 <= length; offset += 8) {
        for (size_t i = 0; i < 8; ++i)
            buffer[offset + i] ^= previous[i];
        YDES::cryptBlock(&schedule, buffer + offset, buffer + offset);
        // Points at the block just encrypted, so the next one is mixed with ciphertext.
        previous = buffer + offset;
    }
    OPENSSL_cleanse(&schedule, sizeof schedule);
}

YResult RFBAuthCrypto::appleKeyAgreement(uint32_t generator, const uint8_t* prime,
                                         const uint8_t* serverPublic, size_t length,
                                         std::vector<uint8_t>* clientPublic, uint8_t key[16])
{
    if (length < kMinimumAppleKeyLength || length > kMaximumAppleKeyLength) return -1;
    std::unique_ptr<BN_CTX, BNContextDeleter> context(BN_CTX_new());
    BN p(BN_bin2bn(prime, static_cast<int>(length), nullptr));
    BN y(BN_bin2bn(serverPublic, static_cast<int>(length), nullptr));
    BN g(BN_new()), limit(BN_new()), x(BN_new()), publicValue(BN_new()), shared(BN_new());
    if (!context || !p || !y || !g || !limit || !x || !publicValue || !shared) return -1;
    // An even modulus or a server value of 0, 1 or p - 1 (or beyond) fixes or leaks the secret.
    if (!BN_is_odd(p.get()) || BN_cmp(y.get(), BN_value_one()) <= 0) return -1;
    // First use of the limit is p - 1, the exclusive upper bound for the server's value: with p =
    // 23, values 2 to 21 pass.
    if (!BN_copy(limit.get(), p.get()) || !BN_sub_word(limit.get(), 1)) return -1;
    if (BN_cmp(y.get(), limit.get()) >= 0) return -1;
    if (!BN_set_word(g.get(), generator)) return -1;

    // The private value: L random bytes, brought into [2, p - 2].
    std::vector<uint8_t> random(length);
    if (!randomBytes(random.data(), length)) return -1;
    BN r(BN_bin2bn(random.data(), static_cast<int>(length), nullptr));
    OPENSSL_cleanse(random.data(), random.size());
    // The limit now drops to p - 3. With p = 23 it is 20, so a random 45 leaves 5 and, after
    // adding 2, gives x = 7; remainders 0 to 19 map to 2 to 21.
    if (!r || !BN_sub_word(limit.get(), 2) || BN_is_zero(limit.get())) return -1;
    if (!BN_mod(x.get(), r.get(), limit.get(), context.get()) || !BN_add_word(x.get(), 2)) return -1;
    // Has to be set before the exponentiations below, which look at this flag to choose the
    // constant-time method for the secret exponent.
    BN_set_flags(x.get(), BN_FLG_CONSTTIME);

    if (!BN_mod_exp(publicValue.get(), g.get(), x.get(), p.get(), context.get())) return -1;
    // Both sides reach the same number: with p = 23, g = 5, x = 6 and server value 8, the public
    // value is 8 and the shared one 13.
    if (!BN_mod_exp(shared.get(), y.get(), x.get(), p.get(), context.get())) return -1;
    clientPublic->assign(length, 0);
    std::vector<uint8_t> secret(length);
    if (!toPadded(publicValue.get(), length, clientPublic->data()) ||
        !toPadded(shared.get(), length, secret.data()))
        return -1;
    // The digest covers all L bytes, including leading zeros; hashing a shortened number would
    // give a key the server does not share.
    YResult result = YMD5::digest(secret.data(), secret.size(), key);
    OPENSSL_cleanse(secret.data(), secret.size());
    return result < 0 ? -1 : 0;
}
