#include "Engine/ServerList/SSHServerSettings.h"

#include "Engine/ServerList/RFBServerSettingsKeys.h"
#include "RizuDuvadudova/YDictionary.h"
#include "RizuDuvadudova/YGUID.h"
#include "RizuDuvadudova/YLocalizedString.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YMutableArray.h"
#include "RizuDuvadudova/YNumber.h"
#include "RizuDuvadudova/YPropertyList.h"
#include "RizuDuvadudova/YPropertyListWriter.h"
#include "RizuDuvadudova/YResult.h"
#include "RizuDuvadudova/YStringShortcuts.h"
#include "ZoduDideruz/Digest/YSHA.h"
#include "ZoduDideruz/Keychain/YKeychain.h"

const YClassName SSHServerSettings::kClassName = "SSHServerSettings";

namespace {

constexpr const char* kSSHServerSettingsLogTag = "SSHServerSettings";
constexpr const char* kPasswordOrInteractive = "ssh.tunnelAuthType.passwordOrInteractive";
constexpr const char* kPublicKey = "ssh.tunnelAuthType.publickey";

} // namespace

SSHServerSettings::SSHServerSettings(YKeychain* credentialStore) : HVGatewaySettings(credentialStore)
{
    YSmartPtr<YGUID> guid = YGUID::guid();
    if (YSmartPtr<YString> uid = guid ? guid->string() : nullptr) setOptional(uid, "ssh.tunnelUID");
    setOptional(YStr(kPasswordOrInteractive), "ssh.tunnelAuthType");
}

SSHServerSettings::SSHServerSettings(const YDictionary* dictionary, YKeychain* credentialStore)
    : HVGatewaySettings(credentialStore)
{
    setDictionaryCopy(dictionary);
    loadCredentials();
}

SSHServerSettings::~SSHServerSettings() = default;

void* SSHServerSettings::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return HVGatewaySettings::cast(name);
}

YSmartPtr<YObject> SSHServerSettings::copy() const
{
    YSmartPtr<SSHServerSettings> copy = YMake<SSHServerSettings>(dictionary(), credentialStore());
    // What this entry holds wins over the stored item, so an unsaved edit survives the copy.
    copy->dictionary()->addEntriesFromDictionary(dictionary());
    return copy;
}

// Form and checks

YSmartPtr<YMutableArray> SSHServerSettings::formItems(const YString*, const YObject*)
{
    YSmartPtr<YMutableArray> list = YMutableArray::array();
    addSectionHeader(list, YLocalizedString("SSH Server", "SSH Server section"), 0, nullptr, nullptr);
    addString(list, YStr("ssh.tunnelHost"), YLocalizedString("Host", "SSH Host"),
              YLocalizedString("required", nullptr), false, false);
    addInt(list, YStr("ssh.tunnelPort"), YLocalizedString("Port", "SSH Port"), YStr("promptSSHTunnelPort"),
           false);
    addString(list, YStr("ssh.tunnelUsername"), YLocalizedString("Username", "SSH Username"),
              YLocalizedString("required", "SSH Username prompt"), false, false);
    addSectionHeader(list, YLocalizedString("Authentication", "SSH Server Auth section"), 0, nullptr,
                     nullptr);
    YSmartPtr<YArray> types =
        YArray::arrayWithObjects({YStr(kPasswordOrInteractive).get(), YStr(kPublicKey).get()});
    addSelect(list, YStr("ssh.tunnelAuthType"), types, nullptr, false);
    if (usesPassword()) {
        addPassword(list, YStr("ssh.tunnelPassword"), YLocalizedString("Password", "SSH Password"),
                    YLocalizedString("password", "ssh tunnel password prompt"), true);
    } else if (usesPublicKey()) {
        addPrivateKey(list, YStr("ssh.tunnelPrivateKeyPathContent"), nullptr,
                      YStr("promptSSHTunnelPrivateKeyContent"));
        addPassword(list, YStr("ssh.tunnelPublicKeyPassphrase"),
                    YLocalizedString("Passphrase", "SSH Passphrase"),
                    YLocalizedString("passphrase", "ssh tunnel passphrase prompt"), true);
    }
    return list;
}

