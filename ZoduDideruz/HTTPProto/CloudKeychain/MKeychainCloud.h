#pragma once
// What the settings, the server list and the dispatcher drive of the cloud keychain: its
// storage, its password and the state that tells the user where synchronisation stands.

#include "RizuDuvadudova/MObject.h"
#include "RizuDuvadudova/YTypes.h"

class YCloudFileStorage;
class YString;

using YKeychainCloudState = int32_t;
inline constexpr YKeychainCloudState kYKeychainCloudStateOff = 0;
inline constexpr YKeychainCloudState kYKeychainCloudStateOffline = 1;
inline constexpr YKeychainCloudState kYKeychainCloudStateStorageSyncing = 2;
inline constexpr YKeychainCloudState kYKeychainCloudStateUninitialized = 3;
inline constexpr YKeychainCloudState kYKeychainCloudStateNoPassword = 4;
inline constexpr YKeychainCloudState kYKeychainCloudStateInvalidPassword = 5;
inline constexpr YKeychainCloudState kYKeychainCloudStateSynchronized = 6;
inline constexpr YKeychainCloudState kYKeychainCloudStateNewerVersion = 7;

class MKeychainCloud : public MObject {
public:
    static const YClassName kClassName; // "MKeychainCloud"

    // Attaches the storage (null: none) whose folder holds the keychain's files, forgetting the
    // password and keys of the one before, and reads the keychain's info file.
    virtual void setStorage(YCloudFileStorage* storage, const YString* folder) = 0;
    virtual YKeychainCloudState state() = 0;
    virtual bool hasPassword() = 0;
    // Takes the password (null or empty: none) and starts synchronising when it opens the
    // keychain; with createIfMissing a storage in step without a keychain gets a new one.
    // 0; -16 when the password does not open the keychain; -1 for other failures.
    virtual YResult setPassword(const YString* password, bool createIfMissing) = 0;
    virtual bool checkPassword(const YString* password) = 0;
    // Wraps the keychain's key under the new password; the item files stay as they are. 0, the
    // storage's failure (the old password still holds) or -1.
    virtual YResult changePassword(const YString* newPassword) = 0;
    // Removes the info file and every item file; the local keychain keeps its items. 0 or -1.
    virtual YResult deleteAllCloudItems() = 0;
    // The number of cloud items while synchronising, else -1.
    virtual int64_t itemCount() = 0;

protected:
    MKeychainCloud() = default;
    ~MKeychainCloud() = default;
};
