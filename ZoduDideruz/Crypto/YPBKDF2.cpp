/*
 * Derives a key by checking the arguments, allocating a buffer of the requested size and letting
 * OpenSSL fill it in place.
 */
#include "ZoduDideruz/Crypto/YPBKDF2.h"

#include "RizuDuvadudova/YMutableData.h"

#include <openssl/evp.h>

YSmartPtr<YMutableData> YPBKDF2::deriveKeySHA256(const YData* password, const YData* salt, int32_t iterations,
                                                 int32_t keyLength)
{
    if (!password || !salt || iterations < 1 || keyLength < 1) return nullptr;
    // OpenSSL takes both lengths as int, so a longer input would be changed by the casts below.
    if (password->length() > INT32_MAX || salt->length() > INT32_MAX) return nullptr;
    YSmartPtr<YMutableData> key = YMutableData::dataWithLength(uint64_t(keyLength));
    if (!key) return nullptr;
    // Empty inputs are allowed; they pass this address with a length of 0, so OpenSSL gets a
    // non-null pointer either way.
    static const unsigned char kNoBytes[1] = {0};
    const char* passwordBytes = password->length() ? static_cast<const char*>(password->bytes())
                                                   : reinterpret_cast<const char*>(kNoBytes);
    const unsigned char* saltBytes =
        salt->length() ? static_cast<const unsigned char*>(salt->bytes()) : kNoBytes;
    if (PKCS5_PBKDF2_HMAC(passwordBytes, int(password->length()), saltBytes, int(salt->length()), iterations,
                          EVP_sha256(), keyLength, static_cast<unsigned char*>(key->mutableBytes())) != 1)
        return nullptr;
    return key;
}
