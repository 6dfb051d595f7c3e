#pragma once
// The Dropbox content hash of a file's bytes: SHA-256 of each 4 MiB block (the last may be
// shorter), then SHA-256 of the block digests one after another (the empty input for an empty
// file), as 64 lower-case hexadecimal digits. The two digest objects are kept and reused.

#include "ZoduDideruz/Digest/YSHA.h"

#include "RizuDuvadudova/YData.h"
#include "RizuDuvadudova/YString.h"

inline constexpr uint64_t kYDropboxContentHashBlockSize = 4194304;

class YDropboxContentHash : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    YDropboxContentHash();
    void* cast(YClassName name) const override;

    // Null when the digest fails.
    YSmartPtr<YString> hexDigestOfBytes(const void* bytes, uint64_t length);
    YSmartPtr<YString> hexDigestOfData(const YData* data);

private:
    YSmartPtr<YSHA> block_;
    YSmartPtr<YSHA> overall_;
};
