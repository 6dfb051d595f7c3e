/*
 * Supplies the parts of the ECB cryptor that do not depend on the cipher library: casting, the
 * factory, and whole-buffer calls built on the virtual encrypt and decrypt.
 */
#include "ZoduDideruz/Crypto/YAESCryptorECB.h"

#include "RizuDuvadudova/YMutableData.h"
#include "RizuDuvadudova/YResult.h"
#include "ZoduDideruz/Crypto/Platform/Linux/YAESCryptorECBOpenSSL.h"
#include "ZoduDideruz/Crypto/Platform/Linux/YAESCryptorOpenSSL.h"

const YClassName YAESCryptorECB::kClassName = "YAESCryptorECB";

void* YAESCryptorECB::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

YSmartPtr<YAESCryptorECB> YAESCryptorECB::cryptorWithKey(const void* key, int32_t keyBits)
{
    // Callers see just the abstract class; the OpenSSL subclass is chosen here.
    return YMake<YAESCryptorECBOpenSSL>(key, keyBits);
}

YSmartPtr<YMutableData> YAESCryptorECB::encryptData(const YData* data)
{
    // The lambda calls the virtual encrypt, so the subclass does the work on the buffers
    // transformData hands it.
    return YAESCryptorOpenSSL::transformData(
        data, [this](const void* in, size_t length, void* out) { return encrypt(in, length, out); });
}

YSmartPtr<YMutableData> YAESCryptorECB::decryptData(const YData* data)
{
    return YAESCryptorOpenSSL::transformData(
        data, [this](const void* in, size_t length, void* out) { return decrypt(in, length, out); });
}
