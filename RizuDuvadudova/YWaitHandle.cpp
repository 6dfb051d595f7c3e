/*
 * Makes opened wait handles and answers casts to the handle's classes and run loop interfaces.
 */
#include "RizuDuvadudova/YWaitHandle.h"

#include "RizuDuvadudova/Platform/Linux/YWaitHandlePosix.h"

const YClassName YWaitHandle::kClassName = "YWaitHandle";

YSmartPtr<YWaitHandle> YWaitHandle::waitHandle()
{
    YSmartPtr<YWaitHandle> handle = YMake<YWaitHandlePosix>();
    if (handle->open() != 0) return nullptr;
    return handle;
}

void* YWaitHandle::cast(YClassName name) const
{
    if (name == kClassName) return self();
    if (void* base = YObject::cast(name)) return base;
    // The interface is a second base and may sit at another address, so static_cast must adjust
    // the pointer before it becomes void*.
    if (name == MRunLoopSourceNative::kClassName || name == MRunLoopSource::kClassName)
        return const_cast<MRunLoopSourceNative*>(static_cast<const MRunLoopSourceNative*>(this));
    return nullptr;
}
