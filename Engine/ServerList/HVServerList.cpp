/*
 * Keeps the array of entries, the index over it and the entry files in step with each other.
 * Loading runs from loadServers or loadFile through loadServerFile and settingsFromFileData to
 * addOrUpdateServer; saving runs from saveServer through the same addOrUpdateServer and on to
 * writeServerFile. Both paths collect the UIDs of the groups they touch in a set, so that a batch
 * of changes can end in a single refreshGroups. The index has to follow each change of the array,
 * and the folder name records let an entry be found and rewritten under whatever file name it was
 * loaded from. A failed write leaves the change in memory and the UID in unsavedUIDs_ until a
 * later save succeeds.
 */
#include "Engine/ServerList/HVServerList.h"
#include "Engine/NetScanner/HVNetScannerInet.h"
#include "Engine/ServerList/Sidebar/HVNetScanner.h"
#include "Engine/ServerList/Sidebar/HVNetScannerLocal.h"

#include "Engine/ServerList/HVCloudSettings.h"
#include "Engine/ServerList/HVServerFolderStorage.h"
#include "Engine/ServerList/RFBServerSettings.h"
#include "RizuDuvadudova/YArrayIterator.h"
#include "RizuDuvadudova/YData.h"
#include "RizuDuvadudova/YDictionary.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YMutableString.h"
#include "RizuDuvadudova/YPropertyList.h"
#include "RizuDuvadudova/YPropertyListWriter.h"
#include "RizuDuvadudova/YResult.h"
#include "RizuDuvadudova/YSet.h"
#include "RizuDuvadudova/YStringShortcuts.h"
#include "ZoduDideruz/AppServices/YAppSettings.h"
#include "ZoduDideruz/AppServices/YFileStorage.h"
#include "ZoduDideruz/HTTPProto/CloudKeychain/YKeychainCloud.h"
#include "ZoduDideruz/HTTPProto/CloudStorage/YCloudFileStorage.h"
#include "ZoduDideruz/HTTPProto/GS/HVGSConnection.h"
#include "ZoduDideruz/Keychain/YKeychain.h"

#include <algorithm>
#include <cstring>

const YClassName HVServerList::kClassName = "HVServerList";

void* HVServerList::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

namespace {

const char* const kHVServerListTag = "HVServerList";
const char* const kAllServers = "__allServers__";

// Gives back the same object in an owning pointer, not a copy. The cast is needed because the
// smart pointer holds a non-const string.
YSmartPtr<YString> retained(const YString* value)
{
    return YSmartPtr<YString>(const_cast<YString*>(value));
}

// Passing a null pointer to a %s format is undefined, so values that may be missing go through
// here before they are logged.
const char* printable(const YString* value)
{
    return value ? value->UTF8String() : "(null)";
}

// Keys read for every entry of a load, made once.
struct Keys {
    YSmartPtr<YString> doNotSave = YStr("settings.doNotSaveSettings");
    YSmartPtr<YString> isSubsetting = YStr("settings.isSubsetting");
    YSmartPtr<YString> serverUid = YStr("serverUid");
    YSmartPtr<YString> entrySuffix = YStr(".hvserver");
    YSmartPtr<YString> sshSuffix = YStr(".sshserver");
    YSmartPtr<YString> gatewaySuffix = YStr(".rdgateway");
};

// A function-local static is built at the first call, so the strings do not depend on the order in
// which global objects are constructed.
const Keys& keys()
{
    static const Keys made;
    return made;
}

enum class FileKind { Entry, SSHHost, Gateway, Other };

// Decides by suffix alone and does not look at the file. A null name counts as Other, which lets
// callers pass names on without a check of their own.
FileKind kindOf(const YString* name)
{
    if (!name) return FileKind::Other;
    if (name->hasSuffix(keys().entrySuffix)) return FileKind::Entry;
    if (name->hasSuffix(keys().sshSuffix)) return FileKind::SSHHost;
    if (name->hasSuffix(keys().gatewaySuffix)) return FileKind::Gateway;
    return FileKind::Other;
}

// The extension is given without its dot, for example "hvserver" for "abc.hvserver". Just the
// three kinds of kindOf can match; other extensions, such as the one of subsettings, need their
// own suffix test, as in loadFile.
bool hasExtension(const YString* name, const char* extension)
{
    FileKind kind = kindOf(name);
    return std::strcmp(extension, kind == FileKind::Entry     ? "hvserver"
                                  : kind == FileKind::SSHHost ? "sshserver"
                                  : kind == FileKind::Gateway ? "rdgateway"
                                                              : "") == 0;
}

// Flags kept in the entry's own keys; read there, not through the entry's computed values.
bool flag(const HVCommonSettings* settings, const YString* key)
{
    return settings->dictionary()->boolForKey(key);
}

// Null stands for missing data as well as for a property list whose root is no dictionary;
// settingsFromFileData treats both as a file without an entry.
YSmartPtr<YDictionary> dictionaryFromData(const YData* data)
{
    if (!data) return nullptr;
    return YCast<YDictionary>(YPropertyList::objectWithBinaryData(data).get());
}

// Adds to what the set already holds, so the groups of several entries, or of an entry before and
// after a change, merge without duplicates.
void addGroups(YMutableSet* set, const HVCommonSettings* settings)
{
    for (YSmartPtr<YObject> group : YForEach<YObject>(settings->categories()))
        set->addObject(group);
}

} // namespace

