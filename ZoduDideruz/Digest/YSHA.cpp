/*
 * Computes SHA digests with one OpenSSL context and one output buffer per object. The constructor
 * picks the algorithm by size and calls reset, update feeds the context, and finish writes into
 * the buffer. closed_ links them: while it is set, update and finish refuse, and only a reset that
 * succeeds clears it.
 */
#include "ZoduDideruz/Digest/YSHA.h"

#include "RizuDuvadudova/YMutableData.h"
#include "RizuDuvadudova/YResult.h"
#include "ZoduDideruz/Digest/YDigestProvider.h"

#include <openssl/evp.h>

const YClassName YSHA::kClassName = "YSHA";

namespace {

const EVP_MD* algorithmOfSize(int32_t sizeInBits)
{
    switch (sizeInBits) {
    case 160:
        return YDigestProvider::sha1();
    case 224:
        return YDigestProvider::sha224();
    case 256:
        return YDigestProvider::sha256();
    default:
        return nullptr;
    }
}

} // namespace

YSHA::YSHA(int32_t sizeInBits)
    : size_(sizeInBits), wordCount_(sizeInBits / 32), algorithm_(algorithmOfSize(sizeInBits))
{
    // For a size such as 384 the context and buffer stay null, and reset then leaves the object
    // closed.
    if (algorithm_) {
        state_ = EVP_MD_CTX_new();
        // Four bytes per 32-bit word: 224 bits are 7 words, so 28 bytes.
        digest_ = YMutableData::dataWithLength(static_cast<uint64_t>(wordCount_) * 4);
    }
    reset();
}

YSHA::~YSHA()
{
    EVP_MD_CTX_free(state_);
}

void* YSHA::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

YSmartPtr<YSHA> YSHA::sha1()
{
    return YMake<YSHA>(160);
}

YSmartPtr<YSHA> YSHA::sha224()
{
    return YMake<YSHA>(224);
}

YSmartPtr<YSHA> YSHA::sha256()
{
    return YMake<YSHA>(256);
}

void YSHA::reset()
{
    byteCount_ = 0;
    closed_ = !algorithm_ || !state_ || !digest_ || EVP_DigestInit_ex(state_, algorithm_, nullptr) != 1;
    if (digest_) digest_->setLength(static_cast<uint64_t>(wordCount_) * 4);
}

YResult YSHA::update(const void* bytes, size_t length)
{
    if (closed_) return kYResultFail;
    // Tested before the pointer, so empty input may come with a null pointer.
    if (length == 0) return kYResultOK;
    if (!bytes) return kYResultInvalidArguments;
    if (EVP_DigestUpdate(state_, bytes, length) != 1) {
        closed_ = true;
        return kYResultFail;
    }
    byteCount_ += length;
    return kYResultOK;
}

YResult YSHA::updateWithData(const YData* data)
{
    // Null data counts as empty, so digestOfData answers null data with the digest of no bytes.
    if (!data) return closed_ ? kYResultFail : kYResultOK;
    return update(data->bytes(), data->length());
}

YSmartPtr<YMutableData> YSHA::finish()
{
    if (closed_) return nullptr;
    // Set before the steps that can fail, so a failed finish also needs a reset.
    closed_ = true;
    // Callers share this buffer and may have resized it. OpenSSL writes the full digest whatever
    // the length, so the length must be right first.
    if (digest_->length() != static_cast<uint64_t>(wordCount_) * 4 &&
        digest_->setLength(static_cast<uint64_t>(wordCount_) * 4) != kYResultOK)
        return nullptr;
    if (EVP_DigestFinal_ex(state_, static_cast<unsigned char*>(digest_->mutableBytes()), nullptr) != 1)
        return nullptr;
    return digest_;
}

YSmartPtr<YMutableData> YSHA::digestOfData(int32_t sizeInBits, const YData* data)
{
    YSmartPtr<YSHA> sha = YMake<YSHA>(sizeInBits);
    if (sha->updateWithData(data) != kYResultOK) return nullptr;
    return sha->finish();
}

YSmartPtr<YMutableData> YSHA::sha1OfData(const YData* data)
{
    return digestOfData(160, data);
}

YSmartPtr<YMutableData> YSHA::sha224OfData(const YData* data)
{
    return digestOfData(224, data);
}

YSmartPtr<YMutableData> YSHA::sha256OfData(const YData* data)
{
    return digestOfData(256, data);
}
