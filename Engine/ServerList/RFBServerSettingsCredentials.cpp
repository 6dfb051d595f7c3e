// The credential half of RFBServerSettings: the lazy read of the entry's keychain item, the
// credential dictionary and the writing and removal of the item.

#include "ZoduDideruz/NetScanner/HVCloudDomain.h"
#include "Engine/ServerList/RFBServerSettings.h"
#include "Engine/ServerList/RFBServerSettingsKeys.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YNumber.h"
#include "RizuDuvadudova/YPropertyList.h"
#include "RizuDuvadudova/YPropertyListWriter.h"
#include "RizuDuvadudova/YResult.h"
#include "ZoduDideruz/Keychain/YKeychain.h"

using rfb_settings::kAuthPassword;
using rfb_settings::kAuthPublicKey;
using rfb_settings::sameText;
using rfb_settings::text;

namespace {

constexpr const char* kRFBServerSettingsCredentialsLogTag = "RFBServerSettings";

} // namespace

YSmartPtr<YString> RFBServerSettings::legacyCredentialItemName(const YString* uid)
{
    return uid ? text("server_")->stringByAppendingString(uid) : nullptr;
}

void RFBServerSettings::loadCredentialsIfNeeded() const
{
    // Secrets read while the keychain had no answer yet are read again once it has one, unless
    // the entry's own changed since (those win; the save keeps the stored ones it did not see).
    bool readAgain = credentialsUnseen_ && !credentialsChanged_ && credentialStore_ && credentialStore_->isLoaded();
    if (credentialsLoaded_ && !readAgain) return;
    // Set first: applying the stored secrets reads and writes secret keys of this entry.
    credentialsLoaded_ = true;
    loadCredentialsFromKeychain();
}

void RFBServerSettings::loadCredentials() const
{
    credentialsLoaded_ = true;
    storedCredentialsRead_ = false;
    loadCredentialsFromKeychain();
}

YSmartPtr<YDictionary> RFBServerSettings::storedCredentials(const YString* uid) const
{
    if (!credentialStore_ || !uid) return nullptr;
    YSmartPtr<YData> data = credentialStore_->passwordForService(uid);
    if (!data) data = credentialStore_->passwordForAccount(legacyCredentialItemName(uid));
    if (!data) return nullptr;
    YSmartPtr<YObject> object = YPropertyList::objectWithBinaryData(data);
    return YCast<YDictionary>(object.get());
}

// A new store holds other items: what was read from the old one is forgotten.
void RFBServerSettings::setCredentialStore(YKeychain* store)
{
    credentialStore_ = store;
    storedCredentialsRead_ = false;
    storedCredentials_ = nullptr;
}

YSmartPtr<YDictionary> RFBServerSettings::storedCredentialsCached() const
{
    if (!storedCredentialsRead_) {
        // A keychain still waiting for its store answers null; that is read again next time.
        bool answered = credentialStore_ && credentialStore_->isLoaded();
        storedCredentials_ = storedCredentials(serverUid());
        storedCredentialsRead_ = answered;
    }
    return storedCredentials_;
}

bool RFBServerSettings::ownPublicKeyTunnel() const
{
    return dictionary()->boolForKey(text("ssh.useTunnel")) &&
           sameText(dictionary()->stringForKey(text("ssh.tunnelAuthType")), kAuthPublicKey);
}

void RFBServerSettings::loadCredentialsFromKeychain() const
{
    if (!credentialStore_) return;
    YSmartPtr<YDictionary> stored = storedCredentialsCached();
    // Without the store's answer the entry goes on without its stored secrets (the user is asked
    // for them), and its next save keeps those it did not see.
    credentialsUnseen_ = !storedCredentialsRead_;
    if (!stored) return;
    // Loading is part of reading the entry, which the object model lets callers do on a const
    // entry; the secrets it fills in are the ones the entry already had.
    RFBServerSettings* self = const_cast<RFBServerSettings*>(this);
    self->importCredentials(stored);
    YSmartPtr<YString> authType = dictionary()->stringForKey(text("ssh.tunnelAuthType"));
    if (dictionary()->boolForKey(text("ssh.useTunnel")) && sshTunnelNeedStoreAuth()) {
        if (sameText(authType, kAuthPassword)) {
            if (YSmartPtr<YString> password = stored->stringForKey(text("sshPassword")))
                self->setSSHTunnelPassword(password);
        } else if (sameText(authType, kAuthPublicKey)) {
            if (YSmartPtr<YString> passphrase = stored->stringForKey(text("sshPassphrase")))
                self->setSSHTunnelPublicKeyPassphrase(passphrase);
        }
    }
    YSmartPtr<YString> keyName = text("ssh.tunnelPrivateKeyPathContent");
    YSmartPtr<YData> key = stored->dataForKey(text("sshPrivateKey"));
    if (ownPublicKeyTunnel() && key && !dictionary()->objectForKey(keyName))
        dictionary()->setObjectForKey(key, keyName);
}

