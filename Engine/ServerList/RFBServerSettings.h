#pragma once
// The base of every server entry a remote screen can be opened on (VNC, RDP and HVP), and the
// plain entry of any other type. It owns the keys all of them share (address, own SSH tunnel,
// cloud agent, cursor and clipboard flags, host system, Wake-on-LAN address), picks the kind
// for a type through the class factory (the kinds register under "RFBServerSettings"), keeps
// the defaults stored, and splits the keys between the shared file (which may be synchronised),
// the device file (which stays here) and the keychain item.
//
// Secrets are read from the keychain item lazily, on the first read of a secret key, and the item
// is written only when a secret changed. The item's data is a binary property list of the
// credential dictionary ("sshPassword", "sshPassphrase", "sshPrivateKey" and the kinds' keys).
//
// Settings objects live on the main thread and carry no lock; a session works on its own copy.

#include "Engine/ServerList/HVCommonSettings.h"
#include "RizuDuvadudova/YData.h"
#include "RizuDuvadudova/YDictionary.h"

#include <cstdint>

class SSHServerSettings;
class YKeychain;

class RFBServerSettings : public HVCommonSettings {
    Y_DECLARE_CLASS_NAME()
public:
    // An empty entry (the kinds' creators make them so; the creation operations fill them).
    RFBServerSettings();
    ~RFBServerSettings() override;
    void* cast(YClassName name) const override;

    // Creation. Each picks the first registered kind that accepts the type, else a plain entry.
    // From stored keys: a copy of the dictionary with the extra entries over it.
    static YSmartPtr<RFBServerSettings>
    settingsWithDictionary(const YDictionary* dictionary, const YDictionary* extra, bool credentialsLoaded);
    static YSmartPtr<RFBServerSettings> settingsWithType(const YString* type, const YString* name,
                                                         const YString* address);
    // A computer reached through the cloud service under its machine UID.
    static YSmartPtr<RFBServerSettings> cloudSettingsWithType(const YString* type, const YString* name,
                                                              const YString* machineUID);
    // An entry for a found computer; null for an offer of a type it does not know.
    static YSmartPtr<RFBServerSettings> settingsFromScan(HVServerInfo* info, HVServerInfoConnection* offer,
                                                         bool appendKind);
    // An independent entry with the same keys over the same credential store.
    static YSmartPtr<RFBServerSettings> copyOf(const RFBServerSettings* settings);

    YSmartPtr<YObject> copy() const override;
    // Same shared keys, device keys and credentials (loading the stored ones of both).
    bool isEqual(const YObject* other) const override;
    // The keys with every secret masked.
    YSmartPtr<YString> description() const override;

    YSmartPtr<YObject> valueForKey(const YString* key) const override;
    YResult setValueForKey(YObject* value, const YString* key) override;
    YSmartPtr<YDictionary> formItemForKey(const YString* key) const override;
    YSmartPtr<YMutableArray> validate() override;
    YSmartPtr<YString> displayAddress() const override;
    YSmartPtr<YArray> shortTypeLabels() const override;
    YSmartPtr<YString> effectiveHostOS() const override;

    // Hooks of the kinds; the base bodies do nothing or answer the empty value.
    // True only for a null type in the base.
    virtual bool acceptsConnectionType(const YString* type) const;
    virtual void addSharedKeys(YMutableArray* keys) const;
    virtual void addDeviceKeys(YMutableArray* keys) const;
    virtual YSmartPtr<YObject> defaultValueForKey(const YString* key) const;
    virtual void importCredentials(const YDictionary* credentials);
    virtual void exportCredentials(YMutableDictionary* credentials) const;
    virtual bool needStoreAuth() const;
    virtual void setNeedStoreAuth(bool store);
    // The SSH tunnel's password, pass phrase and private key; the kinds add theirs.
    virtual YSmartPtr<YArray> secretKeys() const;
    virtual void clearCredentials();
    virtual void prepareCredentialsForSave();
    // Parameters of a connection URL or the command line.
    virtual void applyURLParameters(const YDictionary* parameters);
    virtual int64_t port() const;
    virtual void setPort(int32_t port);
    // The user name shown as the keychain item's account.
    virtual YSmartPtr<YString> accountName() const;
    virtual bool hasMultipleDisplays() const;
    virtual YSmartPtr<YArray> displayList() const;
    virtual void setDisplayList(const YArray* displays);
    virtual int32_t activeDisplayID() const;
    virtual void setActiveDisplayID(int32_t displayID);
    virtual YSmartPtr<YArray> displayTitles() const;
    virtual YSmartPtr<YString> protocolName() const;
    virtual void fillDefaults();

    // Stores each base default the dictionary lacks.
    void fillBaseDefaults();

    // The keychain of the entry's secrets; shared by copies.
    YKeychain* credentialStore() const { return credentialStore_; }
    void setCredentialStore(YKeychain* store);
    bool credentialsLoaded() const { return credentialsLoaded_; }
    bool credentialsChanged() const { return credentialsChanged_; }

