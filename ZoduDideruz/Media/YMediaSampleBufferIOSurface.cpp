/*
 * Gives access to the pixels of a shared surface once the caller has locked it. The locked flag
 * gates both bytes and length, and it becomes true only after a successful lock. The destructor
 * undoes what was taken: the lock if there is one, then the use count.
 */
#include "ZoduDideruz/Media/YMediaSampleBufferIOSurface.h"

#include "ZoduDideruz/Media/YPixelBuffer.h"

#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YString.h"

const YClassName YMediaSampleBufferIOSurface::kClassName = "YMediaSampleBufferIOSurface";

YMediaSampleBufferIOSurface::YMediaSampleBufferIOSurface(YPixelBuffer* surface) : surface_(surface)
{
    if (surface_) surface_->incrementUseCount();
}

YMediaSampleBufferIOSurface::~YMediaSampleBufferIOSurface()
{
    if (!surface_) return;
    // Unlocks while the surface still counts as in use; the use count drops last.
    if (locked_) surface_->unlockReadOnly();
    surface_->decrementUseCount();
}

void* YMediaSampleBufferIOSurface::cast(YClassName name) const
{
    if (name == kClassName) return self();
    if (void* base = YMediaSampleBuffer::cast(name)) return base;
    if (name == MMediaSampleBufferLocking::kClassName)
        return const_cast<MMediaSampleBufferLocking*>(static_cast<const MMediaSampleBufferLocking*>(this));
    return nullptr;
}

YSmartPtr<YString> YMediaSampleBufferIOSurface::description() const
{
    return YString::stringWithUTF8String("YMediaSampleBufferIOSurface");
}

const uint8_t* YMediaSampleBufferIOSurface::bytes() const { return locked_ ? base_ : nullptr; }

// The flag is set only with a surface present, so no null check is needed here.
uint64_t YMediaSampleBufferIOSurface::length() const { return locked_ ? surface_->allocationSize() : 0; }

YResult YMediaSampleBufferIOSurface::lock()
{
    // A repeated lock succeeds without locking the surface again, which matches the single unlock
    // in the destructor.
    if (locked_) return kYResultOK;
    if (!surface_ || surface_->lockReadOnly(&base_) != kYResultOK) {
        YLog("YMediaSampleIOSurface", this, kYLogLevelDebug, "failed to lock");
        return kYResultFail;
    }
    locked_ = true;
    return kYResultOK;
}
