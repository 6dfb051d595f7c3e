/*
 * Runs AES through EVP contexts, one per direction. open picks the cipher and prepares a context,
 * run pushes whole blocks through it, and resetIV restarts it under the same key. A context is
 * stored only once fully set up, so a null one marks a direction that can't be used. transformData
 * wraps such an operation for data objects.
 */
#include "ZoduDideruz/Crypto/Platform/Linux/YAESCryptorOpenSSL.h"

#include "RizuDuvadudova/YMutableData.h"
#include "RizuDuvadudova/YResult.h"

#include <openssl/evp.h>

#include <climits>

namespace YAESCryptorOpenSSL {

namespace {

constexpr uint8_t kZeroIV[16] = {};

// A name the library can't fetch leaves a null entry, which open reports just like an unsupported
// key length.
const EVP_CIPHER* cipherOf(const char* mode, int32_t keyBits)
{
    // Fetched once per name for the life of the process (a fetch per cryptor would cost more
    // than encrypting a short packet).
    static const EVP_CIPHER* const table[2][3] = {
        {EVP_CIPHER_fetch(nullptr, "AES-128-CBC", nullptr), EVP_CIPHER_fetch(nullptr, "AES-192-CBC", nullptr),
         EVP_CIPHER_fetch(nullptr, "AES-256-CBC", nullptr)},
        {EVP_CIPHER_fetch(nullptr, "AES-128-ECB", nullptr), EVP_CIPHER_fetch(nullptr, "AES-192-ECB", nullptr),
         EVP_CIPHER_fetch(nullptr, "AES-256-ECB", nullptr)},
    };
    // Only the first letter counts: "CBC" selects row 0, anything else the ECB row.
    const int row = mode[0] == 'C' ? 0 : 1;
    switch (keyBits) {
    case 128:
        return table[row][0];
    case 192:
        return table[row][1];
    case 256:
        return table[row][2];
    default:
        return nullptr;
    }
}

// The largest whole number of blocks one library call takes.
constexpr size_t kMaxChunk = size_t(INT_MAX) / 16 * 16;

} // namespace

YSmartPtr<YMutableData> transformData(const YData* data,
                                      const std::function<YResult(const void*, size_t, void*)>& operation)
{
    const uint64_t length = data ? data->length() : 0;
    YSmartPtr<YMutableData> result = YMutableData::dataWithLength(length);
    if (!result) return nullptr;
    // Null or empty input ends here with empty data, without calling the operation, so even an
    // unusable cryptor gives a non-null result.
    if (length == 0) return result;
    if (operation(data->bytes(), length, result->mutableBytes()) != kYResultOK) return nullptr;
    return result;
}

Direction::~Direction()
{
    EVP_CIPHER_CTX_free(context_);
}

YResult Direction::open(const char* mode, const void* key, int32_t keyBits, const void* iv, bool encrypt)
{
    const EVP_CIPHER* cipher = cipherOf(mode, keyBits);
    if (!cipher || !key) return kYResultInvalidArguments;
    EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
    if (!context) return kYResultFail;
    const bool usesIV = mode[0] == 'C';
    const unsigned char* vector = usesIV ? static_cast<const unsigned char*>(iv ? iv : kZeroIV) : nullptr;
    // With padding on, decryption would hold back the last block and run would see fewer bytes
    // than it passed in.
    if (EVP_CipherInit_ex2(context, cipher, static_cast<const unsigned char*>(key), vector, encrypt ? 1 : 0,
                           nullptr) != 1 ||
        EVP_CIPHER_CTX_set_padding(context, 0) != 1) {
        EVP_CIPHER_CTX_free(context);
        return kYResultFail;
    }
    context_ = context;
    return kYResultOK;
}

YResult Direction::run(const void* input, size_t length, void* output)
{
    // The length is checked before the context: 15 bytes give the argument error even on an
    // unopened direction, while zero bytes succeed only on an opened one.
    if (length % 16 != 0) return kYResultInvalidArguments;
    if (!context_) return kYResultFail;
    if (length == 0) return kYResultOK;
    if (!input) return kYResultInvalidArguments;
    const unsigned char* in = static_cast<const unsigned char*>(input);
    // Without an output the result overwrites the input, so that buffer must be writable despite
    // its const type.
    unsigned char* out = static_cast<unsigned char*>(output ? output : const_cast<void*>(input));
    while (length > 0) {
        // EVP_CipherUpdate takes an int length, so longer input goes in pieces of at most
        // 2147483632 bytes; the context carries the chain across them.
        const size_t chunk = length < kMaxChunk ? length : kMaxChunk;
        int moved = 0;
        if (EVP_CipherUpdate(context_, out, &moved, in, int(chunk)) != 1 || size_t(moved) != chunk)
            return kYResultFail;
        in += chunk;
        out += chunk;
        length -= chunk;
    }
    return kYResultOK;
}

YResult Direction::resetIV(const void* iv)
{
    if (!context_) return kYResultFail;
    const unsigned char* vector = static_cast<const unsigned char*>(iv ? iv : kZeroIV);
    // Null cipher and key keep the present ones, and -1 keeps the direction, so only the vector
    // changes.
    return EVP_CipherInit_ex2(context_, nullptr, nullptr, vector, -1, nullptr) == 1 ? kYResultOK
                                                                                    : kYResultFail;
}

} // namespace YAESCryptorOpenSSL
