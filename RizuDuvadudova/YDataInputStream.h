#pragma once
// An input stream over data or over caller-owned bytes, with seeking. Its wait always answers at
// once, so it never needs a run-loop source. Once a read has found the end, every later read
// gives -103 until new bytes are set.

#include "RizuDuvadudova/MStreamSeeking.h"
#include "RizuDuvadudova/YInputStream.h"

class YData;

class YDataInputStream : public YInputStream, public MStreamSeeking {
    Y_DECLARE_CLASS_NAME()
    Y_IMPLEMENTS_INTERFACES()
public:
    YDataInputStream();
    ~YDataInputStream() override;
    void* cast(YClassName name) const override;

    // Reads the data from the start; the data is retained.
    static YSmartPtr<YDataInputStream> inputStreamWithData(const YData* data);
    // Over caller-owned bytes (neither copied nor retained: they must outlive the stream).
    static YSmartPtr<YDataInputStream> inputStreamWithBytes(const void* bytes, uint64_t length);

    YResult waitForBytes(double seconds) override;
    YResult read(void* buffer, uint64_t length, uint64_t* count) override;

    // An offset up to the length is taken; beyond it -5 and the position stays.
    YResult seek(int64_t offset) override;
    int64_t position() override;
    int64_t seekToEnd() override;

    void setData(const YData* data);
    void setBytes(const void* bytes, uint64_t length);

private:
    YSmartPtr<YData> data_;
    const uint8_t* bytes_ = nullptr;
    uint64_t length_ = 0;
    uint64_t position_ = 0;
    bool atEnd_ = false;
};
