#pragma once
// The base of every output stream: a write that takes all bytes or fails, cancellation, a
// time-out for concrete streams that wait for their channel, and a traffic counter.

#include "RizuDuvadudova/YCondition.h"
#include "RizuDuvadudova/YMutexInline.h"
#include "RizuDuvadudova/YStream.h"

#include <cstdint>

class YMutableData;
class YString;

inline constexpr double kYStreamDefaultTimeout = 60.0;

class YOutputStream : public YStream {
    Y_DECLARE_CLASS_NAME()
public:
    ~YOutputStream() override;
    void* cast(YClassName name) const override;

    // A stream appending to the data object.
    static YSmartPtr<YOutputStream> outputStreamWithData(YMutableData* data);
    // A file stream on the path (created or truncated); null when it cannot be opened.
    static YSmartPtr<YOutputStream> outputStreamWithFile(const YString* path);

    // 0 when every byte was accepted, a negative result otherwise.
    virtual YResult write(const void* bytes, uint64_t length) = 0;
    void cancel() override;
    virtual void setTimeout(double seconds);

    uint64_t bytesWritten() const;
    bool isCancelled() const;
    double timeout() const;

protected:
    YOutputStream() = default;

    mutable YMutexInline mutex_;
    // For concrete streams that make writers or readers wait on the stream mutex.
    YConditionInline condition_;
    bool cancelled_ = false;
    uint64_t bytesWritten_ = 0;
    double timeout_ = kYStreamDefaultTimeout;
};
