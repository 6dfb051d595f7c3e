// The sidebar's groups: the scanners array with "All Computers" first, its file, the changes to
// it and to the entries' groups, and the exchange of groups with the cloud account.

#include "Engine/ServerList/HVServerList.h"

#include "Engine/NetScanner/HVNetScannerInet.h"
#include "Engine/ServerList/Sidebar/HVNetScanner.h"
#include "Engine/ServerList/Sidebar/HVNetScannerStored.h"
#include "Engine/ServerList/HVServerFolderStorage.h"
#include "RizuDuvadudova/YArrayIterator.h"
#include "RizuDuvadudova/YData.h"
#include "RizuDuvadudova/YLocalizedString.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YNumber.h"
#include "RizuDuvadudova/YPropertyList.h"
#include "RizuDuvadudova/YPropertyListWriter.h"
#include "RizuDuvadudova/YSet.h"
#include "RizuDuvadudova/YStringShortcuts.h"
#include "ZoduDideruz/AppServices/YAppSettings.h"
#include "ZoduDideruz/AppServices/YFileStorage.h"

namespace {

constexpr const char* kHVServerListGroupsTag = "ServerList";
constexpr const char* kHVServerListGroupsFile = "categories.plist";
constexpr const char* kHVServerListGroupsOldFile = "__categories__.plist";
constexpr const char* kHVServerListGroupsStamp = "kHVServerListLastCloudGroupsTS";

bool hvServerListGroupsIsAll(const YString* uid)
{
    return uid && uid->isEqualToString(YStr(HVNetScannerStored::kAllServersUID));
}

bool hvServerListGroupsSame(const YString* a, const YString* b)
{
    return a && b && a->isEqualToString(b);
}

// {"uid", "name"} of a group's description, absent values left out.
YSmartPtr<YMutableDictionary> hvServerListGroupsCloudPair(const YDictionary* description)
{
    YSmartPtr<YMutableDictionary> pair = YMutableDictionary::dictionary();
    if (YSmartPtr<YObject> uid = description->objectForKey(YStr(HVNetScanner::kStoredCategoryUID)))
        pair->setObjectForKey(uid, YStr("uid").get());
    if (YSmartPtr<YObject> name = description->objectForKey(YStr(HVNetScanner::kStoredCategoryName)))
        pair->setObjectForKey(name, YStr("name").get());
    return pair;
}

bool hvServerListGroupsIsStoredType(const YDictionary* description)
{
    YSmartPtr<YString> type = description ? description->stringForKey(YStr(HVNetScanner::kType)) : nullptr;
    return type && type->isEqualToString(YStr(HVNetScanner::kTypeStored));
}

} // namespace

YSmartPtr<HVNetScannerStored> HVServerList::allServersScanner() const
{
    return scanners()->count() > 0 ? YCast<HVNetScannerStored>(scanners()->objectAtIndex(0)) : nullptr;
}

YSmartPtr<YArray> HVServerList::scannersInSection(int64_t section) const
{
    if (section == 0) return scanners();
    if (section != 1) return nullptr;
    YSmartPtr<YMutableArray> nearby = YMutableArray::array();
    if (nearbyScanner()) nearby->addObject(nearbyScanner());
    return nearby;
}

YSmartPtr<HVNetScannerStored> HVServerList::storedScannerWithUID(const YString* groupUid) const
{
    for (YSmartPtr<HVNetScannerStored> group : YForEach<HVNetScannerStored>(scanners()))
        if (group && hvServerListGroupsSame(group->uid(), groupUid)) return group;
    return nullptr;
}

YSmartPtr<HVNetScanner> HVServerList::storedScannerForCategory(const YString* identifier) const
{
    if (YSmartPtr<HVNetScannerStored> group = storedScannerWithUID(identifier)) return group;
    if (nearbyScanner() && hvServerListGroupsSame(nearbyScanner()->uid(), identifier)) return nearbyScanner();
    return nullptr;
}

YSmartPtr<HVNetScannerStored> HVServerList::storedScannerWithName(const YString* name) const
{
    for (YSmartPtr<HVNetScannerStored> group : YForEach<HVNetScannerStored>(scanners()))
        if (group && hvServerListGroupsSame(group->categoryName(), name)) return group;
    return nullptr;
}

