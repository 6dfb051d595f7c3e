// The server list and the cloud account: the entry file store chosen by the synchronisation
// method and its events, the cloud session with its sign-in data in the keychain, the cloud
// keychain's storage and password, signing out and forgetting credentials.

#include "Engine/ServerList/HVServerList.h"

#include "Engine/NetScanner/HVNetScannerInet.h"
#include "Engine/ServerList/Sidebar/HVNetScannerStored.h"
#include "Engine/ServerList/HVCloudSettings.h"
#include "Engine/ServerList/HVServerFolderStorage.h"
#include "Engine/ServerList/RDGServerSettings.h"
#include "Engine/ServerList/RFBServerSettings.h"
#include "Engine/ServerList/SSHServerSettings.h"
#include "RizuDuvadudova/YArrayIterator.h"
#include "RizuDuvadudova/YData.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YMutableDictionary.h"
#include "RizuDuvadudova/YPropertyList.h"
#include "RizuDuvadudova/YPropertyListWriter.h"
#include "RizuDuvadudova/YResult.h"
#include "RizuDuvadudova/YSet.h"
#include "RizuDuvadudova/YStringShortcuts.h"
#include "RizuDuvadudova/YURL.h"
#include "ZoduDideruz/AppServices/HVGlobalPolicy.h"
#include "ZoduDideruz/AppServices/YAppSettings.h"
#include "ZoduDideruz/AppServices/YFileStorage.h"
#include "ZoduDideruz/HTTPProto/CloudKeychain/YKeychainCloud.h"
#include "ZoduDideruz/HTTPProto/CloudStorage/MCloudFileStorageHV.h"
#include "ZoduDideruz/HTTPProto/CloudStorage/YCloudFileStorage.h"
#include "ZoduDideruz/HTTPProto/GS/HVGSConnection.h"
#include "ZoduDideruz/Keychain/YKeychain.h"

#include <string>

namespace {

const char* const kHVServerListSyncTag = "HVServerList";
// This is the name of a file arriving from the cloud, while the next constant is a key in the
// device's own storage. cloudFileArrived weighs one against the other, so the two must stay
// distinct.
const char* const kHVServerListSyncOldCategories = "__categories__.plist";
const char* const kHVServerListSyncCategories = "categories.plist";
const char* const kHVServerListSyncGroupsTimeStamp = "kHVServerListLastCloudGroupsTS";

// Makes a string fit for "%s" in a log call, where a null pointer would be undefined: a null
// string, or one without UTF-8 text, becomes "(null)".
const char* hvServerListSyncText(const YString* value)
{
    return value && value->UTF8String() ? value->UTF8String() : "(null)";
}

// Compares the whole name, so "x__categories__.plist" is not taken for the old groups file. A null
// name matches nothing.
bool hvServerListSyncIsName(const YString* name, const char* text)
{
    return name && name->compareCString(text, kYStringEncodingUTF8) == 0;
}

// Whether the name ends in the suffix (".hvserver", ".sshserver", ".rdgateway").
bool hvServerListSyncHostFile(const YString* name, const char* suffix)
{
    return name && name->hasSuffix(YStr(suffix));
}

} // namespace

// The entry file store

void HVServerList::openStorage(const YString* serversFolderPath, const YString* deviceSettingsFolderPath)
{
    storage_.open(serversFolderPath, deviceSettingsFolderPath);
}

// Exchanges the entry store for the one of the given method, where 0 is the plain folder without
// synchronisation. The cloud keychain moves to the new store in the same call, so entries and
// mirrored secrets go through one store. The same method given twice runs the whole exchange
// again.
void HVServerList::setCloudSyncEnabled(int32_t method)
{
    detachEntryStore();
    YCloudFileStorage* store = storage_.makeEntryStore(method);
    // Attached for method 0 as well, and before prepareEntryStore, so that a failure during the
    // preparation already has a listener.
    store->error.add(this, &HVServerList::cloudStorageFailed);
    storage_.prepareEntryStore();
    folderChanged();
    if (method != 0) {
        YLog(kHVServerListSyncTag, this, kYLogLevelDebug, "enabling cloud sync %d", method);
        // These listeners must be in place before setEnabled(true) below, or files reported right
        // after the start would be missed.
        store->fileAdded.add(this, &HVServerList::cloudFileAdded);
        store->fileUpdated.add(this, &HVServerList::cloudFileUpdated);
        store->fileRemoved.add(this, &HVServerList::cloudFileRemoved);
        store->stateChanged.add(this, &HVServerList::cloudStorageStateChanged);
        // Stores that work through a session get the list's own. It can be null here, when no
        // session was set and the policy forbids the cloud.
        if (auto* withSession = YCastPtr<MCloudFileStorageHV>(store)) withSession->setCloudConnection(cloudConnection());
        store->setEnabled(true, nullptr);
    } else {
        YLog(kHVServerListSyncTag, this, kYLogLevelDebug, "disabling cloud sync");
    }
    cloudKeychain()->setStorage(store, YStr("/"));
    // With method 0 a null password is handed over, which leaves the cloud keychain without one.
    // The stored password is not touched, so switching synchronisation on later finds it again.
    YSmartPtr<YString> password = method != 0 ? storedCloudKeychainPassword() : nullptr;
    cloudKeychain()->setPassword(password.get(), false);
}

