#pragma once
// The base of the reusable intermediate hosts of the server list (SSH hosts, RD gateways): one
// mutable dictionary of keys without defaults and the keychain that holds the host's secrets. A
// read gives the dictionary's object, a write stores the value or removes the key for null; no
// key has a form item of its own, since the whole form of such an entry comes from its
// formItems.
//
// Each host is kept in a file of its own (storedDictionary: the keys without secrets) and one
// keychain item whose service is the kind's prefix followed by the host's UID. Server entries
// refer to a host by that UID. The content UID names a host by what it connects to, so that the
// same host made on two devices is recognised as one; it digests no secret, since it ends up in
// synchronised file names and entries.

#include "Engine/ServerList/HVSettingsModel.h"
#include "RizuDuvadudova/YMutableDictionary.h"

class YKeychain;
class YSHA;

class HVGatewaySettings : public HVSettingsModel {
    Y_DECLARE_CLASS_NAME()
public:
    ~HVGatewaySettings() override;
    void* cast(YClassName name) const override;

    // True when the other object is of the same class with equal keys, secrets included.
    bool isEqual(const YObject* other) const override;

    YSmartPtr<YObject> valueForKey(const YString* key) const override;
    // 0, or kYResultInvalidArguments (nothing changed) for a null key.
    YResult setValueForKey(YObject* value, const YString* key) override;
    YSmartPtr<YDictionary> formItemForKey(const YString* key) const override;

    // The keys written to the host's file: a new dictionary of those present.
    virtual YSmartPtr<YDictionary> storedDictionary() const = 0;
    // Writes the host's keychain item; failures are not reported to the caller.
    virtual void saveCredentials() = 0;
    // Removes the host's keychain item.
    virtual void removeCredentials();
    virtual YSmartPtr<YString> uid() const = 0;
    // Null removes the UID.
    virtual void setUID(const YString* uid) = 0;
    // The text of a GUID made from a digest of the host's non-secret keys.
    virtual YSmartPtr<YString> contentUID() const = 0;
    // The line lists show for the host: [user "@"]host[":" port].
    virtual YSmartPtr<YString> title() const = 0;

    // The service of the host's keychain item, or null without a usable UID.
    YSmartPtr<YString> keychainLabel() const;
    // A UID names a file and an item only when it is not empty, not made of dots alone and
    // holds no "/".
    static bool isUsableUID(const YString* uid);

    // The keychain of the host's secrets (borrowed; may be null).
    YKeychain* credentialStore() const { return credentialStore_; }
    // The entry's keys (borrowed).
    YMutableDictionary* dictionary() const { return dictionary_; }

protected:
    explicit HVGatewaySettings(YKeychain* credentialStore);
    // A mutable copy of the dictionary becomes the entry's keys; null gives none.
    void setDictionaryCopy(const YDictionary* dictionary);
    // "Halvane SSH Tunnel: " or "Halvane RD Gateway: ".
    virtual const char* keychainLabelPrefix() const = 0;

    // Writes the item: the account attribute (none for null) and the secret (empty for null).
    // Without either there is nothing to keep and the item goes; without an account the old
    // item goes first, so that neither a stale account nor a stale secret is read back later.
    YResult writeItem(const YString* account, const YData* secret);
    // The account attribute and the secret of the item; false when the store has no item.
    bool readItem(YSmartPtr<YString>* account, YSmartPtr<YData>* secret) const;

    // Pieces of the content digest.
    void digestText(YSHA* digest, const char* key) const;
    void digestPort(YSHA* digest, const char* key) const;
    void digestFlag(YSHA* digest, const char* key) const;
    // The content UID text of a finished digest.
    static YSmartPtr<YString> uidOfDigest(YSHA* digest);

    // The title of user, host and port: "@" follows a user name that is given; a null port
    // leaves out ":" and the port.
    static YSmartPtr<YString> titleOf(const YString* user, const YString* host, const YNumber* port);

private:
    YSmartPtr<YMutableDictionary> dictionary_;
    YSmartPtr<YKeychain> credentialStore_;
};