// Opens the parts and reads no entry files; the entries come in with start(). A null path or
// identifier just leaves out its log line here and is passed on as null to the part that uses it.
HVServerList::HVServerList(const YString* serversFolderPath, const YDictionary* hostAddresses,
                           const YString* screenshotsFolderPath, const YString* sshKeysFolderPath,
                           const YString* deviceSettingsFolderPath, const YArray* recentServers,
                           const YString* appID, const YString* clientType, const YString* appVersion,
                           YKeychain* keychain)
{
    if (screenshotsFolderPath)
        YLog(kHVServerListTag, this, kYLogLevelDebug, "created, shot storage path %s",
             screenshotsFolderPath->UTF8String());
    if (serversFolderPath)
        YLog(kHVServerListTag, this, kYLogLevelDebug, "cloud local storage path %s", serversFolderPath->UTF8String());
    if (sshKeysFolderPath)
        YLog(kHVServerListTag, this, kYLogLevelDebug, "ssh storage path %s", sshKeysFolderPath->UTF8String());
    if (deviceSettingsFolderPath)
        YLog(kHVServerListTag, this, kYLogLevelDebug, "device storage path %s", deviceSettingsFolderPath->UTF8String());
    if (appID) YLog(kHVServerListTag, this, kYLogLevelDebug, "appID is %s", appID->UTF8String());
    if (appVersion) YLog(kHVServerListTag, this, kYLogLevelDebug, "appVersion is %s", appVersion->UTF8String());
    openCloudSession(appID, clientType, appVersion);
    openKeychains(keychain);
    openHistory(recentServers, screenshotsFolderPath);
    openSharedHosts(sshKeysFolderPath);
    openStorage(serversFolderPath, deviceSettingsFolderPath);
    // Look-ups and serverCount() use entries_ without a null check, so the parts opened above must
    // not reach them, and the array has to exist before the scanners are opened.
    entries_ = YMutableArray::array();
    openScanners(hostAddresses);
}

HVServerList::~HVServerList()
{
    YLog(kHVServerListTag, this, kYLogLevelDebug, "~HVServerList1");
    // Scanners, store and keychains can call back into the list, so they are stopped or
    // disconnected here, while the members their handlers use still exist. A new callback target
    // registered on an object that can outlive the list needs its removal here too. The cloud
    // keychain is used without a null check and so has to exist until the end.
    stopScanners();
    detachEntryStore();
    cloudKeychain()->itemChanged.removeTarget(this);
    if (keychain()) keychain()->onWriteFailed.removeTarget(this);
    if (keychain()) keychain()->onLoaded.removeTarget(this);
    cloudKeychain()->setStorage(nullptr, nullptr);
    setCloudConnection(nullptr);
    if (cloudScanner()) {
        cloudScanner()->onGroups.removeTarget(this);
        cloudScanner()->onMachines.removeTarget(this);
        cloudScanner()->setOwner(nullptr);
    }
    // Cloud entries keep a plain pointer to their list too.
    for (uint64_t i = 0; i < entries_->count(); ++i)
        if (auto* cloud = YCastPtr<HVCloudSettings>(entries_->objectAtIndex(i))) cloud->detachFromList();
    detachScanners();
    YLog(kHVServerListTag, this, kYLogLevelDebug, "~HVServerList2");
}