YSmartPtr<YString> HVServerList::categoryName(const YString* groupUid) const
{
    if (!groupUid || hvServerListGroupsIsAll(groupUid)) return nullptr;
    YSmartPtr<HVNetScannerStored> group = storedScannerWithUID(groupUid);
    return group ? group->categoryName() : nullptr;
}

YSmartPtr<YMutableArray> HVServerList::categoryNames(const YArray* groupUids) const
{
    YSmartPtr<YMutableArray> names = YMutableArray::array();
    for (YSmartPtr<YString> uid : YForEach<YString>(groupUids))
        if (YSmartPtr<YString> name = categoryName(uid)) names->addObject(name);
    return names;
}

YSmartPtr<YMutableArray> HVServerList::categoryUIDs() const
{
    YSmartPtr<YMutableArray> uids = YMutableArray::array();
    for (uint64_t i = 1; i < scanners()->count(); ++i)
        if (YSmartPtr<YString> uid = static_cast<HVNetScanner*>(scanners()->objectAtIndex(i))->uid()) uids->addObject(uid);
    return uids;
}

void HVServerList::addScanners(const YArray* added)
{
    bool group = false;
    for (YSmartPtr<HVNetScanner> scanner : YForEach<HVNetScanner>(added)) {
        if (!scanner) continue;
        group = group || scanner->kind() == 0;
        addScanner(scanner);
    }
    onScannersChanged.call(this);
    if (group) saveCategories();
}

void HVServerList::updateScanner(HVNetScanner* scanner)
{
    if (!scanner) return;
    if (scanner->kind() == 1) {
        addScanner(scanner);
        return;
    }
    for (uint64_t i = 0; i < scanners()->count(); ++i)
        if (scanners()->objectAtIndex(i)->isEqual(scanner)) {
            replaceScannerAtIndex(scanner, i);
            return;
        }
}

void HVServerList::replaceScannerAtIndex(HVNetScanner* scanner, uint64_t index)
{
    if (!scanner || index >= scanners()->count()) return;
    auto* old = static_cast<HVNetScanner*>(scanners()->objectAtIndex(index));
    if (old != scanner) {
        old->detach();
        observeScanner(scanner);
        scanners()->replaceObjectAtIndex(index, scanner);
    }
    onScannerUpdated.call(this, scanner);
    saveCategories();
}

void HVServerList::removeScanner(HVNetScanner* scanner)
{
    for (uint64_t i = 0; scanner && i < scanners()->count(); ++i)
        if (scanners()->objectAtIndex(i) == scanner) {
            removeScannerAtIndex(i);
            return;
        }
}

void HVServerList::removeScannerAtIndex(uint64_t index)
{
    if (index >= scanners()->count()) return;
    YSmartPtr<HVNetScanner> scanner = static_cast<HVNetScanner*>(scanners()->objectAtIndex(index));
    scanner->detach();
    scanners()->removeObjectAtIndex(index);
    onScannersChanged.call(this);
    YSmartPtr<YMutableSet> touched = YMutableSet::set();
    YSmartPtr<YString> uid = scanner->uid();
    if (YCastPtr<HVNetScannerStored>(scanner) && uid) {
        // Only the group's members lose it; every other entry file stays as it is.
        for (YSmartPtr<HVCommonSettings> entry : YForEach<HVCommonSettings>(entries_)) {
            if (!entry || !entry->categories()->containsObject(uid)) continue;
            YSmartPtr<YMutableArray> groups = YMutableArray::arrayWithArray(entry->categories());
            groups->removeObject(uid);
            entry->setCategories(groups);
            touched->addObject(YStr(HVNetScannerStored::kAllServersUID));
            for (YSmartPtr<YString> group : YForEach<YString>(groups))
                if (group) touched->addObject(group);
            writeServerFile(entry);
        }
        refreshNearbyMatches();
    }
    refreshGroups(touched, true);
    saveCategories();
}

