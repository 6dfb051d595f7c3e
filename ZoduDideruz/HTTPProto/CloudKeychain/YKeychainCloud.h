#pragma once
// The keychain whose product items follow the user to other computers: it wraps the local
// keychain and mirrors the items labelled "Halvane..." as encrypted files in a cloud storage.
//
// A random content key encrypts the items; "info.keychain" keeps it wrapped under a key derived
// from the cloud keychain password, so every computer that knows the password reads every item
// (the formats are shared with those computers; YKeychainCloudCrypto and YKeychainCloudItem hold
// them). While synchronisation runs, reads are answered from the cloud items first and writes go
// to both places; items that arrive from the cloud are written into the local keychain, and only
// the product's own items travel either way.
//
// Every entry point takes the keychain's recursive mutex, and stateChanged and itemChanged fire
// under it. The storage and its handlers belong to the main thread: the MKeychainCloud
// operations are called there, and item files written or removed by a keychain operation on
// another thread are handed to the main thread (a storage failure of an item file is never the
// caller's result).

#include "ZoduDideruz/HTTPProto/CloudKeychain/MKeychainCloud.h"
#include "ZoduDideruz/Keychain/YKeychain.h"

#include "RizuDuvadudova/YCallback.h"
#include "RizuDuvadudova/YData.h"
#include "RizuDuvadudova/YMutableArray.h"
#include "RizuDuvadudova/YMutableDictionary.h"
#include "RizuDuvadudova/YNumber.h"
#include "RizuDuvadudova/YString.h"

class YCloudFileStorage;

inline constexpr const char* kYKeychainCloudInfoFile = "info.keychain";

class YKeychainCloud : public YKeychain, public MKeychainCloud {
    Y_DECLARE_CLASS_NAME()
    Y_IMPLEMENTS_INTERFACES()
public:
    // Without a local keychain (none reachable) every answer that needs it is -1.
    explicit YKeychainCloud(YKeychain* localKeychain);
    ~YKeychainCloud() override;
    void* cast(YClassName name) const override;

    YKeychain* localKeychain() const { return localKeychain_.get(); }

    // The primitives: a query holding a key the keychain does not know is refused (-5) before
    // anything is read or changed, as for every keychain.
    YResult copyAttributes(const YDictionary* query, YSmartPtr<YDictionary>* attributes) override;
    YResult copyAllAttributes(const YDictionary* query, YSmartPtr<YArray>* items) override;
    YResult copyData(const YDictionary* query, YSmartPtr<YData>* data) override;
    YResult deleteItems(const YDictionary* query) override;
    YResult addOrUpdate(const YDictionary* query, const YDictionary* attributes) override;
    // The local keychain's answer: the cloud's items are read through it.
    bool isLoaded() override { return !localKeychain_ || localKeychain_->isLoaded(); }

    // Both keychain passwords: an item's (YKeychain) and the cloud keychain's own.
    using YKeychain::setPassword;

    void setStorage(YCloudFileStorage* storage, const YString* folder) override;
    YKeychainCloudState state() override;
    bool hasPassword() override;
    YResult setPassword(const YString* password, bool createIfMissing) override;
    bool checkPassword(const YString* password) override;
    YResult changePassword(const YString* newPassword) override;
    YResult deleteAllCloudItems() override;
    int64_t itemCount() override;

    // (keychain) whenever the state changes.
    YCallback<MKeychainCloud*> stateChanged;
    // (keychain, the item's attributes, its secret still encrypted) when a change of the cloud
    // was applied to the local keychain.
    YCallback<MKeychainCloud*, YDictionary*> itemChanged;

private:
    // The storage's handlers.
    void cloudItemChanged(YCloudFileStorage* storage, YString* path);
    void cloudItemRemoved(YCloudFileStorage* storage, YString* path);
    void storageStateChanged(YCloudFileStorage* storage);
    void detachStorage();

    // Keys and state.
    void reset();
    void updateState();
    YResult loadInfo();
    YResult saveInfo(const YString* path);
    YResult unlockContentKey();
    YResult createKeychain();
    YResult startSync();

    // Cloud items.
    void loadCloudItems();
    void pushLocalItems();
    YSmartPtr<YMutableDictionary> readCloudItem(const YString* path) const;
    YSmartPtr<YString> storeCloudItem(YMutableDictionary* item);
    YResult decryptItem(const YDictionary* item, YSmartPtr<YData>* secret) const;
    bool encryptInto(YMutableDictionary* item, const YData* secret) const;
    YMutableDictionary* firstCloudItem(const YDictionary* filteredQuery) const;
    YSmartPtr<YMutableDictionary> removeCloudItems(const YDictionary* filteredQuery);
    int64_t indexOfCloudItemAtPath(const YString* path) const;
    void saveCloudItemLocally(const YDictionary* item);

    // Paths and the main-thread hand-off of item files.
    YSmartPtr<YString> pathInFolder(const YString* name) const;
    bool isItemPath(const YString* path) const;
    bool isInfoPath(const YString* path) const;
    void writeItemFile(const YString* path, const YData* data);
    void removeItemFile(const YString* path);
    void writeOnMainThread(YCloudFileStorage* storage, YString* path, YData* data);
    void removeOnMainThread(YCloudFileStorage* storage, YString* path);

    YSmartPtr<YKeychain> localKeychain_;
    YSmartPtr<YCloudFileStorage> storage_;
    YSmartPtr<YString> folder_;
    YSmartPtr<YString> itemExtension_;
    YKeychainCloudState state_ = kYKeychainCloudStateOff;
    bool syncing_ = false;
    YSmartPtr<YMutableArray> cloudItems_;
    YSmartPtr<YData> passwordKey_;
    YSmartPtr<YNumber> version_;
    YSmartPtr<YData> wrappedKey_;
    YSmartPtr<YData> contentKey_;
};