YKeychain* HVServerList::credentialStore() const
{
    return cloudKeychain();
}

YSmartPtr<YAppSettings> HVServerList::appSettings() const
{
    return YAppSettings::sharedSettings();
}

// Start and loading

void HVServerList::start()
{
    YLog(kHVServerListTag, this, kYLogLevelDebug, "starting");
    if (started_) return;
    // Set before the loading, so that a call of start() coming from one of the steps below returns
    // at once instead of loading twice.
    started_ = true;
    // An entry file store exists by now if synchronisation was configured before the start;
    // otherwise method 0, the plain local folder, is chosen so that loadServers has something to
    // list.
    if (!entryFileStore()) {
        YLog(kHVServerListTag, this, kYLogLevelDebug, "client did not select cloud storage, using folder");
        setCloudSyncEnabled(0);
    }
    // The scanners are made before the load because loadServers ends by matching the entries
    // against the Nearby scanner. The cloud scanner and the session are started after it, when the
    // stored entries are already in the array.
    createNearbyScanner();
    createCloudScanner();
    dropLoadedHosts();
    loadServers(false);
    if (cloudScanner()) cloudScanner()->start();
    startCloudSession();
}

// The flag tells a first load from a later one: with false, the steps that take it run without
// notification, and with true the listeners hear of the new state.
void HVServerList::loadServers(bool reload)
{
    loadCategories();
    YSmartPtr<YArray> names = entryFileStore() ? entryFileStore()->contentsOfDirectory(YStr(".")) : nullptr;
    YLog(kHVServerListTag, this, kYLogLevelDebug, "number of files %d", names ? static_cast<int>(names->count()) : 0);
    folderNames_.folderListed(names);
    YSmartPtr<YMutableSet> groups = YMutableSet::setWithObject(YStr(kAllServers));
    // Hosts first, so that moving an entry's inline keys finds the hosts already stored.
    loadHostFiles(names, reload);
    // Each file is loaded without notification and its groups are gathered, so that a folder of
    // 200 entries leads to one refresh of the groups below instead of 200.
    for (YSmartPtr<YString> name : YForEach<YString>(names))
        if (kindOf(name) == FileKind::Entry) groups->unionSet(loadServerFile(name, false));
    pruneRecentServers(reload);
    if (reload) onScannersChanged.call(this);
    refreshGroups(groups, reload);
    refreshNearbyMatches();
}

// Returns the groups the file's entry touched, or an empty set when the extension is another,
// there is no store or the content gives no entry. The device half is looked up under the same
// file name as the shared half.
YSmartPtr<YMutableSet> HVServerList::loadServerFile(const YString* fileName, bool notify)
{
    YSmartPtr<YMutableSet> groups = YMutableSet::set();
    if (!hasExtension(fileName, "hvserver") || !entryFileStore()) return groups;
    YSmartPtr<YData> deviceData = deviceDataForName(fileName);
    YSmartPtr<HVCommonSettings> settings =
        settingsFromFileData(entryFileStore()->contentsOfFile(fileName), deviceData);
    if (!settings) return groups;
    // The name is recorded even when it is not the one a save would choose; writeServerFile needs
    // it to find and remove the older file.
    rememberFileName(settings->serverUid(), fileName);
    return addOrUpdateServer(settings, notify, nullptr);
}

YSmartPtr<YData> HVServerList::deviceDataForName(const YString* name) const
{
    return deviceStorage() ? deviceStorage()->dataForKey(name) : nullptr;
}

