#pragma once
// What the AES cryptors share on OpenSSL: one direction (an EVP cipher context with padding
// off) and the data forms of the operations.

#include "RizuDuvadudova/YObject.h"

#include <cstddef>
#include <cstdint>
#include <functional>

class YData;
class YMutableData;

struct evp_cipher_ctx_st;

namespace YAESCryptorOpenSSL {

// The operation on new data of the input's length; null when it fails or memory runs out.
YSmartPtr<YMutableData> transformData(const YData* data,
                                      const std::function<YResult(const void*, size_t, void*)>& operation);

// One direction of a cryptor. Unusable (every call -1) when opening failed.
class Direction {
public:
    Direction() = default;
    ~Direction();
    Direction(const Direction&) = delete;
    Direction& operator=(const Direction&) = delete;

    // mode: "CBC" or "ECB"; iv is ignored for ECB (null for CBC: all zero). 0, -5 for a key
    // length other than 128, 192 or 256 bits or a null key, -1 when the library fails.
    YResult open(const char* mode, const void* key, int32_t keyBits, const void* iv, bool encrypt);
    // 0, -5 when the length is no multiple of 16 (nothing written), -1 when unusable.
    YResult run(const void* input, size_t length, void* output);
    // Restarts the chain from the vector (null: all zero).
    YResult resetIV(const void* iv);

private:
    evp_cipher_ctx_st* context_ = nullptr;
};

} // namespace YAESCryptorOpenSSL
