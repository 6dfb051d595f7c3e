#include "Engine/ServerList/HVServerListFolderNames.h"

#include "Engine/ServerList/HVServerList.h"
#include "Engine/ServerList/HVServerListUnits.h"
#include "RizuDuvadudova/YArray.h"
#include "RizuDuvadudova/YArrayIterator.h"
#include "RizuDuvadudova/YStringShortcuts.h"
#include "ZoduDideruz/HTTPProto/CloudStorage/YCloudFileStorage.h"

namespace {

// The UID a file of the folder holds an entry or host under. Subsetting files are named by
// their machine and offer ("M VNC 5901"), whose last word is no entry's UID.
YSmartPtr<YString> hvServerListFolderEntryUID(const YString* name)
{
    if (name && name->hasSuffix(YStr(".hvsubsettings"))) return nullptr;
    return HVServerList::uidFromFileName(name);
}

} // namespace

HVServerListFolderNames::HVServerListFolderNames() : known_(YMutableDictionary::dictionary()) {}

void HVServerListFolderNames::folderListed(const YArray* names)
{
    folderIndex_.clear();
    folderIndexed_ = names != nullptr;
    for (YSmartPtr<YString> name : YForEach<YString>(names))
        if (YSmartPtr<YString> uid = hvServerListFolderEntryUID(name))
            folderIndex_.try_emplace(std::u16string(hvServerListUnits(uid)), name);
}

void HVServerListFolderNames::folderChanged()
{
    folderIndexed_ = false;
}

YSmartPtr<YString> HVServerListFolderNames::nameForUID(const YString* uid, YCloudFileStorage* store)
{
    if (!HVServerList::isUsableUID(uid)) return nullptr;
    if (YSmartPtr<YString> known = known_->stringForKey(uid)) return known;
    const auto& index = folderIndex(store);
    auto found = index.find(std::u16string(hvServerListUnits(uid)));
    return found == index.end() ? nullptr : found->second;
}

const std::unordered_map<std::u16string, YSmartPtr<YString>>& HVServerListFolderNames::folderIndex(
    YCloudFileStorage* store)
{
    if (folderIndexed_ || !store) return folderIndex_;
    folderListed(store->contentsOfDirectory(YStr(".")));
    return folderIndex_;
}

void HVServerListFolderNames::remember(const YString* uid, const YString* name)
{
    if (HVServerList::isUsableUID(uid) && name)
        known_->setObjectForKey(const_cast<YString*>(name), const_cast<YString*>(uid));
}

void HVServerListFolderNames::forget(const YString* uid)
{
    known_->removeObjectForKey(uid);
}

void HVServerListFolderNames::written(const YString* uid, const YString* name)
{
    if (folderIndexed_ && HVServerList::isUsableUID(uid))
        folderIndex_.try_emplace(std::u16string(hvServerListUnits(uid)), const_cast<YString*>(name));
}
