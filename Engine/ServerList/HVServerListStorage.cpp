#include "Engine/ServerList/HVServerListStorage.h"

#include "Engine/ServerList/HVServerFolderStorage.h"
#include "RizuDuvadudova/YMutableArray.h"
#include "RizuDuvadudova/YStringShortcuts.h"
#include "ZoduDideruz/AppServices/YFileStorage.h"
#include "ZoduDideruz/HTTPProto/CloudStorage/YCloudFileStorage.h"

HVServerListStorage::HVServerListStorage() = default;

HVServerListStorage::~HVServerListStorage() = default;

void HVServerListStorage::open(const YString* serversFolder, const YString* deviceSettingsFolder)
{
    serversFolder_ = YSmartPtr<YString>(const_cast<YString*>(serversFolder));
    deviceStorage_ = nullptr;
    if (!deviceSettingsFolder) return;
    deviceStorage_ = YMake<YFileStorage>();
    deviceStorage_->setFolder(deviceSettingsFolder);
}

YCloudFileStorage* HVServerListStorage::makeEntryStore(int32_t method)
{
    syncMethod_ = method;
    entryStore_ = nullptr;
    if (method != 0) entryStore_ = YCloudFileStorage::storageForKind(kYCloudFileStorageServerProductCloud);
    if (!entryStore_) entryStore_ = YMake<HVServerFolderStorage>();
    return entryStore_;
}

void HVServerListStorage::prepareEntryStore()
{
    if (serversFolder_) entryStore_->setLocalPath(serversFolder_);
    YSmartPtr<YMutableArray> ignored = YMutableArray::array();
    for (const char* name : {"kYCloudFileStorageApplePreviousCloudItems.plist",
                             ".cloudFileStorageDropboxState.plist", ".DS_Store"})
        ignored->addObject(YStr(name));
    entryStore_->setExcludedNames(ignored);
    inStep_ = false;
}

void HVServerListStorage::dropEntryStore()
{
    entryStore_ = nullptr;
}