YSmartPtr<HVCommonSettings> HVServerList::settingsFromFileData(const YData* data, const YData* deviceData)
{
    YSmartPtr<YDictionary> shared = dictionaryFromData(data);
    // Without a UID of its own the file names no entry (a made-up one would change at every start).
    if (!shared || !isUsableUID(shared->stringForKey(keys().serverUid))) return nullptr;
    YSmartPtr<YDictionary> device = deviceStorage() ? dictionaryFromData(deviceData) : nullptr;
    YSmartPtr<RFBServerSettings> settings = RFBServerSettings::settingsWithDictionary(shared, device, false);
    // The UID is checked again on the finished entry, because it is this one that later becomes
    // part of file names.
    if (!settings || !isUsableUID(settings->serverUid())) return nullptr;
    settings->setCredentialStore(cloudKeychain());
    moveInlineHosts(settings);
    return settings;
}

// Handles one changed file and notifies straight away, unlike the batch in loadServers. A null
// name or an unknown extension matches no branch and does nothing. For "abc VNC.hvsubsettings" the
// cached subsetting dropped is "abc VNC".
void HVServerList::loadFile(const YString* fileName)
{
    if (hasExtension(fileName, "hvserver"))
        loadServerFile(fileName, true);
    else if (hasExtension(fileName, "sshserver"))
        loadSSHServerFile(fileName, true);
    else if (hasExtension(fileName, "rdgateway"))
        loadRDGatewayFile(fileName, true);
    else if (fileName && fileName->hasSuffix(YStr(".hvsubsettings")))
        // Subsettings are read on demand: the kept one goes, so that the next request reads the file.
        dropCachedSubsetting(fileName->lastPathComponent()->stringByDeletingPathExtension());
}

// Look-ups

YSmartPtr<HVCommonSettings> HVServerList::storedServerWithUID(const YString* uid) const
{
    return entryWithUID(uid);
}

int64_t HVServerList::indexOfServerWithUID(const YString* uid) const
{
    HVCommonSettings* settings = entryWithUID(uid);
    // kNotFound is INT64_MAX and not -1, so callers must compare with it; a test for a negative
    // index would never succeed.
    if (!settings) return kNotFound;
    // The index yields the object but not its position, which shifts as entries are removed; the
    // position is therefore searched by pointer.
    for (uint64_t i = 0; i < entries_->count(); ++i)
        if (entries_->objectAtIndex(i) == settings) return static_cast<int64_t>(i);
    return kNotFound;
}

YSmartPtr<HVCommonSettings> HVServerList::serverWithUID(const YString* uid) const
{
    // A stored entry wins over one the Nearby scanner found under the same UID, so an edit reaches
    // the kept entry.
    if (YSmartPtr<HVCommonSettings> stored = storedServerWithUID(uid)) return stored;
    auto* nearby = YCastPtr<HVNetScannerLocal>(nearbyScanner());
    if (!uid || !nearby) return nullptr;
    // The rows the scanner last handed out: the UIDs anyone can know are theirs.
    for (YSmartPtr<HVCommonSettings> found : YForEach<HVCommonSettings>(nearby->shownEntries())) {
        YSmartPtr<YString> held = found ? found->serverUid() : nullptr;
        if (held && held->isEqualToString(uid)) return found;
    }
    return nullptr;
}

YSmartPtr<RFBServerSettings> HVServerList::storedServerWithName(const YString* name) const
{
    return entryIndex_.entryWithName(name, entries_);
}

YSmartPtr<YArray> HVServerList::serversInCategory(const YString* categoryUid) const
{
    if (!categoryUid || categoryUid->compareCString(kAllServers, kYStringEncodingUTF8) == 0) return entries_;
    // Unlike the live array returned above, this is a snapshot: entries that join or leave the
    // group later do not show in it.
    YSmartPtr<YMutableArray> found = YMutableArray::array();
    for (YSmartPtr<HVCommonSettings> settings : YForEach<HVCommonSettings>(entries_))
        if (settings && settings->categories()->containsObject(categoryUid)) found->addObject(settings);
    return found;
}

bool HVServerList::hasServersInCategory(const YString* categoryUid) const
{
    // A null group means no entries here, whereas serversInCategory takes null for all of them.
    if (!categoryUid || entries_->count() == 0) return false;
    if (categoryUid->compareCString(kAllServers, kYStringEncodingUTF8) == 0) return true;
    for (YSmartPtr<HVCommonSettings> settings : YForEach<HVCommonSettings>(entries_))
        if (settings && settings->categories()->containsObject(categoryUid)) return true;
    return false;
}

