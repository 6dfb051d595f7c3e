#include "Engine/HVP/FT/HVPFileManagerAsyncReadDir.h"

#include "Engine/HVP/FT/HVPFTUtils.h"
#include "Engine/HVP/FT/HVPFileManagerAsync.h"
#include "RizuDuvadudova/YResult.h"
#include "RizuDuvadudova/YFileAttributes.h"
#include "RizuDuvadudova/YMutableArray.h"
#include "RizuDuvadudova/YMutableDictionary.h"

const YClassName HVPFileManagerAsyncReadDir::kClassName = "HVPFileManagerAsyncReadDir";

HVPFileManagerAsyncReadDir::HVPFileManagerAsyncReadDir(int64_t jobId, HVPFileManagerAsync* manager, uint32_t handle, uint32_t maximumCount)
    : HVPFileManagerAsyncJob(jobId, manager), handle_(handle), maximumCount_(maximumCount)
{
}

void* HVPFileManagerAsyncReadDir::cast(YClassName name) const
{
    if (name == kClassName) return self();
    if (void* kind = HVPFileJobKindCast<MHVPFileJobReadDir>(this, name)) return kind;
    return HVPFileManagerAsyncJob::cast(name);
}

void HVPFileManagerAsyncReadDir::run()
{
    YSmartPtr<HVPFileManagerAsyncHandle> handle = manager()->handleWithId(handle_);
    if (!handle || !handle->enumerator()) {
        onResult.call(this, kYResultBadDescriptor, nullptr);
        return;
    }
    YSmartPtr<YMutableArray> entries = YMutableArray::array();
    YSmartPtr<YString> name = maximumCount_ > 0 ? handle->enumerator()->nextString() : nullptr;
    if (!name) {
        onResult.call(this, kYResultEOF, entries.get());
        return;
    }
    while (name) {
        entries->addObject(entryForCurrentName(handle.get(), name.get()).get());
        if (entries->count() >= maximumCount_) break;
        name = handle->enumerator()->nextString();
    }
    onResult.call(this, kYResultOK, entries.get());
}

YSmartPtr<HVPFileDirEntry> HVPFileManagerAsyncReadDir::entryForCurrentName(HVPFileManagerAsyncHandle* handle,
                                                                           YString* name)
{
    YDirectoryEnumerator* enumerator = handle->enumerator();
    YSmartPtr<HVPFileDirEntry> entry = YMake<HVPFileDirEntry>();
    YSmartPtr<YString> fileType = enumerator->fileType();
    entry->type = HVPFileItemTypeForFileType(fileType.get());
    entry->size = enumerator->fileSize();
    entry->name = name;
    YSmartPtr<YMutableDictionary> attributes = enumerator->fileAttributes();
    entry->isHidden = attributes && attributes->boolForKey(YFileAttributeString(kYFileManagerHidden).get());
    if (entry->type == kHVPFileItemTypeSymbolicLink) findLinkTargetType(entry.get(), handle->directoryPath());
    return entry;
}

// The type of what the link names, itself not followed further. A relative text is taken from
// the link's folder, an absolute one as it stands.
void HVPFileManagerAsyncReadDir::findLinkTargetType(HVPFileDirEntry* entry, const YString* folder)
{
    YFileManager* files = manager()->fileManager();
    YSmartPtr<YString> linkPath = HVPFTUtils::childPath(folder, entry->name.get());
    YSmartPtr<YString> text;
    if (!linkPath || files->destinationOfSymbolicLinkAtPath(linkPath.get(), text) < 0 || !text || text->length() == 0)
        return;
    YSmartPtr<YString> target = text->characterAtIndex(0) == '/' ? text : HVPFTUtils::childPath(folder, text.get());
    if (!HVPFTUtils::isUsablePath(target.get())) return;
    YSmartPtr<YMutableDictionary> attributes = files->attributesOfItemAtPath(target.get(), nullptr);
    if (!attributes) return;
    YSmartPtr<YString> type = attributes->stringForKey(YFileAttributeString(kYFileManagerFileType).get());
    entry->linkTargetType = HVPFileItemTypeForFileType(type.get());
    entry->hasLinkTargetType = true;
}
