#pragma once
// Asynchronous reads of an input stream: the completion runs once on the given run loop's thread.

#include "RizuDuvadudova/MObject.h"

#include <cstdint>

class YRunLoop;
template <class... Args> class YSelectorMethod;

class MInputStreamAsyncRead : public MObject {
public:
    static const YClassName kClassName; // "MInputStreamAsyncRead"
    using Completion = YSelectorMethod<YResult>;

    // Exactly `length` bytes into the buffer; the completion gets 0, or the failure (-103 at the end).
    virtual void readFullyAsync(YRunLoop* runLoop, void* buffer, uint64_t length, Completion* completion) = 0;
    // What can be read (at most `length` bytes); the count is stored before the completion runs.
    virtual void readAsync(YRunLoop* runLoop, void* buffer, uint64_t length, uint64_t* countOut,
                           Completion* completion) = 0;
    // Drops pending asynchronous reads; their completions never run.
    virtual void cancelAsyncRead() = 0;

protected:
    MInputStreamAsyncRead() = default;
    ~MInputStreamAsyncRead() = default;
};
