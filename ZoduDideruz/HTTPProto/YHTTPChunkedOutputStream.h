#pragma once
// The writing side of the chunked coding in name only: it holds a destination but encodes
// nothing (nothing here sends chunked bodies), so a write fails without writing rather than
// sending bytes the peer would misread.

#include "RizuDuvadudova/MOutputStreamAsyncWrite.h"
#include "RizuDuvadudova/YOutputStream.h"

class YHTTPChunkedOutputStream : public YOutputStream, public MOutputStreamAsyncWrite {
    Y_DECLARE_CLASS_NAME()
    Y_IMPLEMENTS_INTERFACES()
public:
    explicit YHTTPChunkedOutputStream(YOutputStream* destination);
    void* cast(YClassName name) const override;

    // -1: writes nothing.
    YResult write(const void* bytes, uint64_t length) override;
    // -7 ("Not implemented").
    YResult writeAsync(YRunLoop* runLoop, const void* bytes, uint64_t length, Completion* completion) override;
    // Forwarded to the destination's asynchronous writes, when it has them.
    void cancelAsyncWrite() override;
    // Marks this stream cancelled and cancels the destination.
    void cancel() override;

private:
    YSmartPtr<YOutputStream> destination_;
    MOutputStreamAsyncWrite* asyncWriter_ = nullptr;
};
