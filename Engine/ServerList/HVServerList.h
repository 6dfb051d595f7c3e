#pragma once
// The one store of the user's computers. It owns the array of entries, writes each stored entry
// as a shared file in the servers folder (which cloud storage may synchronise), a device file in
// the "deviceSettings" folder and a keychain item, loads them at start, answers look-ups by UID,
// name and group, and tells its listeners. It also keeps the SSH hosts and RD gateways that
// entries share, each in a file of its own, and moves the tunnel and gateway keys that older
// entries carried inline into such shared hosts.
//
// It keeps the sidebar's groups with their file and their exchange with the cloud account, the
// thumbnails and the two histories, and observes the sidebar's scanners and the Nearby scanner:
// every computer they find is linked to the entry it belongs to, and the entries seen are
// marked. The list's keychain (given at construction, else the shared keychain) keeps the cloud
// sign-in and the cloud keychain's password; the cloud keychain around it, which mirrors the
// product's items through the entry file store while cloud synchronisation runs, is the
// credential store of every entry it loads.
//
// A UID that is empty, made only of dots or holds "/" names no entry and no host: files that
// carry one are skipped, and no write or removal ever uses one, so no other file or folder can
// be reached through it. Everything runs on the main thread; the list holds no lock.

#include "Engine/ServerList/HVCommonSettings.h"
#include "Engine/ServerList/HVServerListCloudSession.h"
#include "Engine/ServerList/HVServerListEntryIndex.h"
#include "Engine/ServerList/HVServerListHistory.h"
#include "Engine/ServerList/HVServerListKeychains.h"
#include "Engine/ServerList/HVServerListScannerSet.h"
#include "Engine/ServerList/HVServerListSharedHosts.h"
#include "Engine/ServerList/HVServerListStorage.h"
#include "Engine/ServerList/HVServerListFolderNames.h"
#include "RizuDuvadudova/YArray.h"
#include "RizuDuvadudova/YCallback.h"
#include "RizuDuvadudova/YMutableArray.h"
#include "RizuDuvadudova/YMutableDictionary.h"
#include "RizuDuvadudova/YMutableSet.h"
#include "RizuDuvadudova/YString.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

class HVCloudSettings;
class HVGSConnection;
class HVGatewaySettings;
class HVNetScanner;
class HVNetScannerInet;
class HVNetScannerLocal;
class HVNetScannerStored;
class HVServerInfo;
class HVServerInfoConnection;
class HVServerFolderStorage;
class RDGServerSettings;
class RFBServerSettings;
class MKeychainCloud;
class SSHServerSettings;
class YAppSettings;
class YCloudFileStorage;
class YData;
class YFileStorage;
class YKeychain;
class YKeychainCloud;

// The keychain items of the cloud sign-in (account and service) and of the cloud keychain's
// password (service).
inline constexpr const char* kHVServerListSignInAccount = "gsauth";
inline constexpr const char* kHVServerListCloudKeychainService = "Halvane Cloud Keychain";

