/*
 * Turns a password into a key, wraps and unwraps the content key under it, and encrypts and
 * decrypts secrets under the content key. Data flows from passwordKey to wrapContentKey or
 * unwrapContentKey, and the content key so obtained goes on to encryptSecret and decryptSecret.
 * Both writing paths build length-prefixed blocks, fill them with random bytes to whole cipher
 * blocks and end in crypt; both reading paths start in crypt and then parse the blocks. No state
 * is kept between calls, and failures come back as null or as a result code.
 */
#include "ZoduDideruz/HTTPProto/CloudKeychain/YKeychainCloudCrypto.h"

#include "ZoduDideruz/Crypto/YAESCryptorECB.h"
#include "ZoduDideruz/Crypto/YPBKDF2.h"
#include "ZoduDideruz/RandomStream/YRandomStream.h"

#include "RizuDuvadudova/Common/YReadByteBuffer.h"
#include "RizuDuvadudova/Common/YWriteByteBuffer.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YResult.h"

#include <cstring>
#include <vector>

namespace {

constexpr const char* kYKeychainCloudCryptoTag = "YKeychainCloud";
constexpr const char kYKeychainCloudMarker[] = "Halvane-Cloud";
// sizeof counts the terminating zero, so one is taken off: 14 - 1 = 13. The assertion stops the
// build if the marker text changes length, which would alter the wrapped layout.
constexpr uint64_t kYKeychainCloudMarkerLength = sizeof kYKeychainCloudMarker - 1;
static_assert(kYKeychainCloudMarkerLength == 13);
constexpr uint64_t kYKeychainCloudKeyBytes = kYKeychainCloudKeyBits / 8;
constexpr uint64_t kYKeychainCloudBlock = 16;
constexpr int32_t kYKeychainCloudRounds = 5000;

// Gives the serialized blocks as mutable data, because the writing paths still have to append
// filler to them.
YSmartPtr<YMutableData> keychainCloudDataOf(const YWriteByteBuffer* buffer)
{
    return YMutableData::dataWithBytes(buffer->bytes(), buffer->length());
}

} // namespace

YSmartPtr<YMutableData> YKeychainCloudCrypto::passwordKey(const YString* password)
{
    if (!password || password->length() == 0) return nullptr;
    YSmartPtr<YData> bytes = password->dataUsingEncoding(kYStringEncodingUTF8);
    // The length 5 leaves out the string's terminating zero. A different salt, round count or key
    // size gives another key for the same password, and existing wrapped keys would then answer as
    // if the password were wrong.
    YSmartPtr<YData> salt = YData::dataWithBytes("tarny", 5);
    return bytes ? YPBKDF2::deriveKeySHA256(bytes, salt, kYKeychainCloudRounds, kYKeychainCloudKeyBytes) : nullptr;
}

YSmartPtr<YData> YKeychainCloudCrypto::marker()
{
    return YData::dataWithBytes(kYKeychainCloudMarker, kYKeychainCloudMarkerLength);
}

bool YKeychainCloudCrypto::isKey(const YData* key)
{
    return key && key->length() == kYKeychainCloudKeyBytes;
}

// Appends exactly count random bytes or leaves data untouched: the bytes are collected in a
// temporary vector and appended only after a complete read.
bool YKeychainCloudCrypto::appendRandom(YMutableData* data, uint64_t count)
{
    // Plaintext that already ends on a block boundary needs no filler, so it succeeds without
    // opening the random source.
    if (count == 0) return true;
    YSmartPtr<YRandomStream> random = YRandomStream::randomStream();
    if (!random) return false;
    std::vector<uint8_t> bytes(count);
    uint64_t read = 0;
    // A short read counts as a failure even when the stream reports no error; otherwise the zeros
    // the vector was initialised with would pass for random bytes.
    if (random->readFully(bytes.data(), count, &read) < 0 || read != count) return false;
    data->appendBytes(bytes.data(), count);
    return true;
}

YSmartPtr<YMutableData> YKeychainCloudCrypto::newContentKey()
{
    YSmartPtr<YMutableData> key = YMutableData::data();
    return appendRandom(key, kYKeychainCloudKeyBytes) ? key : nullptr;
}

// Shared by all four wrapping and secret methods. ECB takes whole blocks and adds nothing, so the
// output is as long as the input and callers that encrypt must fill up first. Input of length 0
// passes the modulo test, which is why the decrypting callers reject it themselves.
YSmartPtr<YMutableData> YKeychainCloudCrypto::crypt(const YData* data, const YData* key, bool encrypt)
{
    if (!isKey(key) || !data || data->length() % kYKeychainCloudBlock != 0) return nullptr;
    YSmartPtr<YAESCryptorECB> cryptor = YAESCryptorECB::cryptorWithKey(key->bytes(), kYKeychainCloudKeyBits);
    if (!cryptor) {
        YLog(kYKeychainCloudCryptoTag, nullptr, kYLogLevelDebug, "Failed to create decryptor with key len %d",
             kYKeychainCloudKeyBits);
        return nullptr;
    }
    YSmartPtr<YMutableData> out = YMutableData::dataWithLength(data->length());
    const YResult result = encrypt ? cryptor->encrypt(data->bytes(), data->length(), out->mutableBytes())
                                   : cryptor->decrypt(data->bytes(), data->length(), out->mutableBytes());
    return result == 0 ? out : nullptr;
}

