#pragma once
// The entry of a computer reached over the product's own protocol ("connectionTypeHVP", shown as
// "VESK"): the "hvp." keys on top of the server entry base. It fixes their defaults, which of
// them go to the shared file, the device file or the keychain item, their form items and checks,
// and how URL or command parameters set them. The HVP session reads the keys when it connects
// and writes back the authentication type used, the credentials, the displays and their modes.
//
// Authentication types: -1 ask when needed, 0 none, 5 access code (hvp.password holds the code),
// 6 system logon (hvp.username and hvp.password). Only these four are stored; the observe,
// control and file-transfer requests (2, 3, 8) set by URL parameters last one session. The
// keychain item keeps "hvpUsername" and "hvpPassword".
//
// The display list starts with the whole desktop (display id 0xFFFFFFFF), then one entry per
// display; the mode key with digit k holds the mode of the display at list entry k + 1.

#include "Engine/ServerList/RFBServerSettings.h"
#include "RizuDuvadudova/YArray.h"
#include "RizuDuvadudova/YNumber.h"
#include "RizuDuvadudova/YString.h"

#include <cstdint>

class HVPSettings : public RFBServerSettings {
    Y_DECLARE_CLASS_NAME()
public:
    static constexpr uint32_t kAllDisplays = 0xFFFFFFFFu;
    static constexpr int64_t kDefaultPort = 5850;

    HVPSettings();
    ~HVPSettings() override;
    void* cast(YClassName name) const override;

    // Registers the kind under "RFBServerSettings" (priority 1); the creator makes an empty entry.
    static void registerClass();
    static YObject* create();

    YSmartPtr<YDictionary> formItemForKey(const YString* key) const override;
    // The base's errors, then the port of a direct (non-cloud) entry.
    YSmartPtr<YMutableArray> validate() override;

    bool acceptsConnectionType(const YString* type) const override;
    void addSharedKeys(YMutableArray* keys) const override;
    void addDeviceKeys(YMutableArray* keys) const override;
    YSmartPtr<YObject> defaultValueForKey(const YString* key) const override;
    void importCredentials(const YDictionary* credentials) override;
    void exportCredentials(YMutableDictionary* credentials) const override;
    // The flag (on when absent) and a storable authentication type.
    bool needStoreAuth() const override;
    void setNeedStoreAuth(bool store) override;
    YSmartPtr<YArray> secretKeys() const override;
    // Forgets the authentication type, the user name and the password.
    void clearCredentials() override;
    // Without storing: a storable type keeps the type and the user name and drops only the
    // password, so that not keeping a password never resets how the computer is signed in to;
    // a one-session type (2, 3, 8) is forgotten with its credentials.
    void prepareCredentialsForSave() override;
    void applyURLParameters(const YDictionary* parameters) override;
    int64_t port() const override;
    void setPort(int32_t port) override;
    YSmartPtr<YString> accountName() const override;
    // More than one entry: the list also starts with the combined desktop.
    bool hasMultipleDisplays() const override;
    YSmartPtr<YArray> displayList() const override;
    void setDisplayList(const YArray* displays) override;
    // The identifier's 32 bits; kAllDisplays (as -1) when unset.
    int32_t activeDisplayID() const override;
    void setActiveDisplayID(int32_t displayID) override;
    YSmartPtr<YArray> displayTitles() const override;
    YSmartPtr<YString> protocolName() const override;

    // "hvp.display0ModeID" to "hvp.display9ModeID"; null outside 0 to 9.
    static YSmartPtr<YString> displayModeIDKey(int64_t index);
    // 0 to 9 for those keys, else -1.
    static int64_t displayIndexForModeIDKey(const YString* key);
    static bool isStorableAuthType(int64_t type);

    // The stored mode of the display at list entry index + 1; null when unset or out of range.
    YSmartPtr<YNumber> displayModeID(int64_t index) const;
    // Nothing for an index outside 0 to 9.
    void setDisplayModeID(int64_t index, uint32_t mode);
    // Null removes.
    void setHostOS(const YString* system);

private:
    void applyCredentialParameters(const YDictionary* parameters);
    YSmartPtr<YDictionary> activeDisplayItem() const;
};
