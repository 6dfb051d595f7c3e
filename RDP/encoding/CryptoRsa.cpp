// Raw RSA over the little-endian numbers of the protocol. The server chooses the key length, so
// an input longer than the key, an empty key or a zero modulus is refused before anything is
// copied.

#include "RDP/encoding/Crypto.h"

#include <openssl/bn.h>

#include <vector>

namespace {

// A big number of the little-endian bytes.
BIGNUM* littleEndianNumber(const BYTE* bytes, size_t length)
{
    return BN_lebin2bn(bytes, int(length), nullptr);
}

// Computes input^exponent mod modulus and returns the key length, or -1 on failure. The numbers
// are read before the output is written, so input and output may be the same buffer.
int modularExponent(const BYTE* input, int length, UINT keyLength, const BYTE* modulus, const BYTE* exponent,
                    UINT exponentLength, BYTE* output)
{
    // A 48-byte input under a 32-byte key stops here, since 48 > 32. The upper bound on the key
    // length also keeps the later casts to int in range.
    if (!input || !modulus || !exponent || !output || length < 0 || keyLength == 0 ||
        UINT(length) > keyLength || keyLength > 0x10000)
        return -1;
    BN_CTX* ctx = BN_CTX_new();
    BIGNUM* m = littleEndianNumber(modulus, keyLength);
    BIGNUM* e = littleEndianNumber(exponent, exponentLength);
    BIGNUM* x = littleEndianNumber(input, size_t(length));
    BIGNUM* y = BN_new();
    int result = -1;
    if (ctx && m && e && x && y && !BN_is_zero(m)) {
        // The exponent may be the private one, so the exponentiation is asked to run in constant
        // time.
        BN_set_flags(e, BN_FLG_CONSTTIME);
        // The result goes through a temporary buffer, so a failure in either step leaves the
        // output untouched.
        std::vector<BYTE> bytes(keyLength);
        // Pads with zeros at the high end: a result of 1 under a 64-byte key becomes 01 and 63
        // zero bytes.
        if (BN_mod_exp(y, x, e, m, ctx) &&
            BN_bn2lebinpad(y, bytes.data(), int(keyLength)) == int(keyLength)) {
            std::copy(bytes.begin(), bytes.end(), output);
            result = int(keyLength);
        }
        OPENSSL_cleanse(bytes.data(), bytes.size());
    }
    // These free functions accept null, so a partly failed allocation needs no separate path.
    BN_clear_free(x);
    BN_clear_free(y);
    BN_clear_free(e);
    BN_free(m);
    BN_CTX_free(ctx);
    return result;
}

} // namespace

int crypto_rsa_public_encrypt(const BYTE* input, int length, UINT key_length, const BYTE* modulus,
                              const BYTE* exponent, BYTE* output)
{
    return modularExponent(input, length, key_length, modulus, exponent, 4, output);
}

int crypto_rsa_public_decrypt(const BYTE* input, int length, UINT key_length, const BYTE* modulus,
                              const BYTE* exponent, BYTE* output)
{
    return modularExponent(input, length, key_length, modulus, exponent, 4, output);
}

// The private exponent is read at the full key length, so a shorter one must be zero-padded at its
// end.
int crypto_rsa_private_encrypt(const BYTE* input, int length, UINT key_length, const BYTE* modulus,
                               const BYTE* private_exponent, BYTE* output)
{
    return modularExponent(input, length, key_length, modulus, private_exponent, key_length, output);
}

int crypto_rsa_private_decrypt(const BYTE* input, int length, UINT key_length, const BYTE* modulus,
                               const BYTE* private_exponent, BYTE* output)
{
    return modularExponent(input, length, key_length, modulus, private_exponent, key_length, output);
}