// Names

HVCommonSettings* HVServerList::entryWithUID(const YString* uid) const
{
    return entryIndex_.entryWithUID(uid, entries_);
}

void HVServerList::unindexEntry(const HVCommonSettings* settings)
{
    entryIndex_.remove(settings);
}

// Finds a name that no other entry has. An entry may keep its own name, which is recognised by the
// UID; with a null UID any holder of the name counts as another. If "Office" and "Office 1" are
// taken, the result is "Office 2". When every number up to 9998 is taken, the name comes back
// unchanged, so uniqueness is not guaranteed.
YSmartPtr<YString> HVServerList::uniqueServerName(const YString* name, const YString* uid)
{
    if (!name) return nullptr;
    YSmartPtr<RFBServerSettings> other = storedServerWithName(name);
    YSmartPtr<YString> otherUid = other ? other->serverUid() : nullptr;
    if (!other || (otherUid && uid && otherUid->isEqualToString(uid))) return retained(name);
    for (int i = 1; i <= 9998; ++i) {
        YSmartPtr<YString> candidate = name->stringByAppendingFormat(" %d", i);
        if (storedServerWithName(candidate)) continue;
        YLog(kHVServerListTag, this, kYLogLevelDebug, "generated new name: %s.", candidate->UTF8String());
        return candidate;
    }
    return retained(name);
}

// Changing entries

YSmartPtr<YMutableSet> HVServerList::addOrUpdateServer(HVCommonSettings* settings, bool notify, bool* changed)
{
    // The flag starts as true and turns false in one case only: another object equal to the stored
    // one was passed. It is also true when nothing is added, as for null or an entry marked not to
    // be saved, where the returned set is empty.
    if (changed) *changed = true;
    YSmartPtr<YMutableSet> groups = YMutableSet::set();
    if (!settings || flag(settings, keys().doNotSave)) return groups;
    groups->addObject(YStr(kAllServers));
    YSmartPtr<YString> uid = settings->serverUid();
    int64_t index = indexOfServerWithUID(uid);
    // A found Nearby entry may carry the same UID as the one now being stored. It gets a new UID,
    // so that the two can still be told apart. Subsettings keep their name as it is; other entries
    // with a name get a unique one.
    if (index == kNotFound) {
        if (YSmartPtr<HVCommonSettings> found = serverWithUID(uid); found && found.get() != settings)
            found->generateServerUid();
        if (!flag(settings, keys().isSubsetting))
            if (YSmartPtr<YString> name = settings->name()) settings->setName(uniqueServerName(name, uid));
        groups->unionSet(addServers(YArray::arrayWithObject(settings), false));
    } else {
        auto* old = YCastPtr<HVCommonSettings>(entries_->objectAtIndex(static_cast<uint64_t>(index)));
        // The very object that is stored may have been edited in place: that is a change too.
        if (old != settings && old->isEqual(settings)) {
            YLog(kHVServerListTag, this, kYLogLevelInfo, "settings were not changed, not saving");
            if (changed) *changed = false;
        } else {
            // Groups are compared before the replacement because both sides need a refresh. An
            // entry moved from group A to group B yields A, B and "__allServers__", so it
            // disappears from one and appears in the other.
            if (!settings->storeThumbnail()) deleteThumbnails(settings);
            YSmartPtr<YArray> oldGroups = old->categories();
            if (!oldGroups->isEqual(settings->categories())) addGroups(groups, settings);
            if (old != settings || !oldGroups->isEqual(settings->categories())) addGroups(groups, old);
            // The old object leaves the index before the array lets go of it, and the new one is
            // added once it is in place, so the index does not keep an object the array no longer
            // holds.
            entryIndex_.remove(old);
            entries_->replaceObjectAtIndex(static_cast<uint64_t>(index), settings);
            entryIndex_.add(settings);
        }
    }
    if (notify) {
        refreshGroups(groups, true);
        refreshNearbyMatches();
    }
    return groups;
}

