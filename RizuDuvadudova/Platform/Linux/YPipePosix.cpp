/*
 * Creates a pipe on open and wraps its read and write descriptors in file handles.
 */
#include "RizuDuvadudova/Platform/Linux/YPipePosix.h"

#include "RizuDuvadudova/Platform/Linux/YFileHandlePosix.h"

#include <fcntl.h>
#include <unistd.h>

const YClassName YPipePosix::kClassName = "YPipePosix";

void* YPipePosix::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YPipe::cast(name);
}

YResult YPipePosix::open()
{
    // One handle is enough to test, as both are set together.
    if (readHandle_) return 0;
    int descriptors[2];
    // Close-on-exec is set as the pipe is made, leaving no gap for another thread's fork and exec.
    if (pipe2(descriptors, O_CLOEXEC) != 0) return -1;
    readHandle_ = YFileHandlePosix::fileHandleWithFileDescriptor(descriptors[0], true);
    writeHandle_ = YFileHandlePosix::fileHandleWithFileDescriptor(descriptors[1], true);
    return 0;
}