class HVServerList : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    // The not-found index of the look-ups.
    static constexpr int64_t kNotFound = INT64_MAX;

    // Every argument but the screenshots path may be null. A null keychain means the shared one.
    HVServerList(const YString* serversFolderPath, const YDictionary* hostAddresses,
                 const YString* screenshotsFolderPath, const YString* sshKeysFolderPath,
                 const YString* deviceSettingsFolderPath, const YArray* recentServers, const YString* appID,
                 const YString* clientType, const YString* appVersion, YKeychain* keychain = nullptr);
    ~HVServerList() override;
    void* cast(YClassName name) const override;

    // The entry file store: 3 synchronises the servers folder through the product cloud (a
    // cloud file storage of kind 3 over the cloud session), 0 keeps it a plain local folder. The
    // cloud keychain gets the store and, with 3, the stored cloud keychain password.
    void setCloudSyncEnabled(int32_t method);
    int32_t cloudSyncMethod() const { return storage_.syncMethod(); }
    // The base address of the cloud service (the built-in one until set); once started, the
    // session starts again with it.
    void setCloudServerURL(const YString* address);
    YString* cloudServerURL() const;
    // The session the list configures and starts: the one given, else (while the policy allows
    // the cloud) the shared one. Its token changes are kept in the keychain.
    void setCloudConnection(HVGSConnection* session);
    HVGSConnection* cloudConnection();
    void restartCloudSession();
    // Stops the session, configures it with the address and the application's identification,
    // hands it the stored tokens (else the stored login and password hash) and starts it. A
    // service address under ".invalid" (the built-in one until a service exists) starts nothing.
    void startCloudSession();
    // The session's tokens, else its login and password hash, as a binary property list in the
    // "gsauth" item; nothing without either.
    void saveCloudSignIn();
    // With a password: sets it (creating the cloud keychain's key when there is none) or, with
    // isChange, changes it, then keeps it in the "Halvane Cloud Keychain" item; the cloud
    // keychain's refusal or the item's failure is the result. Null removes the item and the
    // cloud keychain's password.
    YResult setCloudKeychainPassword(const YString* password, bool isChange);
    YSmartPtr<YString> storedCloudKeychainPassword() const;
    YKeychainCloud* cloudKeychain() const { return keychains_.cloudKeychain(); }
    // Removes the stored sign-in, signs the cloud scanner out (its empty list removes the cloud
    // entries) and forgets the groups' time stamp.
    void logout();
    // Forgets and removes the credentials of every stored entry and every cloud subsetting, then
    // logs out.
    void forgetAllCredentials();
    bool isCloudStorageReady() const { return storage_.isInStep(); }
    // Loads the folder; runs once.
    void start();
    bool isStarted() const { return started_; }

    // Look-ups; UIDs compare exactly.
    YSmartPtr<HVCommonSettings> storedServerWithUID(const YString* uid) const;
    int64_t indexOfServerWithUID(const YString* uid) const;
    // The stored entry, else the Nearby scanner's found entry with the UID, else null.
    YSmartPtr<HVCommonSettings> serverWithUID(const YString* uid) const;
    // The first VNC, RDP or HVP entry whose name equals the name ignoring case.
    YSmartPtr<RFBServerSettings> storedServerWithName(const YString* name) const;
    // Null or "__allServers__": the live entries array; else a new array of the group's entries.
    YSmartPtr<YArray> serversInCategory(const YString* categoryUid) const;
    bool hasServersInCategory(const YString* categoryUid) const;
    uint64_t serverCount() const { return entries_->count(); }
    YMutableDictionary* resolvedHostAddresses() const { return scannerSet_.hostAddresses(); }
    // The interface descriptions (YNetIfaceList) of the active interfaces, in order, asked anew
    // on each call; and the first of them whose "name" is the name, or null.
    YSmartPtr<YMutableArray> networkInterfaces() const;
    YSmartPtr<YDictionary> networkInterfaceWithName(const YString* name) const;
    YArray* recentServers() const { return history_.recentServers(); }
    // Groups: the scanners array in sidebar order, "All Computers" at index 0, kept in
    // "categories.plist" of the device storage ("__categories__.plist" of the servers folder
    // when that is missing) and exchanged with the cloud account as {"uid", "name"} pairs.
    YMutableArray* scanners() const { return scannerSet_.groups(); }
    YSmartPtr<HVNetScannerStored> allServersScanner() const;
    // 0: the scanners array; 1: a new array of the Nearby scanner; else null.
    YSmartPtr<YArray> scannersInSection(int64_t section) const;
    YSmartPtr<HVNetScannerStored> storedScannerWithUID(const YString* groupUid) const;
    // The group with the identifier, else the Nearby scanner when it has it, else null.
    YSmartPtr<HVNetScanner> storedScannerForCategory(const YString* identifier) const;
    // The first group named exactly so.
    YSmartPtr<HVNetScannerStored> storedScannerWithName(const YString* name) const;
    // Null for null, "__allServers__" and unknown UIDs.
    YSmartPtr<YString> categoryName(const YString* groupUid) const;
    YSmartPtr<YMutableArray> categoryNames(const YArray* groupUids) const;
    YSmartPtr<YMutableArray> categoryUIDs() const;
    // Kind 0 joins the array (its index returned), kind 1 becomes the Nearby scanner
    // (kNotFound); the list observes either.
    int64_t addScanner(HVNetScanner* scanner);
    void addScanners(const YArray* scanners);
    void updateScanner(HVNetScanner* scanner);
    void replaceScannerAtIndex(HVNetScanner* scanner, uint64_t index);
    void removeScanner(HVNetScanner* scanner);
    void removeScannerAtIndex(uint64_t index);
    void moveScanner(uint64_t fromIndex, uint64_t toIndex);
    // Puts the entry into exactly these groups (a cloud entry through the cloud account).
    void setServerCategories(const YArray* groupUids, const YString* serverUid, bool notify);
    // The name, else the first free "name N" (N from 1); a name equal to the group's own or
    // differing in letter case is free.
    YSmartPtr<YString> uniqueCategoryName(const YString* name, const YString* groupUid) const;
    void loadCategories();
    void saveCategories();
    // The groups after index 0 as {"uid", "name"} dictionaries, in sidebar order.
    YSmartPtr<YMutableArray> categoriesForCloud() const;
    // The cloud account's groups and their time stamp: the newer side wins.
    void cloudGroupsReceived(YArray* groups, int64_t timeStamp);
    // The unified scanner of the computers around, made by start; null before.
    HVNetScanner* nearbyScanner() const { return scannerSet_.nearby(); }

    // Scanners. Starting runs the Nearby scanner only (the groups scan when the user asks);
    // stopping stops every scanner and the cloud scanner, and runs at destruction.
    void startScanners();
    void stopScanners();
    // A new array: the scanners array, then the Nearby scanner.
    YSmartPtr<YMutableArray> allScanners() const;
    void refreshNearbyMatches();
    void refreshFromLocalScanner(HVNetScannerLocal* scanner);
    // Links each offer of the computers to the cloud entry of its machine, else to the first
    // VNC, RDP or HVP entry at its address or host of the offer's type and port (else unlinks
    // it), marks the entries found and announces the groups touched. Entries are looked up by
    // address, so the walk does not grow with entries times offers.
    void linkFoundConnections(const YArray* servers);
    // The entry's address is the computer's resolved address text or its host text, and the
    // computer offers (or the offer is) the entry's connection type on the entry's port.
    static bool entryMatchesFoundServer(const RFBServerSettings* entry, const HVServerInfo* server,
                                        const HVServerInfoConnection* offer);
    // Each VNC, RDP or HVP entry that one of the computers matches keeps the last of them as
    // "scannedServerInfo"; with clearing, a cloud-agent entry that none matches loses it. The
    // groups of the entries changed go into `touchedGroups` with "__allServers__".
    void markEntriesFoundBy(bool clearUnmatched, const YArray* servers, YMutableSet* touchedGroups);
    // The entries of a group (cloud-agent ones left alone) take the first computer whose host is
    // their address and that offers their type and port, or lose the one they had.
    void refreshGroupMatches(const YString* groupUid, const YArray* servers);
    // Remembers the resolved address of each computer announced under a ".local" or single-label
    // name; other names are left to the resolver, so no peer on the network can redirect them.
    void learnHostAddresses(const YArray* servers);

    // Cloud entries and their subsettings. A subsetting UID is the machine UID, a space and
    // "VNC", "RDP" or "VESK", with a space and the port after VNC off 5900 and RDP off 3389; the
    // subsetting is kept in "<subsetting UID>.hvsubsettings" of the entry file store and of the
    // device storage, and never joins the entries array.
    // The subsetting the UID names, kept by its cloud entry or read or made for it; null when
    // the UID does not parse or no cloud entry has its machine.
    YSmartPtr<RFBServerSettings> subsettingWithUID(const YString* uid,
                                                   YSmartPtr<HVCloudSettings>* cloudEntry = nullptr);
    YSmartPtr<HVCloudSettings> cloudServerForSubsettingUID(const YString* uid) const;
    YSmartPtr<HVCloudSettings> cloudServerWithMachineUID(const YString* machineUid) const;
    // Null for an offer of another type than VNC, RDP, SSH or HVP, or without a machine UID.
    static YSmartPtr<YString> makeSubsettingUID(const YString* machineUid, const HVServerInfoConnection* connection);
    // 0 with the machine UID and a new offer, -1 (nothing given back) for anything else: SSH,
    // unknown types, an empty or unusable machine UID, a port that is no number from 1 to 65535
    // or more than three parts.
    static int parseSubsettingUID(const YString* uid, YSmartPtr<YString>* machineUid,
                                  YSmartPtr<HVServerInfoConnection>* connection);
    static bool isSubsettingUID(const YString* uid);
    // "VNC", "RDP" and "SSH", with ":" and the port off 5900, 3389 and 22; "VESK" for HVP on any
    // port; null for other types.
    static YSmartPtr<YString> connectionLabel(const HVServerInfoConnection* connection);
    static YSmartPtr<YString> subsettingFileName(const YString* machineUid, const HVServerInfoConnection* connection);
    // The subsetting read from its files, or null when there are none or they hold no entry of
    // the offer's type.
    YSmartPtr<RFBServerSettings> loadSubsetting(const YString* machineUid, const HVServerInfoConnection* connection);
    // The one read, else a new one of the offer's type and port for the machine.
    YSmartPtr<RFBServerSettings> subsettingForConnection(const YString* machineUid,
                                                        const HVServerInfoConnection* connection);
    void dropCachedSubsetting(const YString* uid);
    // The cloud scanner's machine list: every cloud entry is made anew from it, and the stored
    // entries it matches are marked; fires onCloudMachinesChanged with the flag.
    void cloudMachinesReceived(bool listValid, const YArray* machines);
    bool isCloudListValid() const { return cloudListValid_; }
    bool isCloudEntry(const HVCommonSettings* settings) const;

    // Once per installation, after a valid machine list and (while synchronising) a complete
    // servers folder: stored entries that point at a cloud computer's connection are copied into
    // its subsettings, unless the subsetting has a file already. A failure leaves it to the next
    // machine list.
    void importOldSettingsIfNeeded();
    YResult importOldSettings();
    // The user name and password that the keychain's internet-password items keep for an
    // unstored VNC entry's address (a "name.local." host also under "name._rfb._tcp.local");
    // -1 without, or with a keychain that keeps no such items.
    YResult oldKeychainCredentials(const RFBServerSettings* settings, YSmartPtr<YString>* user,
                                   YSmartPtr<YString>* password) const;

    // The cloud account's machine list, made by start from the class factory's
    // "HVNetScannerInet" when the policy allows the cloud; null otherwise.
    HVNetScannerInet* cloudScanner() const { return scannerSet_.cloud(); }
    // The keychain every loaded entry gets.
    YKeychain* credentialStore() const;
    YSmartPtr<YAppSettings> appSettings() const;

    // Changing entries. 0 when the entry is saved (or has nothing to save); otherwise the code of
    // the failed write, the change staying in the list and written again by the next save or by
    // saveUnsavedServers.
    YResult saveServer(HVCommonSettings* settings);
    // Writes again every entry whose last write failed; 0, or the code of the last failure.
    YResult saveUnsavedServers();
    // The UIDs of the entries whose files do not hold what the list shows.
    YSmartPtr<YArray> unsavedServerUIDs() const;
    void removeServers(const YArray* uids);
    YSmartPtr<YString> uniqueServerName(const YString* name, const YString* uid);
    // Loads one file of the servers folder by its extension, with notification.
    void loadFile(const YString* fileName);

    // The UID in a file name: the last path component less its extension, after its last space;
    // null when there is none or it is no usable UID.
    static YSmartPtr<YString> uidFromFileName(const YString* name);
    // Non-empty, not made only of dots, without "/".
    static bool isUsableUID(const YString* uid);

    // The steps the synchronisation handlers and the later parts use.
    void loadServers(bool reload);
    YSmartPtr<YMutableSet> loadServerFile(const YString* fileName, bool notify);
    YSmartPtr<HVCommonSettings> settingsFromFileData(const YData* data, const YData* deviceData);
    YSmartPtr<YMutableSet> addOrUpdateServer(HVCommonSettings* settings, bool notify, bool* changed);
    YSmartPtr<YMutableSet> addServers(const YArray* servers, bool notify);
    YResult writeServerFile(HVCommonSettings* settings);
    // writeServerFile, keeping the UID among the unsaved ones while it fails.
    YResult writeServerFileOrKeep(HVCommonSettings* settings);
    YSmartPtr<YString> fileNameForUID(const YString* uid);
    void removeServersWithUIDs(const YArray* uids, bool deleteSharedFile);
    void deleteServerFiles(HVCommonSettings* settings, bool deleteSharedFile);

    // SSH hosts and RD gateways.
    YMutableArray* sshServers() const { return sharedHosts_.sshServers(); }
    YMutableArray* rdGateways() const { return sharedHosts_.rdGateways(); }
    YSmartPtr<SSHServerSettings> sshServerWithUID(const YString* uid) const;
    YSmartPtr<RDGServerSettings> rdGatewayWithUID(const YString* uid) const;
    void saveSSHServer(SSHServerSettings* host);
    void saveRDGateway(RDGServerSettings* gateway);
    void removeSSHServer(const YString* uid);
    void removeRDGateway(const YString* uid);
    void loadSSHServerFile(const YString* fileName, bool notify);
    void loadRDGatewayFile(const YString* fileName, bool notify);
    void writeSSHServer(SSHServerSettings* host, bool notify);
    void writeRDGateway(RDGServerSettings* gateway, bool notify);
    static int64_t indexOfGatewayWithUID(const YArray* hosts, const YString* uid);

    // Recent servers: a stored entry's UID goes to the front, once, at most 10 kept; any other
    // UID is ignored. Fires onRecentServersChanged.
    void addRecentServer(const YString* uid);
    // Quick-connect history ("qcHistory" in the settings store): the text goes to the front, once,
    // at most 10 kept. Fires onQuickConnectHistoryChanged.
    void addQuickConnectEntry(const YString* text);
    YSmartPtr<YMutableArray> quickConnectHistory() const;
    // Writes the PNG bytes as "thumb_<uid>.png" into the screenshots folder for the entry's UID;
    // -5 (nothing written) without data or without a usable UID.
    YResult saveThumbnail(const YData* pngData, const HVCommonSettings* settings);
    // The path of the UID's "thumb_<uid>.png" while that file exists, else null.
    YSmartPtr<YString> thumbnailPathForUID(const YString* uid) const;
    // Removes the entry's "thumb_" and "screen_" files; missing ones are no error.
    void deleteThumbnails(const HVCommonSettings* settings);
    // Drops the recent UIDs that name no stored entry; fires onRecentServersChanged when one
    // went and `notify` is set.
    void pruneRecentServers(bool notify);

    // The entry file store (the servers folder) and the device storage, for the later parts.
    YCloudFileStorage* entryFileStore() const { return storage_.entryStore(); }
    YFileStorage* deviceStorage() const { return storage_.deviceStorage(); }
    YFileStorage* sshKeyStorage() const { return sharedHosts_.sshKeyStorage(); }

    // Notifications, fired on the main thread in registration order.
    YCallback<HVServerList*> onScannersChanged;
    YCallback<HVServerList*, YObject*> onScannerUpdated;
    YCallback<HVServerList*, YObject*> onScannerChanged;
    YCallback<HVServerList*, YObject*> onScannerFinished;
    YCallback<HVServerList*, YDictionary*> onHostAddressesChanged;
    YCallback<HVServerList*, YArray*> onRecentServersChanged;
    YCallback<HVServerList*> onQuickConnectHistoryChanged;
    YCallback<HVServerList*> onSSHServersChanged;
    YCallback<HVServerList*> onRDGatewaysChanged;
    // The keyring took none of an entry's secrets as it was saved (it went away or refused, also
    // after the save had returned, for a keyring that answers later): the entry is stored
    // without them, and the user is to be told.
    YCallback<HVServerList*, HVCommonSettings*> onCredentialsNotSaved;
    YCallback<HVServerList*, int32_t, YObject*> onCloudStorageEvent;
    // The cloud storage failed; the argument is the error text.
    YCallback<HVServerList*, YString*> onCloudStorageError;
    YCallback<HVServerList*, bool> onCloudMachinesChanged;