// Undoes what setCloudSyncEnabled attached; a listener added there needs its removal here. After
// method 0 just the error listener exists, and the other removals find nothing to do.
void HVServerList::detachEntryStore()
{
    YCloudFileStorage* store = entryFileStore();
    // Before the first setCloudSyncEnabled there is no store to detach.
    if (!store) return;
    store->error.removeTarget(this);
    store->fileAdded.removeTarget(this);
    store->fileUpdated.removeTarget(this);
    store->fileRemoved.removeTarget(this);
    store->stateChanged.removeTarget(this);
    // Disabled after the listeners are gone, so state changes caused by the stop do not reach the
    // list. The store is dropped last because the pointer is used until then.
    store->setEnabled(false, nullptr);
    storage_.dropEntryStore();
}

void HVServerList::cloudStorageFailed(YCloudFileStorage*, int32_t code, YString* text)
{
    // Two events carry the same failure: this one with its code, the next with the text alone.
    onCloudStorageEvent.call(this, code, text);
    onCloudStorageError.call(this, text);
}

void HVServerList::cloudFileAdded(YCloudFileStorage* store, YString* name)
{
    // An event may still come from a store that has been exchanged meanwhile; it says nothing
    // about the current folder and is dropped.
    if (store != entryFileStore()) return;
    cloudFileArrived(name, "add");
}

void HVServerList::cloudFileUpdated(YCloudFileStorage* store, YString* name)
{
    if (store != entryFileStore()) return;
    cloudFileArrived(name, "update");
}

// Common path of added and updated files; "how" is "add" or "update" and shapes the log text. The
// old groups file is settled first, then entry files without a UID are turned away, and whatever
// remains goes to loadFile.
void HVServerList::cloudFileArrived(const YString* name, const char* how)
{
    // The folder's own files only: nothing of the list lives below it.
    if (!name || name->rangeOfString(YStr("/")).location != YNotFound) return;
    if (hvServerListSyncIsName(name, kHVServerListSyncOldCategories)) {
        // The device's own groups win over the file of older versions. The mere presence of data
        // under the key decides, so even an empty list of groups blocks the reload.
        if (deviceStorage() && deviceStorage()->dataForKey(YStr(kHVServerListSyncCategories))) {
            YLog(kHVServerListSyncTag, this, kYLogLevelDebug,
                 "have new categories, ignoring cloud update of categories.plist");
            return;
        }
        YLog(kHVServerListSyncTag, this, kYLogLevelDebug, "%s: reloading categories", how);
        loadServers(true);
        return;
    }
    for (const char* suffix : {".hvserver", ".sshserver", ".rdgateway"})
        if (hvServerListSyncHostFile(name, suffix) && !uidFromFileName(name)) {
            // A name such as ".hvserver" has the right suffix but yields no UID, so no entry could
            // be filed under it. Names with other suffixes skip this test and are left to
            // loadFile.
            YLog(kHVServerListSyncTag, this, kYLogLevelDebug, "ignoring cloud file %s", name->UTF8String());
            return;
        }
    if (std::string(how) == "update") YLog(kHVServerListSyncTag, this, kYLogLevelDebug, "update: reloading item");
    folderChanged();
    loadFile(name);
}