YSmartPtr<YMutableArray> SSHServerSettings::validate()
{
    YSmartPtr<YMutableArray> errors = YMutableArray::array();
    auto report = [this, &errors](const char* key, const char* message) {
        addValidateError(errors, this, YStr(key), YStr(message));
    };
    if (rfb_settings::isEmpty(host())) report("ssh.tunnelHost", "errorSSHTunnelHost");
    if (rfb_settings::isEmpty(username())) report("ssh.tunnelUsername", "errorSSHTunnelUsername");
    if (usesPublicKey() && !privateKeyContent())
        report("ssh.tunnelPrivateKeyPathContent", "errorSSHTunnelPrivateKeyContent");
    if (port() < 1 || port() > 65535) report("ssh.tunnelPort", "errorSSHTunnelPort");
    return errors;
}

// Storage and identity

YSmartPtr<YDictionary> SSHServerSettings::storedDictionary() const
{
    YSmartPtr<YMutableDictionary> stored = YMutableDictionary::dictionary();
    for (const char* key :
         {"ssh.tunnelUID", "ssh.tunnelHost", "ssh.tunnelPort", "ssh.tunnelUsername", "ssh.tunnelAuthType"})
        stored->setOptionalObjectForKey(dictionary()->objectForKey(YStr(key)), YStr(key));
    return stored;
}

YSmartPtr<YString> SSHServerSettings::uid() const
{
    return dictionary()->stringForKey(YStr("ssh.tunnelUID"));
}

void SSHServerSettings::setUID(const YString* uid)
{
    setOptional(const_cast<YString*>(uid), "ssh.tunnelUID");
}

YSmartPtr<YString> SSHServerSettings::contentUID() const
{
    YSmartPtr<YSHA> digest = YSHA::sha256();
    digestText(digest, "ssh.tunnelHost");
    digestPort(digest, "ssh.tunnelPort");
    digestText(digest, "ssh.tunnelUsername");
    digestText(digest, "ssh.tunnelAuthType");
    return uidOfDigest(digest);
}

YSmartPtr<YString> SSHServerSettings::title() const
{
    YSmartPtr<YString> shownHost = host();
    if (!shownHost) shownHost = YLocalizedString("<same host>", "No SSH host");
    return titleOf(username(), shownHost, dictionary()->numberForKey(YStr("ssh.tunnelPort")));
}

const char* SSHServerSettings::keychainLabelPrefix() const
{
    return "Halvane SSH Tunnel: ";
}

// Keychain

void SSHServerSettings::loadCredentials()
{
    YSmartPtr<YString> label = keychainLabel();
    YLog(kSSHServerSettingsLogTag, this, kYLogLevelDebug, "Checking %s", label ? label->UTF8String() : "(null)");
    YSmartPtr<YString> account;
    YSmartPtr<YData> secret;
    if (!readItem(&account, &secret)) return;
    if (account) setUsername(account);
    if (usesPassword()) {
        if (YSmartPtr<YString> password = YString::stringWithData(secret, kYStringEncodingUTF8))
            setPassword(password);
    } else if (usesPublicKey() && secret) {
        loadPublicKeyItem(secret);
    }
}

void SSHServerSettings::loadPublicKeyItem(const YData* secret)
{
    YSmartPtr<YObject> object = YPropertyList::objectWithBinaryData(secret);
    if (!object) {
        // The older item kept the passphrase alone, as text.
        YLog(kSSHServerSettingsLogTag, this, kYLogLevelDebug, "old school private key passphase");
        if (YSmartPtr<YString> passphrase = YString::stringWithData(secret, kYStringEncodingUTF8))
            setPublicKeyPassphrase(passphrase);
        return;
    }
    YDictionary* stored = YCastPtr<YDictionary>(object.get());
    if (!stored) return;
    setPublicKeyPassphrase(stored->stringForKey(YStr("privateKeyPassphrase")));
    setPrivateKeyContent(stored->dataForKey(YStr("privateKey")));
}

