/*
 * Hashes in two levels: block_ digests one block at a time and its result goes straight into
 * overall_, so block digests are not collected first. Both objects are shared by successive calls
 * on an instance, so calls must not overlap.
 */
#include "ZoduDideruz/HTTPProto/CloudStorage/YDropboxContentHash.h"

#include "RizuDuvadudova/YMutableData.h"

#include <algorithm>

const YClassName YDropboxContentHash::kClassName = "YDropboxContentHash";

YDropboxContentHash::YDropboxContentHash() : block_(YSHA::sha256()), overall_(YSHA::sha256()) {}

void* YDropboxContentHash::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

YSmartPtr<YString> YDropboxContentHash::hexDigestOfBytes(const void* bytes, uint64_t length)
{
    // Drops any state left by an earlier call that returned early.
    overall_->reset();
    const uint8_t* at = static_cast<const uint8_t*>(bytes);
    // A length of 8388615 gives sizes 4194304, 4194304 and 7; zero skips the loop, so bytes may
    // then be null.
    for (uint64_t offset = 0; offset < length; offset += kYDropboxContentHashBlockSize) {
        const uint64_t size = std::min(kYDropboxContentHashBlockSize, length - offset);
        block_->reset();
        if (block_->update(at + offset, size) != 0) return nullptr;
        YSmartPtr<YMutableData> digest = block_->finish();
        if (!digest || overall_->update(digest->bytes(), digest->length()) != 0) return nullptr;
    }
    YSmartPtr<YMutableData> digest = overall_->finish();
    if (!digest) return nullptr;
    return digest->hexString();
}

YSmartPtr<YString> YDropboxContentHash::hexDigestOfData(const YData* data)
{
    return data ? hexDigestOfBytes(data->bytes(), data->length()) : nullptr;
}
