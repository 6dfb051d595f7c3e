#include "Engine/HVP/FT/HVPFileManagerAsyncOp.h"

#include "Engine/HVP/FT/HVPFTUtils.h"
#include "Engine/HVP/FT/HVPFileManagerAsync.h"
#include "RizuDuvadudova/YResult.h"

const YClassName HVPFileManagerAsyncOp::kClassName = "HVPFileManagerAsyncOp";

HVPFileManagerAsyncOp::HVPFileManagerAsyncOp(int64_t jobId, HVPFileManagerAsync* manager, Operation operation,
                                             uint32_t handle, const YString* path, bool withIntermediates,
                                             const YString* destination)
    : HVPFileManagerAsyncJob(jobId, manager), operation_(operation), handle_(handle),
      path_(const_cast<YString*>(path)), withIntermediates_(withIntermediates),
      destination_(const_cast<YString*>(destination))
{
}

void* HVPFileManagerAsyncOp::cast(YClassName name) const
{
    if (name == kClassName) return self();
    if (void* kind = HVPFileJobKindCast<MHVPFileJobWithResult>(this, name)) return kind;
    return HVPFileManagerAsyncJob::cast(name);
}

void HVPFileManagerAsyncOp::run()
{
    switch (operation_) {
    case kCloseFile:
        onResult.call(this, closeFile(), nullptr);
        break;
    case kCloseDirectory:
        onResult.call(this, closeDirectory(), nullptr);
        break;
    case kCreateDirectory:
        onResult.call(this, createDirectory(), path_.get());
        break;
    case kDelete:
        onResult.call(this, deleteItem(), path_.get());
        break;
    case kMove:
        onResult.call(this, moveItem(), path_.get());
        break;
    }
}

YResult HVPFileManagerAsyncOp::closeFile()
{
    YSmartPtr<YFileHandle> file = manager()->fileHandleWithId(handle_);
    if (!file) return kYResultBadDescriptor;
    YResult result = file->closeFile();
    manager()->removeHandle(handle_);
    return result;
}

YResult HVPFileManagerAsyncOp::closeDirectory()
{
    YSmartPtr<HVPFileManagerAsyncHandle> handle = manager()->handleWithId(handle_);
    if (!handle || !handle->enumerator()) return kYResultBadDescriptor;
    manager()->removeHandle(handle_);
    return kYResultOK;
}

YResult HVPFileManagerAsyncOp::createDirectory()
{
    if (!HVPFTUtils::isUsablePath(path_.get())) return kYResultInvalidArguments;
    return manager()->fileManager()->createDirectoryAtPath(path_.get(), withIntermediates_, nullptr);
}

YResult HVPFileManagerAsyncOp::deleteItem()
{
    if (!HVPFTUtils::isUsablePath(path_.get())) return kYResultInvalidArguments;
    HVPFileManagerAsync::Unlocked unlocked(manager());
    return manager()->fileManager()->removeItemAtPath(path_.get());
}

YResult HVPFileManagerAsyncOp::moveItem()
{
    if (!HVPFTUtils::isUsablePath(path_.get()) || !HVPFTUtils::isUsablePath(destination_.get()))
        return kYResultInvalidArguments;
    return manager()->fileManager()->moveItemAtPath(path_.get(), destination_.get());
}