// Appends without looking for an entry of the same UID; addOrUpdateServer makes that check first,
// and other callers must rule out duplicates themselves. Null elements are skipped.
YSmartPtr<YMutableSet> HVServerList::addServers(const YArray* servers, bool notify)
{
    YSmartPtr<YMutableSet> groups = YMutableSet::set();
    for (YSmartPtr<HVCommonSettings> settings : YForEach<HVCommonSettings>(servers)) {
        if (!settings) continue;
        entries_->addObject(settings);
        entryIndex_.add(settings);
        addGroups(groups, settings);
    }
    if (notify) refreshGroups(groups, true);
    return groups;
}

YResult HVServerList::saveServer(HVCommonSettings* settings)
{
    if (!settings) return kYResultInvalidArguments;
    // Cloud entries and subsettings branch off before the checks below, since neither is stored as
    // an entry file: the first goes through saveCloudEntry, the second through saveSubsetting,
    // whose result is returned.
    if (auto* cloud = YCastPtr<HVCloudSettings>(settings)) {
        saveCloudEntry(cloud);
        return kYResultOK;
    }
    auto* entry = YCastPtr<RFBServerSettings>(settings);
    if (entry && flag(settings, keys().isSubsetting)) return saveSubsetting(entry);
    YSmartPtr<YString> uid = settings->serverUid();
    YLog(kHVServerListTag, this, kYLogLevelDebug, "saveServer %s", printable(uid));
    // An entry that asks not to be kept is not kept anywhere: no file, no keychain item.
    if (flag(settings, keys().doNotSave)) return kYResultOK;
    if (!isUsableUID(uid)) {
        YLog(kHVServerListTag, this, kYLogLevelWarn, "failed to save server %s (%s)", printable(settings->name()),
             printable(uid));
        return kYResultInvalidArguments;
    }
    bool changed = true;
    addOrUpdateServer(settings, true, &changed);
    // Remembered before the UID is taken out, because an entry whose last write failed equals its
    // stored self on a retry. Without this, the unchanged test below would report success although
    // the disk still holds the old content. Taking it out first also keeps saveUnsavedServers from
    // writing this entry, which is written at the end.
    const bool wasUnsaved = unsavedUIDs_->containsObject(uid);
    unsavedUIDs_->removeObject(uid);
    // Earlier changes that did not reach the disk go with this one.
    saveUnsavedServers();
    if (!changed && !wasUnsaved) {
        YLog(kHVServerListTag, this, kYLogLevelDebug, "data was not changed");
        return kYResultOK;
    }
    return writeServerFileOrKeep(settings);
}

YResult HVServerList::saveUnsavedServers()
{
    YResult last = kYResultOK;
    // The walk goes over an array taken from the set, since each successful write removes its UID
    // from the set itself. UIDs whose entry has meanwhile been removed are dropped.
    YSmartPtr<YArray> uids = unsavedUIDs_->allObjects();
    for (YSmartPtr<YString> uid : YForEach<YString>(uids)) {
        YSmartPtr<HVCommonSettings> entry = uid ? entryWithUID(uid) : nullptr;
        if (!entry) {
            unsavedUIDs_->removeObject(uid);
            continue;
        }
        if (YResult result = writeServerFileOrKeep(entry); result != kYResultOK) last = result;
    }
    return last;
}

YSmartPtr<YArray> HVServerList::unsavedServerUIDs() const
{
    return unsavedUIDs_->allObjects();
}

YResult HVServerList::writeServerFileOrKeep(HVCommonSettings* settings)
{
    YSmartPtr<YString> uid = settings->serverUid();
    YResult result = writeServerFile(settings);
    if (result == kYResultOK) {
        unsavedUIDs_->removeObject(uid);
        return result;
    }
    const char* reason = YResultReason(result);
    YLog(kHVServerListTag, this, kYLogLevelWarn, "failed to save server %s (%s): %s", printable(settings->name()),
         printable(uid), reason ? reason : YResultMessage(result));
    if (uid) unsavedUIDs_->addObject(uid);
    // Callers get a negative code as it is; any other result that is not kYResultOK becomes
    // kYResultFail, so a failure has a code of its own.
    return result < 0 ? result : kYResultFail;
}

