/*
 * Ties the abstract CBC cryptor to its OpenSSL implementation and builds the data-object calls on
 * the raw-buffer ones. Callers get the concrete class through cryptorWithKey and see only the base
 * type.
 */
#include "ZoduDideruz/Crypto/YAESCryptorCBC.h"

#include "RizuDuvadudova/YMutableData.h"
#include "RizuDuvadudova/YResult.h"
#include "ZoduDideruz/Crypto/Platform/Linux/YAESCryptorCBCOpenSSL.h"
#include "ZoduDideruz/Crypto/Platform/Linux/YAESCryptorOpenSSL.h"

const YClassName YAESCryptorCBC::kClassName = "YAESCryptorCBC";

void* YAESCryptorCBC::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

YSmartPtr<YAESCryptorCBC> YAESCryptorCBC::cryptorWithKey(const void* key, int32_t keyBits, const void* iv)
{
    return YMake<YAESCryptorCBCOpenSSL>(key, keyBits, iv);
}

YSmartPtr<YMutableData> YAESCryptorCBC::encryptData(const YData* data)
{
    // The lambda goes through the virtual encrypt, so this call advances the same chain as direct
    // encrypt calls.
    return YAESCryptorOpenSSL::transformData(
        data, [this](const void* in, size_t length, void* out) { return encrypt(in, length, out); });
}

YSmartPtr<YMutableData> YAESCryptorCBC::decryptData(const YData* data)
{
    return YAESCryptorOpenSSL::transformData(
        data, [this](const void* in, size_t length, void* out) { return decrypt(in, length, out); });
}
