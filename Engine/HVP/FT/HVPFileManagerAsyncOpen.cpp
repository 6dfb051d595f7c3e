#include "Engine/HVP/FT/HVPFileManagerAsyncOpen.h"

#include "Engine/HVP/FT/HVPFTUtils.h"
#include "Engine/HVP/FT/HVPFileManagerAsync.h"
#include "RizuDuvadudova/YResult.h"

const YClassName HVPFileManagerAsyncOpen::kClassName = "HVPFileManagerAsyncOpen";

HVPFileManagerAsyncOpen::HVPFileManagerAsyncOpen(int64_t jobId, HVPFileManagerAsync* manager, const YString* path, uint8_t access, uint8_t disposition)
    : HVPFileManagerAsyncJob(jobId, manager), path_(const_cast<YString*>(path)), access_(access), disposition_(disposition)
{
}

void* HVPFileManagerAsyncOpen::cast(YClassName name) const
{
    if (name == kClassName) return self();
    if (void* kind = HVPFileJobKindCast<MHVPFileJobOpen>(this, name)) return kind;
    return HVPFileManagerAsyncJob::cast(name);
}

namespace {

// The disposition's check before a file is opened for writing: 0 wants a new file, 2 and 4 an
// existing one, 1 and 3 take either.
YResult dispositionCheck(YFileManager* files, const YString* path, uint8_t disposition)
{
    const bool exists = files->fileExistsAtPath(path, nullptr);
    if (disposition == 0 && exists) return kYResultFileExists;
    if ((disposition == 2 || disposition == 4) && !exists) return kYResultFileNotFound;
    return kYResultOK;
}

} // namespace

void HVPFileManagerAsyncOpen::run()
{
    const bool reading = access_ == MHVPFileAsync::kAccessRead;
    const bool writing = access_ == MHVPFileAsync::kAccessWrite;
    if (!HVPFTUtils::isUsablePath(path_.get()) || !(reading || writing) ||
        (writing && disposition_ > MHVPFileAsync::kMaximumDisposition)) {
        onResult.call(this, kYResultInvalidArguments, 0, 0);
        return;
    }
    YFileManager* files = manager()->fileManager();
    YSmartPtr<YFileHandle> file;
    YResult result;
    {
        HVPFileManagerAsync::Unlocked unlocked(manager());
        result = writing ? dispositionCheck(files, path_.get(), disposition_) : kYResultOK;
        if (result == kYResultOK)
            result = reading ? files->fileHandleForReadingAtPath(path_.get(), file)
                             : files->fileHandleForWritingAtPath(path_.get(), file);
    }
    if (isCancelled()) {
        if (file) file->closeFile();
        return;
    }
    if (result < 0 || !file) {
        onResult.call(this, result < 0 ? result : kYResultFail, 0, 0);
        return;
    }
    const int64_t size = file->seekToEndOfFile();
    const YResult rewound = size < 0 ? kYResultFail : file->seekToFileOffset(0);
    if (rewound < 0) {
        file->closeFile();
        onResult.call(this, rewound, 0, 0);
        return;
    }
    const uint32_t handle = manager()->addFileHandle(file.get());
    onResult.call(this, kYResultOK, handle, static_cast<uint64_t>(size));
}
