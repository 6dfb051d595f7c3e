#pragma once
// The sample a producer fills: it always owns a buffer and can set its length and attachments.

#include "ZoduDideruz/Media/YMediaSample.h"

class YString;

class YMutableMediaSample : public YMediaSample {
    Y_DECLARE_CLASS_NAME()
public:
    // Without a buffer it makes an empty plain one of its own.
    explicit YMutableMediaSample(YMediaSampleBuffer* buffer = nullptr);

    // The time is stored; flag 0x8 is set when it is 0 or more and cleared otherwise.
    static YSmartPtr<YMutableMediaSample> sampleWithType(YMediaType* type, YMediaSampleBuffer* buffer,
                                                         uint64_t flags, double time);

    YSmartPtr<YString> description() const override;
    void* cast(YClassName name) const override;

    // 0, or -4 when the buffer cannot grow.
    YResult setLength(uint64_t length);
    void setAttachment(YString* key, YObject* value);

private:
    friend class YMediaSample;
    void setTimeAndFlags(double time, uint64_t flags)
    {
        time_ = time;
        flags_ = flags;
    }
};
