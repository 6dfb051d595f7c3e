#pragma once
// An output stream that deflates what is written to it into a target stream, in the raw, zlib
// or gzip format. finish flushes: with the sync-flush flag to a byte boundary, leaving the
// stream open for more; without it to the end, writing the format's trailer.

#include "ZoduDideruz/ZLib/YZLibHelper.h"

#include "RizuDuvadudova/YOutputStream.h"

#include <cstdint>
#include <mutex>
#include <vector>

class YGZipStream : public YOutputStream {
    Y_DECLARE_CLASS_NAME()
public:
    explicit YGZipStream(int32_t mode);
    ~YGZipStream() override;
    void* cast(YClassName name) const override;

    // Set before the first write.
    void setTargetStream(YOutputStream* stream);
    void setSyncFlush(bool syncFlush);
    // 0 (none) to 9 (smallest, the default).
    void setCompressionLevel(int32_t level);

    // -1 for no bytes; else the first failure of deflate or the target, or 0.
    YResult write(const void* bytes, uint64_t length) override;
    virtual YResult finish();

private:
    // Hands the produced bytes to the target with the mutex released.
    YResult deliver(std::unique_lock<YMutexInline>& lock, uint64_t count);

    const int32_t mode_;
    YSmartPtr<YOutputStream> target_;
    YSmartPtr<YZLibHelper> compressor_ = YMake<YZLibHelper>();
    int32_t level_ = 9;
    bool syncFlush_ = false;
    // deflate's bytes do not depend on its size; a larger buffer means fewer target writes.
    std::vector<uint8_t> buffer_ = std::vector<uint8_t>(32768);
};