void SSHServerSettings::saveCredentials()
{
    YSmartPtr<YData> secret;
    if (usesPassword()) {
        YSmartPtr<YString> password = this->password();
        secret = password ? password->dataUsingEncoding(kYStringEncodingUTF8) : nullptr;
    } else {
        YSmartPtr<YMutableDictionary> stored = YMutableDictionary::dictionary();
        stored->setOptionalObjectForKey(publicKeyPassphrase(), YStr("privateKeyPassphrase"));
        stored->setOptionalObjectForKey(privateKeyContent(), YStr("privateKey"));
        secret = YPropertyListWriter::binaryDataWithObject(stored);
    }
    if (writeItem(username(), secret) < 0)
        YLog(kSSHServerSettingsLogTag, this, kYLogLevelDebug, "failed to save ssh auth to keychain");
}

// Accessors

void SSHServerSettings::setOptional(YObject* value, const char* key)
{
    dictionary()->setOptionalObjectForKey(value, YStr(key));
}

YSmartPtr<YString> SSHServerSettings::host() const
{
    return dictionary()->stringForKey(YStr("ssh.tunnelHost"));
}

YSmartPtr<YString> SSHServerSettings::username() const
{
    return dictionary()->stringForKey(YStr("ssh.tunnelUsername"));
}

YSmartPtr<YString> SSHServerSettings::authType() const
{
    YSmartPtr<YString> type = dictionary()->stringForKey(YStr("ssh.tunnelAuthType"));
    return type ? type : YStr(kPasswordOrInteractive);
}

bool SSHServerSettings::usesPublicKey() const
{
    return authType()->compareCString(kPublicKey, kYStringEncodingUTF8) == 0;
}

bool SSHServerSettings::usesPassword() const
{
    return authType()->compareCString(kPasswordOrInteractive, kYStringEncodingUTF8) == 0;
}

int64_t SSHServerSettings::port() const
{
    YSmartPtr<YNumber> number = dictionary()->numberForKey(YStr("ssh.tunnelPort"));
    return number ? number->longValue() : 22;
}

YSmartPtr<YString> SSHServerSettings::password() const
{
    return dictionary()->stringForKey(YStr("ssh.tunnelPassword"));
}

YSmartPtr<YString> SSHServerSettings::publicKeyPassphrase() const
{
    return dictionary()->stringForKey(YStr("ssh.tunnelPublicKeyPassphrase"));
}

YSmartPtr<YData> SSHServerSettings::privateKeyContent() const
{
    return usesPublicKey() ? dictionary()->dataForKey(YStr("ssh.tunnelPrivateKeyPathContent")) : nullptr;
}

void SSHServerSettings::setHost(const YString* host)
{
    setOptional(const_cast<YString*>(host), "ssh.tunnelHost");
}

void SSHServerSettings::setUsername(const YString* username)
{
    setOptional(const_cast<YString*>(username), "ssh.tunnelUsername");
}

void SSHServerSettings::setAuthType(const YString* authType)
{
    setOptional(const_cast<YString*>(authType), "ssh.tunnelAuthType");
}

void SSHServerSettings::setPort(const YNumber* port)
{
    setOptional(const_cast<YNumber*>(port), "ssh.tunnelPort");
}

void SSHServerSettings::setPassword(const YString* password)
{
    setOptional(const_cast<YString*>(password), "ssh.tunnelPassword");
}

void SSHServerSettings::setPublicKeyPassphrase(const YString* passphrase)
{
    setOptional(const_cast<YString*>(passphrase), "ssh.tunnelPublicKeyPassphrase");
}

void SSHServerSettings::setPrivateKeyContent(const YData* key)
{
    setOptional(const_cast<YData*>(key), "ssh.tunnelPrivateKeyPathContent");
}