// Decides what a vanished file means: a subsettings file is handed to loadFile, an entry with
// another file left is loaded from that one, and otherwise the entry is removed by the kind its
// suffix tells.
void HVServerList::cloudFileRemoved(YCloudFileStorage* store, YString* name)
{
    if (store != entryFileStore() || !name || name->rangeOfString(YStr("/")).location != YNotFound) return;
    YLog(kHVServerListSyncTag, this, kYLogLevelDebug, "remove: removing item");
    if (name->hasSuffix(YStr(".hvsubsettings"))) {
        // Returns before the UID handling, so none of the remove calls below runs for a
        // subsettings file.
        loadFile(name);
        return;
    }
    YSmartPtr<YString> uid = uidFromFileName(name);
    if (!uid) return;
    folderChanged();
    // Another file of the same entry (an older name of it) may still be there: the entry lives
    // on from that file, and its secrets, device settings and thumbnails stay (removing them
    // would remove the secrets from the cloud keychain too, on every computer).
    if (YSmartPtr<YString> remaining = otherFileOfUID(uid, name)) {
        // The UID is still tied to the vanished name and must be released before the remaining
        // file is loaded. Example: "Older U2.hvserver" goes while "U2.hvserver" stays, and U2 is
        // then read from the latter.
        forgetFileName(uid);
        loadFile(remaining);
        return;
    }
    // The removal works on the file that went, never on another file of the same UID.
    rememberFileName(uid, name);
    if (hvServerListSyncHostFile(name, ".hvserver"))
        removeServersWithUIDs(YArray::arrayWithObject(uid), false);
    else if (hvServerListSyncHostFile(name, ".sshserver"))
        removeSSHServer(uid);
    else if (hvServerListSyncHostFile(name, ".rdgateway"))
        removeRDGateway(uid);
    // The name remembered above served the removal alone; kept longer, it would tie the UID to a
    // file that no longer exists.
    forgetFileName(uid);
}

// Returns the first file in the folder with the same UID and the same kind of suffix as the
// vanished one, or null. An .sshserver file does not keep an .hvserver entry alive, even with an
// equal UID.
YSmartPtr<YString> HVServerList::otherFileOfUID(const YString* uid, const YString* gone)
{
    for (YSmartPtr<YString> remaining : YForEach<YString>(entryFileStore()->contentsOfDirectory(YStr(".")))) {
        // The listing may still contain the vanished name, so it is skipped explicitly.
        if (YEqualObjects(remaining, gone) || !YEqualObjects(uidFromFileName(remaining), uid)) continue;
        for (const char* suffix : {".hvserver", ".sshserver", ".rdgateway"})
            if (hvServerListSyncHostFile(remaining, suffix) && hvServerListSyncHostFile(gone, suffix)) return remaining;
    }
    return nullptr;
}

void HVServerList::cloudStorageStateChanged(YCloudFileStorage* store)
{
    if (store != entryFileStore()) return;
    const YCloudFileStorageSyncState state = store->syncState();
    YLog(kHVServerListSyncTag, this, kYLogLevelDebug, "cloud changed state %d", state);
    if (state != kYCloudFileStorageSyncInStep) return;
    // The store is marked as in step before the import is tried, because old settings are not
    // imported while the folder is still synchronising. Other states are just logged.
    storage_.setInStep();
    importOldSettingsIfNeeded();
}

// The cloud session

void HVServerList::openCloudSession(const YString* appID, const YString* clientType, const YString* appVersion)
{
    cloudSession_.open(appID, clientType, appVersion);
}

// The list listens to the token changes of one session at a time: the former one is released, so
// its tokens no longer overwrite the stored sign-in. Null detaches without a successor.
void HVServerList::setCloudConnection(HVGSConnection* session)
{
    if (YSmartPtr<HVGSConnection> before = cloudSession_.replaceSession(session))
        before->tokenChangeListeners.removeTarget(this);
    if (session) session->tokenChangeListeners.add(this, &HVServerList::saveCloudSignIn);
}

HVGSConnection* HVServerList::cloudConnection()
{
    // The shared connection is fetched on first need, and goes through setCloudConnection so that
    // its token changes are saved too. A session set explicitly is returned without asking the
    // policy. The result can be null, and callers must check it.
    if (!cloudSession_.session() && HVGlobalPolicy::isCloudAllowed())
        setCloudConnection(HVGSConnection::sharedConnection());
    return cloudSession_.session();
}

void HVServerList::setCloudServerURL(const YString* address)
{
    // Before the list is started the address is merely kept; afterwards it takes effect at once.
    cloudSession_.setServiceURL(address);
    if (isStarted()) startCloudSession();
}

YString* HVServerList::cloudServerURL() const
{
    return cloudSession_.serviceURL();
}

void HVServerList::restartCloudSession()
{
    if (isStarted()) startCloudSession();
}

