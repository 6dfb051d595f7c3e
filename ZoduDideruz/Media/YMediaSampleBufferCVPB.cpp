/*
 * Exposes the pixels of a picture as sample bytes without copying them. Every read goes through
 * one lazy lock, which the destructor releases, so the base address stays usable for as long as
 * the buffer lives.
 */
#include "ZoduDideruz/Media/YMediaSampleBufferCVPB.h"

#include "ZoduDideruz/Media/YPixelBuffer.h"

#include "RizuDuvadudova/YString.h"

const YClassName YMediaSampleBufferCVPB::kClassName = "YMediaSampleBufferCVPB";

YMediaSampleBufferCVPB::YMediaSampleBufferCVPB(YPixelBuffer* pixelBuffer) : pixelBuffer_(pixelBuffer) {}

YMediaSampleBufferCVPB::~YMediaSampleBufferCVPB()
{
    if (locked_) pixelBuffer_->unlockReadOnly();
}

void* YMediaSampleBufferCVPB::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YMediaSampleBuffer::cast(name);
}

YSmartPtr<YString> YMediaSampleBufferCVPB::description() const
{
    return YString::stringWithUTF8String("YMediaSampleBufferCVPB: ");
}

// Runs from const readers, hence the mutable fields. A failed lock is not remembered, so the next
// read tries again.
void YMediaSampleBufferCVPB::lockOnce() const
{
    if (locked_ || !pixelBuffer_) return;
    if (pixelBuffer_->lockReadOnly(&base_) == kYResultOK) locked_ = true;
}

const uint8_t* YMediaSampleBufferCVPB::bytes() const
{
    lockOnce();
    return base_;
}

uint64_t YMediaSampleBufferCVPB::length() const
{
    // Asking for the length also takes the lock, although the answer is 0.
    lockOnce();
    return 0;
}
