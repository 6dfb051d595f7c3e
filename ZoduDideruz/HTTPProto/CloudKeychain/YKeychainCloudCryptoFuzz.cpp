// Reads arbitrary bytes as a wrapped content key and as an encrypted secret under fixed keys:
// every answer is a result code, and a secret read back never extends past the plaintext.
#include "ZoduDideruz/HTTPProto/CloudKeychain/YKeychainCloudCrypto.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const YSmartPtr<YData> key = YMutableData::dataWithLength(32);
    YSmartPtr<YData> input = YData::dataWithBytes(data, size);
    YSmartPtr<YMutableData> contentKey;
    const YResult unwrapped = YKeychainCloudCrypto::unwrapContentKey(input, key, &contentKey);
    if (unwrapped == 0 && (!contentKey || contentKey->length() != 32)) __builtin_trap();
    YSmartPtr<YMutableData> secret;
    if (YKeychainCloudCrypto::decryptSecret(input, key, &secret) == 0 && (!secret || secret->length() >= size + 1))
        __builtin_trap();
    return 0;
}