void RFBServerSettings::exportAllCredentials(YMutableDictionary* credentials) const
{
    if (!credentials) return;
    exportCredentials(credentials);
    if (boolForKey(text("ssh.useTunnel")) && sshTunnelNeedStoreAuth()) {
        if (sameText(stringForKey(text("ssh.tunnelAuthType")), kAuthPassword)) {
            if (YSmartPtr<YString> password = stringForKey(text("ssh.tunnelPassword")))
                credentials->setObjectForKey(password, text("sshPassword"));
        } else if (YSmartPtr<YString> passphrase = stringForKey(text("ssh.tunnelPublicKeyPassphrase"))) {
            credentials->setObjectForKey(passphrase, text("sshPassphrase"));
        }
    }
    // The private key of the entry's own tunnel is kept whether or not the tunnel's password is.
    if (ownPublicKeyTunnel())
        if (YSmartPtr<YData> key = dataForKey(text("ssh.tunnelPrivateKeyPathContent")))
            credentials->setObjectForKey(key, text("sshPrivateKey"));
}

YSmartPtr<YDictionary> RFBServerSettings::itemAttributes() const
{
    YSmartPtr<YMutableDictionary> attributes = YMutableDictionary::dictionary();
    attributes->setOptionalObjectForKey(accountName(), text(kYKeychainAccount));
    YSmartPtr<YString> shown = address();
    if (!shown || shown->length() == 0) shown = agentMachineUID();
    if (shown)
        attributes->setObjectForKey(text("Halvane Computer: ")->stringByAppendingString(shown),
                                    text(kYKeychainLabel));
    return attributes;
}

YResult RFBServerSettings::saveCredentials()
{
    if (!credentialsChanged_ || !credentialStore_) return kYResultOK;
    YSmartPtr<YString> uid = serverUid();
    if (!uid) return kYResultInvalidArguments;
    YSmartPtr<YMutableDictionary> credentials = YMutableDictionary::dictionary();
    exportAllCredentials(credentials);
    if (credentialsUnseen_ && !keepUnseenCredentials(credentials)) {
        // Neither what to keep nor what to remove is known: the item stays as it is.
        if (credentials->count() == 0) return kYResultOK;
    }
    if (credentials->count() == 0) return removeStoredCredentials();
    YSmartPtr<YData> data = YPropertyListWriter::binaryDataWithObject(credentials);
    if (!data) return kYResultFail;
    YResult result = credentialStore_->setPasswordForService(uid, itemAttributes(), data);
    if (result == kYResultOK) {
        storedCredentials_ = credentials;
        storedCredentialsRead_ = true;
    }
    return result;
}

// The stored secrets the entry never saw, under the ones it has; false while the keychain still
// has no answer.
bool RFBServerSettings::keepUnseenCredentials(YMutableDictionary* credentials)
{
    YSmartPtr<YDictionary> stored = storedCredentialsCached();
    if (!storedCredentialsRead_) return false;
    credentialsUnseen_ = false;
    if (!stored) return true;
    YSmartPtr<YMutableArray> keys = stored->allKeys();
    for (uint64_t i = 0; i < keys->count(); ++i)
        if (!credentials->objectForKey(keys->objectAtIndex(i)))
            credentials->setObjectForKey(stored->objectForKey(keys->objectAtIndex(i)).get(), keys->objectAtIndex(i));
    return true;
}

YResult RFBServerSettings::removeStoredCredentials()
{
    YSmartPtr<YString> uid = serverUid();
    YLog(kRFBServerSettingsCredentialsLogTag, this, kYLogLevelDebug, "item %s", uid ? uid->UTF8String() : "(null)");
    if (!credentialStore_ || !uid) return kYResultOK;
    YResult current = credentialStore_->removePasswordForService(uid);
    YResult legacy = credentialStore_->removePasswordForAccount(legacyCredentialItemName(uid));
    storedCredentialsRead_ = false;
    storedCredentials_ = nullptr;
    return current != kYResultOK ? current : legacy;
}

bool RFBServerSettings::sshSecretMustGo() const
{
    if (dictionary()->objectForKey(text("ssh.tunnelPassword")) ||
        dictionary()->objectForKey(text("ssh.tunnelPublicKeyPassphrase")))
        return true;
    YSmartPtr<YDictionary> stored = storedCredentialsCached();
    return stored &&
           (stored->objectForKey(text("sshPassword")) || stored->objectForKey(text("sshPassphrase")));
}

void RFBServerSettings::prepareCredentialsForSave()
{
    if (sshTunnelNeedStoreAuth()) return;
    // Only an SSH secret that is still kept somewhere makes the item worth rewriting.
    if (sshSecretMustGo()) credentialsChanged_ = true;
    dictionary()->setBoolForKey(false, text("ssh.tunnelNeedStoreAuth"));
}

void RFBServerSettings::forgetCredentials()
{
    clearCredentials();
    setSSHTunnelNeedStoreAuth(false);
}

bool RFBServerSettings::sshTunnelNeedStoreAuth() const
{
    return dictionary()->boolForKey(text("ssh.tunnelNeedStoreAuth"));
}

void RFBServerSettings::setSSHTunnelPassword(const YString* password)
{
    loadCredentialsIfNeeded();
    credentialsChanged_ = true;
    dictionary()->setOptionalObjectForKey(const_cast<YString*>(password), text("ssh.tunnelPassword"));
}

void RFBServerSettings::setSSHTunnelPublicKeyPassphrase(const YString* passphrase)
{
    loadCredentialsIfNeeded();
    credentialsChanged_ = true;
    dictionary()->setOptionalObjectForKey(const_cast<YString*>(passphrase),
                                          text("ssh.tunnelPublicKeyPassphrase"));
}

void RFBServerSettings::setSSHTunnelNeedStoreAuth(bool store)
{
    credentialsChanged_ = true;
    dictionary()->setBoolForKey(store, text("ssh.tunnelNeedStoreAuth"));
}
