#pragma once
// An SSH host that connections are tunnelled through: host, port, user name, authentication
// type and its secrets, kept in the gateway dictionary with the keychain the host's secrets
// belong to. A server entry with its own "ssh." keys also describes its tunnel as one of these.
//
// The host's file keeps its UID, host, port, user name and authentication type. Its keychain
// item "Halvane SSH Tunnel: <uid>" has the user name as account and, for password login, the
// password as UTF-8 text; for public-key login a binary property list with "privateKey" and
// "privateKeyPassphrase" (an older form holding the passphrase alone as text is still read).
//
// Each setter stores its value or removes the key for null.

#include "Engine/ServerList/HVGatewaySettings.h"
#include "RizuDuvadudova/YData.h"
#include "RizuDuvadudova/YString.h"

#include <cstdint>

class YKeychain;

class SSHServerSettings : public HVGatewaySettings {
    Y_DECLARE_CLASS_NAME()
public:
    // A new host: a fresh GUID text under "ssh.tunnelUID" and password or interactive login.
    explicit SSHServerSettings(YKeychain* credentialStore);
    // A host with a copy of the stored keys, its secrets then read from the keychain.
    SSHServerSettings(const YDictionary* dictionary, YKeychain* credentialStore);
    ~SSHServerSettings() override;
    void* cast(YClassName name) const override;

    // The same keys over the same keychain; the keychain fills in what the keys lack.
    YSmartPtr<YObject> copy() const override;

    YSmartPtr<YMutableArray> formItems(const YString* kind, const YObject* options) override;
    YSmartPtr<YMutableArray> validate() override;

    YSmartPtr<YDictionary> storedDictionary() const override;
    void saveCredentials() override;
    YSmartPtr<YString> uid() const override;
    void setUID(const YString* uid) override;
    YSmartPtr<YString> contentUID() const override;
    // "<same host>" (translated) stands for a missing host.
    YSmartPtr<YString> title() const override;

    // Reads the item into the keys; nothing changes without an item.
    void loadCredentials();

    YSmartPtr<YString> host() const;
    YSmartPtr<YString> username() const;
    // "ssh.tunnelAuthType", "ssh.tunnelAuthType.passwordOrInteractive" when absent.
    YSmartPtr<YString> authType() const;
    bool usesPublicKey() const;
    bool usesPassword() const;
    // "ssh.tunnelPort", 22 when absent.
    int64_t port() const;
    YSmartPtr<YString> password() const;
    YSmartPtr<YString> publicKeyPassphrase() const;
    // The private key, only with public-key login.
    YSmartPtr<YData> privateKeyContent() const;

    void setHost(const YString* host);
    void setUsername(const YString* username);
    void setAuthType(const YString* authType);
    void setPort(const YNumber* port);
    void setPassword(const YString* password);
    void setPublicKeyPassphrase(const YString* passphrase);
    void setPrivateKeyContent(const YData* key);

protected:
    const char* keychainLabelPrefix() const override;

private:
    void setOptional(YObject* value, const char* key);
    void loadPublicKeyItem(const YData* secret);
};