// Writes secrets to the keychain, device keys to the device storage and the rest to the shared
// file, in that order. With UID "abc" the file is "abc.hvserver"; if the entry was known as
// "Office abc.hvserver", that file is removed at the end. When the shared write fails, the method
// returns before the name records or the older file are touched.
YResult HVServerList::writeServerFile(HVCommonSettings* settings)
{
    YSmartPtr<YString> uid = settings ? settings->serverUid() : nullptr;
    if (!isUsableUID(uid) || !entryFileStore()) return kYResultInvalidArguments;
    YSmartPtr<YString> newName = uid->stringByAppendingString(keys().entrySuffix);
    YSmartPtr<YString> previous = fileNameForUID(uid);
    if (previous) previous = previous->lastPathComponent();
    YSmartPtr<YData> data;
    auto* entry = YCastPtr<RFBServerSettings>(settings);
    bool credentialsSaved = true;
    if (entry && entry->isScreenType()) {
        // An entry made without a keychain keeps its secrets in the list's, rather than losing them.
        if (!entry->credentialStore()) entry->setCredentialStore(cloudKeychain());
        entry->prepareCredentialsForSave();
        // The entry itself is still written: only its secrets are missing, and the entry in
        // memory keeps them (and the change) for this session.
        if (YResult saved = entry->saveCredentials(); saved != kYResultOK) {
            YLog(kHVServerListTag, this, kYLogLevelWarn, "the keyring did not take the credentials of %s (%d)",
                 printable(uid), int(saved));
            credentialsSaved = false;
        }
        // The device half uses the shared file's name as its key, because loadServerFile looks it
        // up by that name.
        if (deviceStorage()) deviceStorage()->setDataForKey(entry->deviceKeysData(), newName);
        data = entry->sharedKeysData();
    } else {
        data = YPropertyListWriter::binaryDataWithObject(settings->dictionary());
    }
    YResult result = entryFileStore()->storeData(data, newName);
    if (result != kYResultOK) return result;
    rememberFileName(uid, newName);
    indexFolderName(uid, newName);
    // Fired only once the file is stored, since the message is that the entry was kept without its
    // secrets; a failed write is reported through the result instead.
    if (!credentialsSaved) onCredentialsNotSaved.call(this, settings);
    // The file of an older name goes only once the new one holds the entry.
    if (previous && !previous->isEqualToString(newName)) {
        YLog(kHVServerListTag, this, kYLogLevelDebug, "removing previous file %s", previous->UTF8String());
        removeEntryFile(previous);
        if (deviceStorage()) deviceStorage()->removeDataForKey(previous);
    }
    return result;
}

void HVServerList::removeServers(const YArray* uids)
{
    removeServersWithUIDs(uids, true);
    refreshNearbyMatches();
}

void HVServerList::removeServersWithUIDs(const YArray* uids, bool deleteSharedFile)
{
    if (!uids) return;
    YSmartPtr<YMutableArray> cloudMachines = YMutableArray::array();
    YSmartPtr<YMutableSet> groups = YMutableSet::setWithObject(YStr(kAllServers));
    // The index moves on only when an entry stays. After a removal the next entry slides into the
    // same position: with A, B and C, removing B at 1 puts C at 1, and advancing would skip it.
    for (uint64_t i = 0; i < entries_->count();) {
        auto* settings = YCastPtr<HVCommonSettings>(entries_->objectAtIndex(i));
        YSmartPtr<YString> uid = settings ? settings->serverUid() : nullptr;
        if (!uid || !uids->containsObject(uid)) {
            ++i;
            continue;
        }
        addGroups(groups, settings);
        if (isCloudEntry(settings)) {
            if (YSmartPtr<YString> machine = settings->agentMachineUID()) cloudMachines->addObject(machine);
            ++i;
            continue;
        }
        YLog(kHVServerListTag, this, kYLogLevelDebug, "removing connection with uid %s.", uid->UTF8String());
        // Keeps the entry alive through the steps below, as the array may hold its last reference.
        YSmartPtr<HVCommonSettings> held(settings);
        deleteServerFiles(held, deleteSharedFile);
        entryIndex_.remove(held);
        entries_->removeObjectAtIndex(i);
    }
    // Cloud entries stay until the account's next machine list, which no longer names them.
    if (cloudMachines->count() > 0 && cloudScanner()) cloudScanner()->removeMachines(cloudMachines);
    pruneRecentServers(true);
    refreshGroups(groups, true);
}

