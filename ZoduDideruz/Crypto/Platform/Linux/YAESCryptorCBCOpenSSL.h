#pragma once
// AES-CBC on OpenSSL's EVP interface with padding off; both directions are made together from
// one key and released together.

#include "ZoduDideruz/Crypto/Platform/Linux/YAESCryptorOpenSSL.h"
#include "ZoduDideruz/Crypto/YAESCryptorCBC.h"

class YAESCryptorCBCOpenSSL : public YAESCryptorCBC {
    Y_DECLARE_CLASS_NAME()
public:
    // Failures to make a direction are logged; that direction then refuses every call.
    YAESCryptorCBCOpenSSL(const void* key, int32_t keyBits, const void* iv);
    void* cast(YClassName name) const override;

    YResult encrypt(const void* input, size_t length, void* output) override;
    YResult decrypt(const void* input, size_t length, void* output) override;
    YResult resetIV(const void* iv) override;

private:
    YAESCryptorOpenSSL::Direction encryptor_;
    YAESCryptorOpenSSL::Direction decryptor_;
};