// Brings the session in line with address and stored sign-in. It serves the first start as well as
// later changes of address and the repeated read after the keychain has loaded, so it must cope
// with a session that is already running.
void HVServerList::startCloudSession()
{
    // Without an address there is nothing to configure (the owner gives one before starting).
    if (!cloudSession_.serviceURL()) return;
    HVGSConnection* session = cloudConnection();
    if (!session) return;
    if (cloudSession_.serviceIsPlaceholder()) {
        // A session started earlier for a real address is stopped when the address changes to the
        // placeholder.
        cloudSession_.stopStarted(session);
        YLog(kHVServerListSyncTag, this, kYLogLevelInfo, "no cloud service at %s, not starting the session",
             hvServerListSyncText(cloudSession_.serviceURL()));
        return;
    }
    if (!cloudSession_.configure(session)) return;
    // The sign-in may be null; the session then starts signed out and loses tokens it held before.
    cloudSession_.start(session, storedCloudSignIn());
}

YSmartPtr<YDictionary> HVServerList::storedCloudSignIn() const
{
    // Notes whether the keychain had loaded when it was asked, because a missing item means "not
    // known yet" before that and "no sign-in" after it. keychainLoaded uses the mark to read
    // again, and each read sets it anew.
    cloudSession_.setSignInUnanswered(keychain() && !keychain()->isLoaded());
    YSmartPtr<YData> data = keychain() ? keychain()->passwordForAccount(YStr(kHVServerListSignInAccount)) : nullptr;
    YSmartPtr<YObject> root = data ? YPropertyList::objectWithBinaryData(data) : nullptr;
    // Data that is no property list, or one whose root is not a dictionary, ends as null like a
    // missing item. The types of the values inside are not looked at here.
    YSmartPtr<YDictionary> signIn = YCast<YDictionary>(root.get());
    if (data && !signIn) YLog(kHVServerListSyncTag, this, kYLogLevelDebug, "stored sign-in is unreadable");
    return signIn;
}

// Writes one kind of sign-in, replacing the whole item: tokens if the session has an access token,
// otherwise login and password hash. With neither it leaves the stored item alone. It runs on each
// token change, so renewed tokens survive a restart.
void HVServerList::saveCloudSignIn()
{
    HVGSConnection* session = cloudSession_.session();
    if (!session || !keychain()) return;
    YSmartPtr<YMutableDictionary> signIn = YMutableDictionary::dictionary();
    if (YSmartPtr<YString> token = session->accessToken()) {
        signIn->setObjectForKey(token, YStr("gsAccessToken"));
        signIn->setOptionalObjectForKey(session->refreshToken(), YStr("gsRefreshToken"));
    } else if (YSmartPtr<YString> login = session->userEmail()) {
        signIn->setObjectForKey(login, YStr("gsLogin"));
        signIn->setOptionalObjectForKey(session->passwordHash(), YStr("gsPasswordMD5"));
    } else {
        return;
    }
    YSmartPtr<YData> data = YPropertyListWriter::binaryDataWithObject(signIn);
    if (data && keychain()->setPassword(data, YStr(kHVServerListSignInAccount)) != kYResultOK)
        YLog(kHVServerListSyncTag, this, kYLogLevelWarn, "failed to keep the cloud sign-in");
}

// The cloud keychain

void HVServerList::openKeychains(YKeychain* keychain)
{
    keychains_.open(keychain);
    // The listeners can be added once open has set the keychains up. The local keychain may be
    // absent and is checked, the cloud one is not.
    cloudKeychain()->itemChanged.add(this, &HVServerList::keychainItemChanged);
    if (this->keychain()) this->keychain()->onWriteFailed.add(this, &HVServerList::keychainWriteFailed);
    if (this->keychain()) this->keychain()->onLoaded.add(this, &HVServerList::keychainLoaded);
}

// Null removes the stored password. Any other is first tried on the cloud keychain and kept after
// it was accepted, so a wrong one never replaces a working one in the store. A negative result can
// also mean that the password is in use but could not be saved.
YResult HVServerList::setCloudKeychainPassword(const YString* password, bool isChange)
{
    if (!password) return keychains_.removeCloudKeychainPassword();
    YResult result = keychains_.applyCloudKeychainPassword(password, isChange);
    if (result < 0) {
        YLog(kHVServerListSyncTag, this, kYLogLevelWarn, "Failed to set password to keychain");
        return result;
    }
    result = keychains_.keepCloudKeychainPassword(password);
    if (result < 0) YLog(kHVServerListSyncTag, this, kYLogLevelWarn, "Failed to save cloud keychain password");
    return result;
}

YSmartPtr<YString> HVServerList::storedCloudKeychainPassword() const
{
    return keychains_.storedCloudKeychainPassword();
}

