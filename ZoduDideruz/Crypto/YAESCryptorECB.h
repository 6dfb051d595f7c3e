#pragma once
// AES in ECB mode without padding: each 16-byte block is encrypted on its own. Lengths must be
// multiples of 16. A plain primitive: equal blocks give equal ciphertext, so it suits only
// callers whose format demands it.

#include "RizuDuvadudova/YObject.h"

#include <cstddef>
#include <cstdint>

class YData;
class YMutableData;

class YAESCryptorECB : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    void* cast(YClassName name) const override;

    // A new cryptor for a key of 128, 192 or 256 bits; an unusable key is logged, the cryptor
    // is still made and its calls then fail.
    static YSmartPtr<YAESCryptorECB> cryptorWithKey(const void* key, int32_t keyBits);

    // 0, -5 for a length that is no multiple of 16 (nothing is written), -1 when the direction
    // is unusable. A null output works in place.
    virtual YResult encrypt(const void* input, size_t length, void* output) = 0;
    virtual YResult decrypt(const void* input, size_t length, void* output) = 0;
    virtual YSmartPtr<YMutableData> encryptData(const YData* data);
    virtual YSmartPtr<YMutableData> decryptData(const YData* data);
};
