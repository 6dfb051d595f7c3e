#include "Engine/HVP/FT/HVPFileManagerAsyncHandle.h"

const YClassName HVPFileManagerAsyncHandle::kClassName = "HVPFileManagerAsyncHandle";

HVPFileManagerAsyncHandle::HVPFileManagerAsyncHandle(uint32_t handleId, YFileHandle* file)
    : handleId_(handleId), fileHandle_(file)
{
}

HVPFileManagerAsyncHandle::HVPFileManagerAsyncHandle(uint32_t handleId, YDirectoryEnumerator* enumerator,
                                                     const YString* directoryPath)
    : handleId_(handleId), enumerator_(enumerator), directoryPath_(const_cast<YString*>(directoryPath))
{
}

void* HVPFileManagerAsyncHandle::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}
