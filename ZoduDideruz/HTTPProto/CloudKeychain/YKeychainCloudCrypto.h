#pragma once
// The cryptography of the cloud keychain's files, which every device sharing the keychain reads
// and writes alike (so the scheme cannot change here): a password key (PBKDF2-HMAC-SHA-256 of the
// password's UTF-8 bytes, salt "tarny", 5000 rounds, 32 bytes); the 256-bit content key wrapped
// under it as AES-256-ECB of a fixed marker block, the content key block and one random byte; and
// each secret as AES-256-ECB under the content key of its block (zigzag varint length, bytes)
// filled with random bytes to a multiple of 16. A block is read only within its plaintext.

#include "RizuDuvadudova/YMutableData.h"
#include "RizuDuvadudova/YString.h"

inline constexpr YResult kYKeychainCloudErrorWrongPassword = -16;
inline constexpr int32_t kYKeychainCloudKeyBits = 256;

class YKeychainCloudCrypto {
public:
    // The 32-byte key, or null for a null or empty password.
    static YSmartPtr<YMutableData> passwordKey(const YString* password);
    // The 13-byte marker that tells a correct password.
    static YSmartPtr<YData> marker();
    // A new random content key, or null when the random source fails.
    static YSmartPtr<YMutableData> newContentKey();

    // The 48-byte wrapped key, or null (no keys of 32 bytes, random source or cipher failing).
    static YSmartPtr<YMutableData> wrapContentKey(const YData* contentKey, const YData* passwordKey);
    // 0 with the content key; -16 when the first block is not the marker or the second not 32
    // bytes (a wrong password); -1 without keys, for a wrapped key that is no whole number of
    // blocks, or when the cipher fails.
    static YResult unwrapContentKey(const YData* wrappedKey, const YData* passwordKey,
                                    YSmartPtr<YMutableData>* contentKey);

    // The encrypted secret, or null.
    static YSmartPtr<YMutableData> encryptSecret(const YData* secret, const YData* contentKey);
    // 0 with the secret (empty for a block of length 0); -10 when the block's length runs past
    // the plaintext; -1 without a 32-byte key, for empty data or data that is no whole number of
    // blocks, or when the cipher fails.
    static YResult decryptSecret(const YData* data, const YData* contentKey, YSmartPtr<YMutableData>* secret);

private:
    static bool isKey(const YData* key);
    static bool appendRandom(YMutableData* data, uint64_t count);
    static YSmartPtr<YMutableData> crypt(const YData* data, const YData* key, bool encrypt);
};
