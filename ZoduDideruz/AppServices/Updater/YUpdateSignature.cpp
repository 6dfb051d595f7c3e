/*
 * Checks a package against a DSA signature and public key, both given as text. verify parses the
 * key with OpenSSL, decodes the signature through decodeText, digests the package with SHA-1 and
 * hands the 20 digest bytes to OpenSSL as the message. Each step that fails returns false, and the
 * unique_ptr deleters free the OpenSSL objects on those early returns.
 */
#include "ZoduDideruz/AppServices/Updater/YUpdateSignature.h"

#include "ZoduDideruz/Digest/YBase64.h"
#include "ZoduDideruz/Digest/YSHA.h"

#include <openssl/evp.h>
#include <openssl/pem.h>

#include <memory>

namespace {

struct KeyFree {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct ContextFree {
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};
struct BIOFree {
    void operator()(BIO* bio) const { BIO_free(bio); }
};

// Gives null unless the text holds a PEM public key of type DSA; the text itself must not be null,
// which verify tests beforehand. The memory BIO reads the string's bytes in place, so they have to
// stay valid until the key is parsed.
std::unique_ptr<EVP_PKEY, KeyFree> readDSAPublicKey(const YString* text)
{
    const char* pem = text->UTF8String();
    if (!pem) return nullptr;
    std::unique_ptr<BIO, BIOFree> bio(BIO_new_mem_buf(pem, -1));
    if (!bio) return nullptr;
    std::unique_ptr<EVP_PKEY, KeyFree> key(PEM_read_bio_PUBKEY(bio.get(), nullptr, nullptr, nullptr));
    // The digest-verify call would work with other key types too, such as RSA, so the type is
    // settled here.
    if (!key || EVP_PKEY_get_base_id(key.get()) != EVP_PKEY_DSA) return nullptr;
    return key;
}

} // namespace

YSmartPtr<YMutableData> YUpdateSignature::decodeText(const YString* text)
{
    YSmartPtr<YMutableData> bytes = YMutableData::data();
    if (!text) return bytes;
    uint32_t group = 0;
    int symbols = 0;
    const uint64_t length = text->length();
    for (uint64_t i = 0; i < length; ++i) {
        const YUniChar character = text->characterAtIndex(i);
        // Line breaks are skipped like every other character outside the alphabet: dropping a
        // partly read group there would cut the last bytes of a padded text that ends in one.
        const int32_t value = character == '=' ? -1 : YBase64::valueOfCharacter(character);
        if (value < 0) continue;
        // Each symbol adds six bits; four fill 24 bits, which are cut into three bytes, so "TWFu"
        // gives "Man".
        group = (group << 6) | static_cast<uint32_t>(value);
        if (++symbols < 4) continue;
        const uint8_t three[3] = {static_cast<uint8_t>(group >> 16), static_cast<uint8_t>(group >> 8),
                                  static_cast<uint8_t>(group)};
        bytes->appendBytes(three, 3);
        group = 0;
        symbols = 0;
    }
    // Two leftover symbols hold 12 bits, the top 8 being the byte: "TQ==" leaves 19 and 16, a
    // group of 1232, and 1232 >> 4 is 77, "M". Three symbols hold 18 bits and give two bytes. A
    // single one is too short for a byte and gives nothing.
    if (symbols == 2) {
        bytes->appendByte(static_cast<uint8_t>(group >> 4));
    } else if (symbols == 3) {
        const uint8_t two[2] = {static_cast<uint8_t>(group >> 10), static_cast<uint8_t>(group >> 2)};
        bytes->appendBytes(two, 2);
    }
    return bytes;
}

bool YUpdateSignature::verify(const YData* package, const YString* signature, const YString* publicKey)
{
    if (!package || !signature || signature->length() == 0 || !publicKey || publicKey->length() == 0)
        return false;
    std::unique_ptr<EVP_PKEY, KeyFree> key = readDSAPublicKey(publicKey);
    if (!key) return false;
    YSmartPtr<YMutableData> decoded = decodeText(signature);
    YSmartPtr<YSHA> sha = YSHA::sha1();
    if (!sha || sha->updateWithData(package) != 0) return false;
    YSmartPtr<YMutableData> digest = sha->finish();
    if (!digest || digest->length() != 20) return false;
    std::unique_ptr<EVP_MD_CTX, ContextFree> context(EVP_MD_CTX_new());
    if (!context || EVP_DigestVerifyInit(context.get(), nullptr, EVP_sha1(), nullptr, key.get()) != 1) return false;
    // The signed message is the package's digest itself, hashed once more by the verify.
    return EVP_DigestVerify(context.get(), static_cast<const unsigned char*>(decoded->bytes()), decoded->length(),
                            static_cast<const unsigned char*>(digest->bytes()), digest->length()) == 1;
}
