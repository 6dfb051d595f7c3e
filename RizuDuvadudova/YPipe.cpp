/*
 * Makes the POSIX pipe and hands it out only after open() has succeeded; a failed one is destroyed
 * here.
 */
#include "RizuDuvadudova/YPipe.h"

#include "RizuDuvadudova/Platform/Linux/YPipePosix.h"

const YClassName YPipe::kClassName = "YPipe";

YSmartPtr<YPipe> YPipe::pipe()
{
    YSmartPtr<YPipe> pipe = YMake<YPipePosix>();
    if (pipe->open() != 0) return nullptr;
    return pipe;
}

void* YPipe::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}
