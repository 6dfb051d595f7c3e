#pragma once
// One open file or folder of the local file manager: its id, and the file handle of a file or
// the enumerator and path of a folder.

#include "RizuDuvadudova/YDirectoryEnumerator.h"
#include "RizuDuvadudova/YFileHandle.h"
#include "RizuDuvadudova/YObject.h"
#include "RizuDuvadudova/YString.h"

#include <cstdint>

class HVPFileManagerAsyncHandle : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    HVPFileManagerAsyncHandle(uint32_t handleId, YFileHandle* file);
    HVPFileManagerAsyncHandle(uint32_t handleId, YDirectoryEnumerator* enumerator, const YString* directoryPath);
    void* cast(YClassName name) const override;

    uint32_t handleId() const { return handleId_; }
    YFileHandle* fileHandle() const { return fileHandle_.get(); }
    YDirectoryEnumerator* enumerator() const { return enumerator_.get(); }
    const YString* directoryPath() const { return directoryPath_.get(); }

private:
    const uint32_t handleId_;
    YSmartPtr<YFileHandle> fileHandle_;
    YSmartPtr<YDirectoryEnumerator> enumerator_;
    YSmartPtr<YString> directoryPath_;
};
