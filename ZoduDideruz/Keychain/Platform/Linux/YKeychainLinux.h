#pragma once
// The keychain on the Secret Service (gnome-keyring and its peers) through libsecret.
//
// Items live in the default collection under a schema of this program's own, so no other
// application's items are ever matched or changed. Every attribute is a text attribute; a binary
// "generic" is kept hex-encoded under an attribute of its own, so both kinds round-trip. The
// label is also the item's label, and secrets are stored as "application/octet-stream" bytes.
// There is no fallback store: without a Secret Service every operation answers -1.

#include "ZoduDideruz/Keychain/YKeychain.h"

typedef struct _SecretService SecretService;
typedef struct _SecretItem SecretItem;
typedef struct _GList GList;
struct YKeychainLinuxAttributes;

class YKeychainLinux : public YKeychain {
    Y_DECLARE_CLASS_NAME()
public:
    YKeychainLinux();
    ~YKeychainLinux() override;
    void* cast(YClassName name) const override;

    static void registerClass();

    // The longest a single call to the Secret Service may take before it is cancelled.
    static constexpr double kCallTimeoutSeconds = 30.0;
    // Another limit for the calls of this keychain (tests use a short one against a stalled peer).
    void setCallTimeout(double seconds) { callTimeout_ = seconds; }

    // Whether the Secret Service answers a search now.
    bool isReachable() override;
    YResult copyAttributes(const YDictionary* query, YSmartPtr<YDictionary>* attributes) override;
    YResult copyAllAttributes(const YDictionary* query, YSmartPtr<YArray>* items) override;
    YResult copyData(const YDictionary* query, YSmartPtr<YData>* data) override;
    YResult deleteItems(const YDictionary* query) override;
    YResult addOrUpdate(const YDictionary* query, const YDictionary* attributes) override;

private:
    // The connection to the service, opened on first use and again after it was lost; null
    // when none can be had.
    SecretService* service();
    void dropService();
    // Every item of ours matching the query, in the store's order (the caller frees the list).
    YResult search(const YKeychainLinuxAttributes& query, bool loadSecrets, GList** items);
    YResult add(const YKeychainLinuxAttributes& changes);
    YResult update(SecretItem* item, const YKeychainLinuxAttributes& changes);

    SecretService* service_ = nullptr;
    double callTimeout_ = kCallTimeoutSeconds;
};