// Clears what was stored for the entry: credentials, thumbnails, SSH key and device data, and the
// shared file if asked. With deleteSharedFile false, the shared file and the record of its name
// stay as they are. An unusable UID removes nothing.
void HVServerList::deleteServerFiles(HVCommonSettings* settings, bool deleteSharedFile)
{
    YSmartPtr<YString> uid = settings ? settings->serverUid() : nullptr;
    if (!isUsableUID(uid)) return;
    if (auto* entry = YCastPtr<RFBServerSettings>(settings)) entry->removeStoredCredentials();
    deleteThumbnails(settings);
    if (YFileStorage* keys = sshKeyStorage()) keys->removeDataForKey(uid);
    YSmartPtr<YString> deviceName = uid->stringByAppendingString(keys().entrySuffix);
    YSmartPtr<YString> name = fileNameForUID(uid);
    if (deviceStorage()) {
        deviceStorage()->removeDataForKey(deviceName);
        // A device file that older versions wrote under the entry's older file name goes too.
        if (name && !name->isEqualToString(deviceName)) deviceStorage()->removeDataForKey(name);
    }
    if (!deleteSharedFile) return;
    // Without a known name, the one writeServerFile would have given is used.
    removeEntryFile(name ? name : deviceName);
    forgetFileName(uid);
}

// File names

bool HVServerList::isUsableUID(const YString* uid)
{
    if (!uid || uid->length() == 0) return false;
    // Names such as "." and ".." stand for folders, so a UID of dots alone is refused, while "a.b"
    // passes. The zero unit is refused because it would end a C string early and so name a
    // different file.
    bool onlyDots = true;
    for (uint64_t i = 0; i < uid->length(); ++i) {
        YUniChar unit = uid->characterAtIndex(i);
        if (unit == '/' || unit == 0) return false;
        if (unit != '.') onlyDots = false;
    }
    return !onlyDots;
}

YSmartPtr<YString> HVServerList::uidFromFileName(const YString* name)
{
    if (!name) return nullptr;
    YSmartPtr<YString> last = name->lastPathComponent();
    // Walks back to just after the last dot. For "Office abc.hvserver" dot becomes 11, the stem is
    // "Office abc", space becomes 7 and the result is "abc". A name without a dot leaves 0 and
    // ".hvserver" leaves 1; both give null, as there is no stem.
    uint64_t dot = last->length();
    while (dot > 0 && last->characterAtIndex(dot - 1) != '.')
        --dot;
    if (dot <= 1) return nullptr;
    YSmartPtr<YString> stem = last->substringToIndex(dot - 1);
    uint64_t space = stem->length();
    while (space > 0 && stem->characterAtIndex(space - 1) != ' ')
        --space;
    YSmartPtr<YString> uid = space > 0 ? stem->substringFromIndex(space) : stem;
    return isUsableUID(uid) ? uid : nullptr;
}

YSmartPtr<YString> HVServerList::fileNameForUID(const YString* uid)
{
    return folderNames_.nameForUID(uid, entryFileStore());
}

void HVServerList::indexFolderName(const YString* uid, const YString* name)
{
    folderNames_.written(uid, name);
}

// Takes the name an entry was loaded from as well as the one it was saved under, so the UID in the
// content decides and not the one in the file name.
void HVServerList::rememberFileName(const YString* uid, const YString* name)
{
    folderNames_.remember(uid, name);
}

void HVServerList::forgetFileName(const YString* uid)
{
    folderNames_.forget(uid);
}

void HVServerList::folderChanged()
{
    folderNames_.folderChanged();
}

void HVServerList::removeEntryFile(const YString* name)
{
    if (!entryFileStore() || !name) return;
    entryFileStore()->removeItem(name);
    // Another file of the same UID may remain: the folder is listed again when next asked.
    folderNames_.folderChanged();
}
