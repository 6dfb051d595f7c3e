#pragma once
// A sample buffer over a shared picture surface. Its bytes are reached only after lock: before
// it bytes is null and length 0, after it the base address and the allocation size. The lock is
// held until the buffer dies (unlock does nothing); the surface's use count stays raised for the
// buffer's life.

#include "ZoduDideruz/Media/MMediaSampleBufferLocking.h"
#include "ZoduDideruz/Media/YMediaSampleBuffer.h"

class YPixelBuffer;

class YMediaSampleBufferIOSurface : public YMediaSampleBuffer, public MMediaSampleBufferLocking {
    Y_DECLARE_CLASS_NAME()
    Y_IMPLEMENTS_INTERFACES()
public:
    explicit YMediaSampleBufferIOSurface(YPixelBuffer* surface);
    ~YMediaSampleBufferIOSurface() override;
    void* cast(YClassName name) const override;
    YSmartPtr<YString> description() const override;

    const uint8_t* bytes() const override;
    uint64_t length() const override;

    // A failed lock logs "failed to lock" (tag "YMediaSampleIOSurface", debug) and answers -1.
    YResult lock() override;
    void unlock() override {}

    YPixelBuffer* surface() const { return surface_.get(); }

private:
    YSmartPtr<YPixelBuffer> surface_;
    bool locked_ = false;
    const uint8_t* base_ = nullptr;
};
