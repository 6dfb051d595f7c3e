#pragma once
// PBKDF2 with HMAC-SHA-256 (OpenSSL), for keys derived from a user's password.

#include "RizuDuvadudova/YObject.h"

#include <cstdint>

class YData;
class YMutableData;

class YPBKDF2 {
public:
    // A key of keyLength bytes from the password and salt; null for a null password or salt,
    // fewer than 1 iteration or byte, or when OpenSSL fails.
    static YSmartPtr<YMutableData> deriveKeySHA256(const YData* password, const YData* salt,
                                                   int32_t iterations, int32_t keyLength);
};
