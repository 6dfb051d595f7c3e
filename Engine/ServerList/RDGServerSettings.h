#pragma once
// An RD gateway that RDP connections pass through: host, port, domain, whether local addresses
// bypass it and whether it signs in with the computer's own credentials. Without those it has a
// user name and password of its own, kept in its keychain item "Halvane RD Gateway: <uid>" (the
// user name as account, the password as UTF-8 text); its file keeps everything else.
//
// An RDP entry may also carry gateway keys of its own; gatewayFromInlineKeys turns them into a
// gateway entry.

#include "Engine/ServerList/HVGatewaySettings.h"

class RFBServerSettings;
class YKeychain;

class RDGServerSettings : public HVGatewaySettings {
    Y_DECLARE_CLASS_NAME()
public:
    // A new gateway: a fresh GUID text under "rdpTsg.UID", same credentials and local bypass on.
    explicit RDGServerSettings(YKeychain* credentialStore);
    // A gateway with a copy of the stored keys, its secrets then read from the keychain.
    RDGServerSettings(const YDictionary* dictionary, YKeychain* credentialStore);
    ~RDGServerSettings() override;
    void* cast(YClassName name) const override;

    // The same keys over the same keychain; the keychain fills in what the keys lack.
    YSmartPtr<YObject> copy() const override;

    YSmartPtr<YMutableArray> formItems(const YString* kind, const YObject* options) override;
    YSmartPtr<YMutableArray> validate() override;

    YSmartPtr<YDictionary> storedDictionary() const override;
    // Nothing with same credentials on.
    void saveCredentials() override;
    YSmartPtr<YString> uid() const override;
    void setUID(const YString* uid) override;
    YSmartPtr<YString> contentUID() const override;
    YSmartPtr<YString> title() const override;

    // Reads the item into the keys; nothing with same credentials on or without an item.
    void loadCredentials();

    bool useSameCredentials() const;

    // The gateway that an RDP entry's own "rdp.tsg" keys describe, or null unless the entry has
    // "rdp.tsgEnabled" on. It keeps a fresh UID; its keychain is the entry's, else the shared
    // one. The entry's secrets are read through the entry, which loads them first.
    static YSmartPtr<RDGServerSettings> gatewayFromInlineKeys(const RFBServerSettings* entry);

protected:
    const char* keychainLabelPrefix() const override;
};
