#pragma once
// AES-ECB on OpenSSL's EVP interface with padding off; both directions are made together from
// one key and released together.

#include "ZoduDideruz/Crypto/Platform/Linux/YAESCryptorOpenSSL.h"
#include "ZoduDideruz/Crypto/YAESCryptorECB.h"

class YAESCryptorECBOpenSSL : public YAESCryptorECB {
    Y_DECLARE_CLASS_NAME()
public:
    // Failures to make a direction are logged; that direction then refuses every call.
    YAESCryptorECBOpenSSL(const void* key, int32_t keyBits);
    void* cast(YClassName name) const override;

    YResult encrypt(const void* input, size_t length, void* output) override;
    YResult decrypt(const void* input, size_t length, void* output) override;

private:
    YAESCryptorOpenSSL::Direction encryptor_;
    YAESCryptorOpenSSL::Direction decryptor_;
};