    // Plain accessors; setters given null remove the key.
    YSmartPtr<YString> address() const;
    // Leaving an address (without an SSH host entry) forgets the Wake-on-LAN address.
    void setAddress(const YString* address);
    YSmartPtr<YData> macAddress() const;
    void setMacAddress(const YData* address);
    YSmartPtr<YString> agentKind() const;
    void setAgentKind(const YString* kind);
    YSmartPtr<YString> sshTunnelUID() const;
    void setUseSSHTunnel(bool use);
    // Leaving a tunnel host (with an SSH host entry) forgets the Wake-on-LAN address.
    void setSSHTunnelHost(const YString* host);
    void setSSHTunnelPort(const YNumber* port);
    void setSSHTunnelUsername(const YString* username);
    void setSSHTunnelAuthType(const YString* authType);
    bool hideLocalCursor() const;
    void setHideLocalCursor(bool hide);
    bool alwaysShowCursor() const;
    void setAlwaysShowCursor(bool show);
    bool isClipboardAutoSyncAvailable() const;
    void setClipboardAutoSyncAvailable(bool flag);
    bool isClipboardAutoSyncEnabled() const;
    void setClipboardAutoSyncEnabled(bool flag);
    bool clipboardCanUserRequest() const;
    void setClipboardCanUserRequest(bool flag);
    bool clipboardCanUserSend() const;
    void setClipboardCanUserSend(bool flag);
    bool clipboardCanSendPromises() const;
    void setClipboardCanSendPromises(bool flag);
    YSmartPtr<YString> serverKeyboardLayout() const;
    void setServerKeyboardLayout(const YString* layout);
    YSmartPtr<YString> androidKeyboardType() const;
    void setAndroidKeyboardType(const YString* type);
    YSmartPtr<YDictionary> appSpecificSettings() const;
    void setAppSpecificSettings(const YDictionary* settings);
    YSmartPtr<YString> cloudConnectToken() const;
    void setCloudConnectToken(const YString* token);
    // "windows" for RDP entries, else the stored "hostOS".
    YSmartPtr<YString> hostOS() const;

    bool isScreenType() const;
    bool isVNCOrHVP() const;

    // The keys of the shared and device files, built anew on every call.
    YSmartPtr<YMutableArray> sharedKeys() const;
    YSmartPtr<YMutableArray> deviceKeys() const;
    // Those keys that the dictionary holds, and their binary property lists.
    YSmartPtr<YDictionary> sharedKeysDictionary() const;
    YSmartPtr<YDictionary> deviceKeysDictionary() const;
    YSmartPtr<YData> sharedKeysData() const;
    YSmartPtr<YData> deviceKeysData() const;

    // The entry's own tunnel, or null when "ssh.useTunnel" is off.
    YSmartPtr<SSHServerSettings> sshTunnelSettings() const;

    int64_t activeDisplayIndex() const;
    void setActiveDisplayIndex(int64_t index);

    // Credentials.
    static YSmartPtr<YString> legacyCredentialItemName(const YString* uid);
    void loadCredentialsIfNeeded() const;
    void loadCredentials() const;
    // The credential dictionary of the entry's item, else of its older item, else null.
    YSmartPtr<YDictionary> storedCredentials(const YString* uid) const;
    void loadCredentialsFromKeychain() const;
    void exportAllCredentials(YMutableDictionary* credentials) const;
    // Writes or removes the item when a secret changed; 0, or the keychain's failure.
    YResult saveCredentials();
    bool keepUnseenCredentials(YMutableDictionary* credentials);
    YResult removeStoredCredentials();
    void forgetCredentials();
    bool sshTunnelNeedStoreAuth() const;
    void setSSHTunnelPassword(const YString* password);
    void setSSHTunnelPublicKeyPassphrase(const YString* passphrase);
    void setSSHTunnelNeedStoreAuth(bool store);

protected:
    // The user or the password of a connection URL's user information ("urlUser",
    // "urlPassword"), its percent escapes decoded; null when the URL has none or it is empty.
    static YSmartPtr<YString> urlUserInfo(const YDictionary* parameters, const char* key);
    // Marks the secrets as changed, so that the next save rewrites the item.
    void markCredentialsChanged() { credentialsChanged_ = true; }

private:
    static YSmartPtr<RFBServerSettings> createForType(const YString* type);
    void initWithDictionary(const YDictionary* dictionary, const YDictionary* extra, bool credentialsLoaded);
    void initWithType(const YString* type, const YString* name, const YString* address);
    bool holdsSecret() const;
    bool isSecretKey(const YString* key) const;
    bool ownPublicKeyTunnel() const;
    bool sshSecretMustGo() const;
    YSmartPtr<YDictionary> storedCredentialsCached() const;
    YSmartPtr<YDictionary> itemAttributes() const;
    YSmartPtr<YDictionary> keysDictionary(const YArray* keys) const;
    void applyURLTunnel(const YDictionary* parameters);
    YSmartPtr<YString> scannedHostOS() const;

    YSmartPtr<YKeychain> credentialStore_;
    mutable bool credentialsLoaded_ = false;
    bool credentialsChanged_ = false;
    // The item's credentials as last read, so that one load reads the keychain once.
    mutable bool storedCredentialsRead_ = false;
    mutable YSmartPtr<YDictionary> storedCredentials_;
    // The entry's secrets were loaded while the keychain had no answer from its store.
    mutable bool credentialsUnseen_ = false;
};
