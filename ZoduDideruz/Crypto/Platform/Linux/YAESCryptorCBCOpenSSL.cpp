/*
 * Keeps one CBC stream for encrypting and another for decrypting, both started from the same key
 * and vector. The constructor opens them, encrypt and decrypt each advance their own stream, and
 * resetIV rewinds both. Interleaved encrypt and decrypt calls therefore don't disturb each other's
 * chaining.
 */
#include "ZoduDideruz/Crypto/Platform/Linux/YAESCryptorCBCOpenSSL.h"

#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YResult.h"

const YClassName YAESCryptorCBCOpenSSL::kClassName = "YAESCryptorCBCOpenSSL";

namespace {

constexpr const char* kYAESCryptorCBCOpenSSLTag = "AESCryptorCBC";

} // namespace

YAESCryptorCBCOpenSSL::YAESCryptorCBCOpenSSL(const void* key, int32_t keyBits, const void* iv)
{
    // The two results are handled apart: a failed encryptor is logged and the decryptor is still
    // opened.
    const YResult enc = encryptor_.open("CBC", key, keyBits, iv, true);
    if (enc != kYResultOK) YLog(kYAESCryptorCBCOpenSSLTag, this, kYLogLevelDebug, "CCCryptorCreate() enc error %d.", int(enc));
    const YResult dec = decryptor_.open("CBC", key, keyBits, iv, false);
    if (dec != kYResultOK) YLog(kYAESCryptorCBCOpenSSLTag, this, kYLogLevelDebug, "CCCryptorCreate() dec error %d.", int(dec));
}

void* YAESCryptorCBCOpenSSL::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YAESCryptorCBC::cast(name);
}

YResult YAESCryptorCBCOpenSSL::encrypt(const void* input, size_t length, void* output)
{
    const YResult result = encryptor_.run(input, length, output);
    if (result != kYResultOK)
        YLog(kYAESCryptorCBCOpenSSLTag, this, kYLogLevelDebug, "CCCryptorUpdate() enc error %d.", int(result));
    return result;
}

YResult YAESCryptorCBCOpenSSL::decrypt(const void* input, size_t length, void* output)
{
    const YResult result = decryptor_.run(input, length, output);
    if (result != kYResultOK)
        YLog(kYAESCryptorCBCOpenSSLTag, this, kYLogLevelDebug, "CCCryptorUpdate() dec error %d.", int(result));
    return result;
}

YResult YAESCryptorCBCOpenSSL::resetIV(const void* iv)
{
    const YResult enc = encryptor_.resetIV(iv);
    const YResult dec = decryptor_.resetIV(iv);
    // Both resets have run by now, so a failure of the first can't leave the second on its old
    // chain; if both fail, the encryptor's error is returned.
    return enc != kYResultOK ? enc : dec;
}