// An item's service is the UID of the entry it belongs to. For a stored entry the credentials are
// loaded again and its groups refreshed; for any other UID, such as "M1 VNC", the cached
// subsetting is dropped.
void HVServerList::keychainItemChanged(MKeychainCloud*, YDictionary* item)
{
    YSmartPtr<YString> service = item ? item->stringForKey(YStr(kYKeychainService)) : nullptr;
    if (!service) return;
    YLog(kHVServerListSyncTag, this, kYLogLevelDebug, "keychain service %s updated", service->UTF8String());
    YSmartPtr<HVCommonSettings> stored = storedServerWithUID(service);
    if (!stored) {
        YLog(kHVServerListSyncTag, this, kYLogLevelDebug, "clearing cloud subsetting");
        dropCachedSubsetting(service);
        return;
    }
    auto* entry = YCastPtr<RFBServerSettings>(stored.get());
    if (!entry) return;
    entry->loadCredentials();
    // The group of all servers shows every entry, so it is refreshed besides the entry's own
    // groups; the set keeps a group from being refreshed twice.
    YSmartPtr<YMutableSet> groups = YMutableSet::setWithObject(YStr(HVNetScannerStored::kAllServersUID));
    for (YSmartPtr<YObject> group : YForEach<YObject>(entry->categories())) groups->addObject(group);
    refreshGroups(groups, true);
}

// A write the keyring answered only after the save had returned, and then refused: the entry
// whose item it was is reported as a save that did not keep its secrets.
void HVServerList::keychainWriteFailed(YKeychain*, YString* service)
{
    YSmartPtr<HVCommonSettings> stored = service ? storedServerWithUID(service) : nullptr;
    YLog(kHVServerListSyncTag, this, kYLogLevelWarn, "the keyring refused the item of %s later",
         service ? service->UTF8String() : "(none)");
    // The entry may have been removed before the refusal came, and then there is nobody to report
    // it for.
    if (stored && YCastPtr<RFBServerSettings>(stored.get())) onCredentialsNotSaved.call(this, stored.get());
}

// Repeats the reads that came before the keychain could answer, each guarded by its own mark, so
// values that were read properly are not applied again.
void HVServerList::keychainLoaded(YKeychain*)
{
    readHostItemsAgain();
    // With synchronisation off the cloud keychain must stay without a password, as
    // setCloudSyncEnabled left it.
    if (keychains_.isCloudKeychainPasswordUnanswered() && cloudSyncMethod() != 0) {
        YLog(kHVServerListSyncTag, this, kYLogLevelDebug, "reading the cloud keychain's password again");
        cloudKeychain()->setPassword(storedCloudKeychainPassword().get(), false);
    }
    // A session not yet started needs nothing here, since its start reads the sign-in itself.
    if (cloudSession_.isSignInUnanswered() && cloudSession_.isStarted()) {
        YLog(kHVServerListSyncTag, this, kYLogLevelDebug, "reading the cloud sign-in again");
        startCloudSession();
    }
}

// Signing out

void HVServerList::logout()
{
    YLog(kHVServerListSyncTag, this, kYLogLevelDebug, "logging out");
    if (keychain()) keychain()->removePasswordForAccount(YStr(kHVServerListSignInAccount));
    if (cloudScanner()) cloudScanner()->performLogout();
    if (YSmartPtr<YAppSettings> settings = appSettings()) {
        // The time stamp belongs to the groups of the account just left and must not count for the
        // next one.
        settings->removeObjectForKey(YStr(kHVServerListSyncGroupsTimeStamp));
        settings->synchronize();
    }
}

// Works in two passes: it first collects the settings that hold credentials, then clears them.
// Cloud entries contribute their subsettings instead of themselves. The stored entries stay in the
// list without their secrets.
void HVServerList::forgetAllCredentials()
{
    YSmartPtr<YMutableArray> forgotten = YMutableArray::array();
    for (YSmartPtr<HVCommonSettings> entry : YForEach<HVCommonSettings>(YMutableArray::arrayWithArray(entries_))) {
        if (auto* cloud = YCastPtr<HVCloudSettings>(entry.get())) {
            forgotten->addObjectsFromArray(cloud->subsettings());
            continue;
        }
        if (auto* settings = YCastPtr<RFBServerSettings>(entry.get())) forgotten->addObject(settings);
    }
    for (YSmartPtr<RFBServerSettings> settings : YForEach<RFBServerSettings>(forgotten)) {
        settings->forgetCredentials();
        settings->removeStoredCredentials();
    }
    // Comes last because signing out can remove the cloud entries, and with them the way to the
    // subsettings collected above.
    logout();
}
