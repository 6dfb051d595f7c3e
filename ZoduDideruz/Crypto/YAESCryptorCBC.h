#pragma once
// AES in CBC mode without padding: a cryptor holds an encrypt and a decrypt direction made from
// one key and initialisation vector. Each direction keeps its chaining value between calls, so
// consecutive calls continue one CBC stream until resetIV. Lengths must be multiples of 16.
//
// One thread uses a cryptor at a time.

#include "RizuDuvadudova/YObject.h"

#include <cstddef>
#include <cstdint>

class YData;
class YMutableData;

inline constexpr size_t kYAESBlockSize = 16;

class YAESCryptorCBC : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    void* cast(YClassName name) const override;

    // A new cryptor for a key of 128, 192 or 256 bits and a 16-byte vector (null: all zero).
    // A key that cannot be used is logged; the cryptor is still made and its calls then fail.
    static YSmartPtr<YAESCryptorCBC> cryptorWithKey(const void* key, int32_t keyBits, const void* iv);

    // Encrypts or decrypts `length` bytes into the output (null: in place). 0, -5 for a length
    // that is no multiple of 16 (nothing is written), -1 when the direction is unusable.
    virtual YResult encrypt(const void* input, size_t length, void* output) = 0;
    virtual YResult decrypt(const void* input, size_t length, void* output) = 0;
    // New data of the same length holding the result, or null on failure.
    virtual YSmartPtr<YMutableData> encryptData(const YData* data);
    virtual YSmartPtr<YMutableData> decryptData(const YData* data);
    // Starts both directions anew from the vector (null: all zero).
    virtual YResult resetIV(const void* iv) = 0;
};