private:
    // Each concern opens its own part as the list is made.
    void openCloudSession(const YString* appID, const YString* clientType, const YString* appVersion);
    void openKeychains(YKeychain* keychain);
    void openHistory(const YArray* recentServers, const YString* screenshotsFolderPath);
    void openSharedHosts(const YString* sshKeysFolderPath);
    void openStorage(const YString* serversFolderPath, const YString* deviceSettingsFolderPath);
    void openScanners(const YDictionary* hostAddresses);
    void detachScanners();

    // The VNC, RDP and HVP entries by address text, in entries order.
    struct AddressIndex;
    AddressIndex indexEntriesByAddress() const;
    void markEntriesFoundBy(bool clearUnmatched, const YArray* servers, YMutableSet* touchedGroups,
                            const AddressIndex& index);
    void refreshGroups(const YSet* groups, bool notify);
    void createNearbyScanner();
    void createCloudScanner();
    void observeScanner(HVNetScanner* scanner);
    void scannerChanged(HVNetScanner* scanner);
    void scannerFoundServers(HVNetScanner* scanner, YArray* servers);
    void scannerFinished(HVNetScanner* scanner);
    YSmartPtr<YArray> readCategoriesFile(YData* data) const;
    void writeCategoriesFile(const YArray* descriptions);
    void sendCategoriesToCloud(const YArray* groups);
    void cloudScannerDeliveredMachines(HVNetScannerInet* scanner, bool listValid, YArray* machines);
    void saveCloudEntry(HVCloudSettings* entry);
    YResult saveSubsetting(RFBServerSettings* subsetting);
    void removeCloudEntries(YMutableSet* touchedGroups);
    int importMatchingEntries(HVCloudSettings* cloudEntry, const HVServerInfoConnection* connection);

    // The entry file store's and the cloud keychain's events.
    void detachEntryStore();
    void cloudStorageFailed(YCloudFileStorage* store, int32_t code, YString* text);
    void cloudFileAdded(YCloudFileStorage* store, YString* name);
    void cloudFileUpdated(YCloudFileStorage* store, YString* name);
    void cloudFileArrived(const YString* name, const char* how);
    void cloudFileRemoved(YCloudFileStorage* store, YString* name);
    // A file other than gone in the entry file store holding the same UID with the same extension.
    YSmartPtr<YString> otherFileOfUID(const YString* uid, const YString* gone);
    void cloudStorageStateChanged(YCloudFileStorage* store);
    void keychainItemChanged(MKeychainCloud* keychain, YDictionary* item);
    void keychainWriteFailed(YKeychain* keychain, YString* service);
    // The keychain got its store's answer: what was read before it is read again.
    void keychainLoaded(YKeychain* keychain);
    YSmartPtr<YDictionary> storedCloudSignIn() const;
    YKeychain* keychain() const { return keychains_.keychain(); }

    HVCommonSettings* entryWithUID(const YString* uid) const;
    void unindexEntry(const HVCommonSettings* settings);
    void rememberFileName(const YString* uid, const YString* name);
    void forgetFileName(const YString* uid);
    // A change of the servers folder the list did not make itself.
    void folderChanged();
    void indexFolderName(const YString* uid, const YString* name);
    void removeEntryFile(const YString* name);
    YSmartPtr<YData> deviceDataForName(const YString* name) const;
    // Hosts saved before the start are read again from their files.
    void dropLoadedHosts();
    // Loads the SSH host and RD gateway files among the names.
    void loadHostFiles(const YArray* names, bool notify);
    // Hosts loaded before the keychain's answer read their items again once it came.
    void readHostItemsAgain();
    void moveInlineHosts(RFBServerSettings* settings);
    void moveInlineTunnel(RFBServerSettings* settings);
    void moveInlineGateway(RFBServerSettings* settings);
    void writeHost(HVGatewaySettings* host, YMutableArray* hosts, const char* extension);
    void removeHost(const YString* uid, YMutableArray* hosts, const char* key, const char* message);
    YSmartPtr<YDictionary> hostDictionary(const YString* fileName) const;

    YSmartPtr<YMutableArray> entries_;
    // Entries whose last write failed: changed in memory, not on disk.
    YSmartPtr<YMutableSet> unsavedUIDs_ = YMutableSet::set();
    HVServerListStorage storage_;
    HVServerListKeychains keychains_;
    bool started_ = false;
    bool cloudListValid_ = false;

    HVServerListCloudSession cloudSession_;
    HVServerListHistory history_;
    HVServerListSharedHosts sharedHosts_;
    HVServerListScannerSet scannerSet_;
    mutable HVServerListEntryIndex entryIndex_;
    HVServerListFolderNames folderNames_;
};