void HVServerList::moveScanner(uint64_t fromIndex, uint64_t toIndex)
{
    if (fromIndex >= scanners()->count()) return;
    YSmartPtr<YObject> scanner = scanners()->objectAtIndex(fromIndex);
    scanners()->removeObjectAtIndex(fromIndex);
    scanners()->insertObjectAtIndex(scanner, std::min<uint64_t>(toIndex, scanners()->count()));
    onScannersChanged.call(this);
    saveCategories();
}

void HVServerList::setServerCategories(const YArray* groupUids, const YString* serverUid, bool notify)
{
    HVCommonSettings* entry = entryWithUID(serverUid);
    if (!entry) return;
    if (isCloudEntry(entry)) {
        if (cloudScanner()) cloudScanner()->updateMachine(entry->agentMachineUID(), nullptr, groupUids);
        return;
    }
    YSmartPtr<YMutableSet> touched = YMutableSet::setWithObject(YStr(HVNetScannerStored::kAllServersUID));
    for (YSmartPtr<YString> group : YForEach<YString>(entry->categories()))
        if (group) touched->addObject(group);
    for (YSmartPtr<YString> group : YForEach<YString>(groupUids))
        if (group) touched->addObject(group);
    entry->setCategories(groupUids ? groupUids : YMutableArray::array().get());
    writeServerFile(entry);
    refreshGroups(touched, notify);
}

YSmartPtr<YString> HVServerList::uniqueCategoryName(const YString* name, const YString* groupUid) const
{
    if (!name) return nullptr;
    auto isFree = [&](const YString* candidate) {
        YSmartPtr<HVNetScannerStored> other = storedScannerWithName(candidate);
        return !other || hvServerListGroupsSame(other->uid(), groupUid);
    };
    if (isFree(name)) return const_cast<YString*>(name);
    for (int i = 1; i <= 9998; ++i) {
        YSmartPtr<YString> candidate = name->stringByAppendingFormat(" %d", i);
        if (isFree(candidate)) return candidate;
    }
    return const_cast<YString*>(name);
}

// The array root of a groups file; null for a missing, malformed or other-rooted one.
YSmartPtr<YArray> HVServerList::readCategoriesFile(YData* data) const
{
    if (!data || data->length() == 0) return nullptr;
    return YCast<YArray>(YPropertyList::objectWithBinaryData(data).get());
}

void HVServerList::loadCategories()
{
    for (YSmartPtr<HVNetScanner> scanner : YForEach<HVNetScanner>(scanners()))
        if (scanner) scanner->detach();
    scanners()->removeAllObjects();
    addScanner(HVNetScannerStored::create(this, YStr(HVNetScannerStored::kAllServersUID),
                                          YLocalizedString("All Computers", "All computers scanner")));
    YSmartPtr<YArray> descriptions =
        readCategoriesFile(deviceStorage() ? deviceStorage()->dataForKey(YStr(kHVServerListGroupsFile)).get() : nullptr);
    if (!descriptions) {
        YLog(kHVServerListGroupsTag, this, kYLogLevelDebug, "Don't have the new categories, using old file");
        descriptions = readCategoriesFile(
            entryFileStore() ? entryFileStore()->contentsOfFile(YStr(kHVServerListGroupsOldFile)).get() : nullptr);
    }
    for (YSmartPtr<YDictionary> description : YForEach<YDictionary>(descriptions)) {
        if (!description || !description->stringForKey(YStr(HVNetScanner::kType))) {
            YLog(kHVServerListGroupsTag, this, kYLogLevelDebug, "skipping a group description without a type");
            continue;
        }
        YSmartPtr<HVNetScanner> scanner = HVNetScanner::createWithDictionary(description, this);
        if (scanner && scanner->kind() == 0 && !hvServerListGroupsIsAll(scanner->uid())) addScanner(scanner);
    }
}

void HVServerList::writeCategoriesFile(const YArray* descriptions)
{
    if (!deviceStorage()) return;
    if (YSmartPtr<YData> data = YPropertyListWriter::binaryDataWithObject(descriptions))
        deviceStorage()->setDataForKey(data, YStr(kHVServerListGroupsFile));
}

