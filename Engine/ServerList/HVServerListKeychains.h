#pragma once
// The server list's two keychains: its own (given, else the shared one), which keeps the cloud
// sign-in and the cloud keychain's password, and the cloud keychain around it, the credential
// store of every entry and host the list loads. It knows whether the password was read before
// the keychain had its store's answer, so that it can be read again then.

#include "RizuDuvadudova/YResult.h"
#include "RizuDuvadudova/YSmartPtr.h"
#include "RizuDuvadudova/YString.h"

class YKeychain;
class YKeychainCloud;

class HVServerListKeychains {
public:
    HVServerListKeychains();
    ~HVServerListKeychains();
    // Takes the keychain (null: the shared one) and makes the cloud keychain around it.
    void open(YKeychain* keychain);

    YKeychain* keychain() const { return keychain_; }
    YKeychainCloud* cloudKeychain() const { return cloudKeychain_; }

    // The password kept in the "Halvane Cloud Keychain" item, else null.
    YSmartPtr<YString> storedCloudKeychainPassword() const;
    bool isCloudKeychainPasswordUnanswered() const { return passwordUnanswered_; }
    // Sets the password (creating the cloud keychain's key when there is none) or, with
    // isChange, changes it; the cloud keychain's answer.
    YResult applyCloudKeychainPassword(const YString* password, bool isChange);
    // Keeps the password in its item; the item's answer.
    YResult keepCloudKeychainPassword(const YString* password);
    // Removes the item and the cloud keychain's password; the item's answer.
    YResult removeCloudKeychainPassword();

private:
    YSmartPtr<YKeychain> keychain_;
    YSmartPtr<YKeychainCloud> cloudKeychain_;
    mutable bool passwordUnanswered_ = false;
};