YSmartPtr<YMutableData> YKeychainCloudCrypto::wrapContentKey(const YData* contentKey, const YData* passwordKey)
{
    if (!isKey(contentKey) || !isKey(passwordKey)) return nullptr;
    YSmartPtr<YWriteByteBuffer> plain = YMake<YWriteByteBuffer>();
    if (plain->writeDataBlock(kYKeychainCloudMarker, kYKeychainCloudMarkerLength) < 0 ||
        plain->writeDataBlock(contentKey) < 0)
        return nullptr;
    YSmartPtr<YMutableData> bytes = keychainCloudDataOf(plain);
    // The outer modulo turns a filler of 16 into 0 for a length that is already a multiple of 16.
    // Here the length is 1 + 13 + 1 + 32 = 47, so 47 % 16 = 15 and one byte is added, giving 48.
    if (!appendRandom(bytes, (kYKeychainCloudBlock - bytes->length() % kYKeychainCloudBlock) % kYKeychainCloudBlock))
        return nullptr;
    return crypt(bytes, passwordKey, true);
}

YResult YKeychainCloudCrypto::unwrapContentKey(const YData* wrappedKey, const YData* passwordKey,
                                               YSmartPtr<YMutableData>* contentKey)
{
    if (!isKey(passwordKey) || !wrappedKey || wrappedKey->length() == 0) return kYResultFail;
    YSmartPtr<YMutableData> plain = crypt(wrappedKey, passwordKey, false);
    if (!plain) return kYResultFail;
    YReadByteBuffer reader(plain->bytes(), plain->length());
    const uint8_t* block = nullptr;
    uint64_t length = 0;
    // Decrypting with a wrong key still succeeds and yields noise, so the marker decides whether
    // the password was right. The length is compared before memcmp, which therefore reads exactly
    // 13 bytes.
    if (reader.readDataBlock(&block, &length) != 0 || length != kYKeychainCloudMarkerLength ||
        std::memcmp(block, kYKeychainCloudMarker, length) != 0)
        return kYKeychainCloudErrorWrongPassword;
    // The second read continues behind the marker block. The filler after the key is not looked
    // at, and *contentKey is assigned only once both blocks have passed.
    if (reader.readDataBlock(&block, &length) != 0 || length != kYKeychainCloudKeyBytes) {
        YLog(kYKeychainCloudCryptoTag, nullptr, kYLogLevelDebug, "Wrong key length");
        return kYKeychainCloudErrorWrongPassword;
    }
    *contentKey = YMutableData::dataWithBytes(block, length);
    return kYResultOK;
}

YSmartPtr<YMutableData> YKeychainCloudCrypto::encryptSecret(const YData* secret, const YData* contentKey)
{
    if (!secret || !isKey(contentKey)) return nullptr;
    YSmartPtr<YWriteByteBuffer> plain = YMake<YWriteByteBuffer>();
    if (plain->writeDataBlock(secret) < 0) return nullptr;
    YSmartPtr<YMutableData> bytes = keychainCloudDataOf(plain);
    // A secret of 15 bytes plus its length byte makes 16 and gets no filler; one of 16 bytes makes
    // 17 and gets 15. An empty secret still has its length byte, so it becomes one full block.
    if (!appendRandom(bytes, (kYKeychainCloudBlock - bytes->length() % kYKeychainCloudBlock) % kYKeychainCloudBlock))
        return nullptr;
    return crypt(bytes, contentKey, true);
}

// The length prefix separates the secret from the filler. There is no marker in this layout, so
// contentKey has to be the one the secret was encrypted with, normally the result of
// unwrapContentKey.
YResult YKeychainCloudCrypto::decryptSecret(const YData* data, const YData* contentKey, YSmartPtr<YMutableData>* secret)
{
    if (!isKey(contentKey) || !data || data->length() == 0) return kYResultFail;
    YSmartPtr<YMutableData> plain = crypt(data, contentKey, false);
    if (!plain) return kYResultFail;
    YReadByteBuffer reader(plain->bytes(), plain->length());
    const uint8_t* block = nullptr;
    uint64_t length = 0;
    const YResult result = reader.readDataBlock(&block, &length);
    // The reader's own code is passed on, so a length that runs past the plaintext stays
    // distinguishable from a cipher failure, and *secret is left as it was.
    if (result != 0) return result;
    *secret = YMutableData::dataWithBytes(block, length);
    return kYResultOK;
}
