#pragma once
// Asynchronous writes of an output stream: the bytes are queued behind any queued before and go
// out in order while the run loop turns; the completion runs once on the loop's thread with
// (stream, result): 0 when every queued byte is out, -103 at the peer's end, -1 on an error
// event, or the write's failure.

#include "RizuDuvadudova/MObject.h"

#include <cstdint>

class YOutputStream;
class YRunLoop;
template <class... Args> class YSelectorMethod;

class MOutputStreamAsyncWrite : public MObject {
public:
    static const YClassName kClassName; // "MOutputStreamAsyncWrite"
    using Completion = YSelectorMethod<YOutputStream*, YResult>;

    // 0 when queued. A completion given while a write is pending replaces the earlier one, which
    // is then never called: one registration reports once, to the completion given last.
    virtual YResult writeAsync(YRunLoop* runLoop, const void* bytes, uint64_t length,
                               Completion* completion) = 0;
    // Stops watching and drops the completion; bytes not sent yet stay queued ahead of the next
    // asynchronous write's.
    virtual void cancelAsyncWrite() = 0;

protected:
    MOutputStreamAsyncWrite() = default;
    ~MOutputStreamAsyncWrite() = default;
};
