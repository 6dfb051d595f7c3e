/*
 * Guards a notification icon's image with a mutex, so a reader gets its own reference and keeps it
 * when the image is replaced; the ids get no setter and are read without locking.
 */
#include "Engine/RemoteConnection/Windows/HVNotifyIcon.h"

#include <mutex>

const YClassName HVNotifyIcon::kClassName = "HVNotifyIcon";

YSmartPtr<HVNotifyIcon> HVNotifyIcon::create(int32_t windowID, int32_t iconID)
{
    return YMake<HVNotifyIcon>(windowID, iconID);
}

void* HVNotifyIcon::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

YSmartPtr<YBitmap> HVNotifyIcon::image() const
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return image_;
}

void HVNotifyIcon::setImage(YBitmap* image)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    image_ = image;
}
