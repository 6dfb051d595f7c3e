#pragma once
// A sample buffer over a decoded picture: the pixels reach the renderer without a copy. The
// first read of the bytes locks the picture read-only; the lock is held until the buffer dies.
// The length is 0 (the bytes are the picture's, described by its planes, not a byte count).

#include "ZoduDideruz/Media/YMediaSampleBuffer.h"

class YPixelBuffer;

class YMediaSampleBufferCVPB : public YMediaSampleBuffer {
    Y_DECLARE_CLASS_NAME()
public:
    explicit YMediaSampleBufferCVPB(YPixelBuffer* pixelBuffer);
    ~YMediaSampleBufferCVPB() override;
    void* cast(YClassName name) const override;
    YSmartPtr<YString> description() const override;

    // The base address (null when the picture cannot be locked).
    const uint8_t* bytes() const override;
    uint64_t length() const override;

    YPixelBuffer* pixelBuffer() const { return pixelBuffer_.get(); }

private:
    void lockOnce() const;

    YSmartPtr<YPixelBuffer> pixelBuffer_;
    mutable bool locked_ = false;
    mutable const uint8_t* base_ = nullptr;
};