void HVServerList::saveCategories()
{
    YSmartPtr<YMutableArray> descriptions = YMutableArray::array();
    YSmartPtr<YMutableArray> pairs = YMutableArray::array();
    for (YSmartPtr<HVNetScanner> scanner : YForEach<HVNetScanner>(scanners())) {
        if (!scanner || hvServerListGroupsIsAll(scanner->uid())) continue;
        YSmartPtr<YDictionary> description = scanner->scannerDictionary();
        if (!description) continue;
        descriptions->addObject(description);
        pairs->addObject(hvServerListGroupsCloudPair(description));
    }
    writeCategoriesFile(descriptions);
    sendCategoriesToCloud(pairs);
}

void HVServerList::sendCategoriesToCloud(const YArray* groups)
{
    if (cloudScanner()) cloudScanner()->updateUserGroups(groups);
}

YSmartPtr<YMutableArray> HVServerList::categoriesForCloud() const
{
    YSmartPtr<YMutableArray> pairs = YMutableArray::array();
    for (YSmartPtr<HVNetScannerStored> group : YForEach<HVNetScannerStored>(scanners()))
        if (group && !hvServerListGroupsIsAll(group->uid())) pairs->addObject(hvServerListGroupsCloudPair(group->scannerDictionary()));
    return pairs;
}

void HVServerList::cloudGroupsReceived(YArray* groups, int64_t timeStamp)
{
    if (timeStamp == 0) {
        YLog(kHVServerListGroupsTag, this, kYLogLevelDebug, "groups were not synced to cloud, doint initial sync");
        sendCategoriesToCloud(categoriesForCloud());
        return;
    }
    YSmartPtr<YAppSettings> store = appSettings();
    YSmartPtr<YNumber> stored = store ? YCast<YNumber>(store->objectForKey(YStr(kHVServerListGroupsStamp)).get()) : nullptr;
    if (stored && stored->longLongValue() >= timeStamp) {
        YSmartPtr<YMutableArray> local = categoriesForCloud();
        if (groups && local->isEqual(groups)) return;
        YLog(kHVServerListGroupsTag, this, kYLogLevelDebug, "local new groups, syncing to cloud");
        sendCategoriesToCloud(local);
        return;
    }
    YLog(kHVServerListGroupsTag, this, kYLogLevelDebug, "cloud has new groups, syncing to local");
    // The cloud's groups in its order, then the other scanners this device keeps, in their old
    // order: a change of groups elsewhere must not take this device's own scanners away.
    YSmartPtr<YMutableArray> descriptions = YMutableArray::array();
    for (YSmartPtr<YDictionary> group : YForEach<YDictionary>(groups)) {
        YSmartPtr<YString> uid = group ? group->stringForKey(YStr("uid")) : nullptr;
        if (!uid || uid->length() == 0 || hvServerListGroupsIsAll(uid)) {
            YLog(kHVServerListGroupsTag, this, kYLogLevelDebug, "skipping a cloud group without a uid");
            continue;
        }
        YSmartPtr<YMutableDictionary> description = YMutableDictionary::dictionary();
        description->setObjectForKey(uid, YStr(HVNetScanner::kStoredCategoryUID).get());
        if (YSmartPtr<YObject> name = group->objectForKey(YStr("name")))
            description->setObjectForKey(name, YStr(HVNetScanner::kStoredCategoryName).get());
        description->setObjectForKey(YStr(HVNetScanner::kTypeStored), YStr(HVNetScanner::kType).get());
        descriptions->addObject(description);
    }
    YSmartPtr<YArray> old =
        readCategoriesFile(deviceStorage() ? deviceStorage()->dataForKey(YStr(kHVServerListGroupsFile)).get() : nullptr);
    for (YSmartPtr<YDictionary> description : YForEach<YDictionary>(old))
        if (description && !hvServerListGroupsIsStoredType(description)) descriptions->addObject(description);
    writeCategoriesFile(descriptions);
    loadCategories();
    if (store) {
        store->setObjectForKey(YNumber::numberWithLongLong(timeStamp), YStr(kHVServerListGroupsStamp));
        store->synchronize();
    }
    onScannersChanged.call(this);
}

void HVServerList::refreshGroups(const YSet* groups, bool notify)
{
    if (!notify || !groups) return;
    for (YSmartPtr<HVNetScannerStored> group : YForEach<HVNetScannerStored>(scanners()))
        if (group && groups->containsObject(group->uid())) onScannerUpdated.call(this, group);
}
