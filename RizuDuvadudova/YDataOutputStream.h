#pragma once
// An output stream that appends to a mutable data object. The data is shared with whoever gave
// it; the owner must not change it while the stream writes.

#include "RizuDuvadudova/YOutputStream.h"

class YMutableData;

class YDataOutputStream : public YOutputStream {
    Y_DECLARE_CLASS_NAME()
public:
    explicit YDataOutputStream(YMutableData* data);
    ~YDataOutputStream() override;
    void* cast(YClassName name) const override;

    // Appends the bytes; the data's failure (out of memory, too long) when it cannot.
    YResult write(const void* bytes, uint64_t length) override;

    YMutableData* data() const { return data_; }

private:
    YSmartPtr<YMutableData> data_;
};
