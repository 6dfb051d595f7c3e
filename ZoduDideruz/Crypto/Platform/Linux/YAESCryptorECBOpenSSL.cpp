/*
 * Encrypts and decrypts each 16-byte block on its own, through two contexts opened with the same
 * key in the constructor. Nothing is chained between blocks or calls, so input may be split at
 * block boundaries and processed in pieces. Equal blocks give equal output under one key.
 */
#include "ZoduDideruz/Crypto/Platform/Linux/YAESCryptorECBOpenSSL.h"

#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YResult.h"

const YClassName YAESCryptorECBOpenSSL::kClassName = "YAESCryptorECBOpenSSL";

namespace {

constexpr const char* kYAESCryptorECBOpenSSLTag = "AESCryptorECB";

} // namespace

YAESCryptorECBOpenSSL::YAESCryptorECBOpenSSL(const void* key, int32_t keyBits)
{
    // ECB takes no vector, hence the null. A failure here is only logged, and the other direction
    // is opened regardless.
    const YResult enc = encryptor_.open("ECB", key, keyBits, nullptr, true);
    if (enc != kYResultOK) YLog(kYAESCryptorECBOpenSSLTag, this, kYLogLevelDebug, "CCCryptorCreate() enc error %d.", int(enc));
    const YResult dec = decryptor_.open("ECB", key, keyBits, nullptr, false);
    if (dec != kYResultOK) YLog(kYAESCryptorECBOpenSSLTag, this, kYLogLevelDebug, "CCCryptorCreate() dec error %d.", int(dec));
}

void* YAESCryptorECBOpenSSL::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YAESCryptorECB::cast(name);
}

YResult YAESCryptorECBOpenSSL::encrypt(const void* input, size_t length, void* output)
{
    const YResult result = encryptor_.run(input, length, output);
    if (result != kYResultOK)
        YLog(kYAESCryptorECBOpenSSLTag, this, kYLogLevelDebug, "CCCryptorUpdate() enc error %d.", int(result));
    return result;
}

YResult YAESCryptorECBOpenSSL::decrypt(const void* input, size_t length, void* output)
{
    const YResult result = decryptor_.run(input, length, output);
    if (result != kYResultOK)
        YLog(kYAESCryptorECBOpenSSLTag, this, kYLogLevelDebug, "CCCryptorUpdate() dec error %d.", int(result));
    return result;
}
