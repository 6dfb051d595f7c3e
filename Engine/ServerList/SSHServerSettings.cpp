#include "Engine/ServerList/SSHServerSettings.h"

#include "RizuDuvadudova/YDictionary.h"
#include "RizuDuvadudova/YGUID.h"
#include "RizuDuvadudova/YNumber.h"
#include "ZoduDideruz/Keychain/YKeychain.h"

const YClassName SSHServerSettings::kClassName = "SSHServerSettings";

namespace {

YSmartPtr<YString> text(const char* utf8)
{
    return YString::stringWithUTF8String(utf8);
}

constexpr const char* kPasswordOrInteractive = "ssh.tunnelAuthType.passwordOrInteractive";
constexpr const char* kPublicKey = "ssh.tunnelAuthType.publickey";

} // namespace

SSHServerSettings::SSHServerSettings(YKeychain* credentialStore) : credentialStore_(credentialStore)
{
    YSmartPtr<YGUID> guid = YGUID::guid();
    if (YSmartPtr<YString> uid = guid ? guid->string() : nullptr) setOptional(uid, "ssh.tunnelUID");
    setOptional(text(kPasswordOrInteractive), "ssh.tunnelAuthType");
}

SSHServerSettings::SSHServerSettings(const YDictionary* dictionary, YKeychain* credentialStore)
    : credentialStore_(credentialStore)
{
    setDictionaryCopy(dictionary);
}

SSHServerSettings::~SSHServerSettings() = default;

void* SSHServerSettings::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return HVGatewaySettings::cast(name);
}

YSmartPtr<YMutableArray> SSHServerSettings::formItems(const YString*, const YObject*)
{
    return YMutableArray::array();
}

YSmartPtr<YMutableArray> SSHServerSettings::validate()
{
    return YMutableArray::array();
}

void SSHServerSettings::setOptional(YObject* value, const char* key)
{
    dictionary()->setOptionalObjectForKey(value, text(key));
}

YSmartPtr<YString> SSHServerSettings::host() const
{
    return dictionary()->stringForKey(text("ssh.tunnelHost"));
}

YSmartPtr<YString> SSHServerSettings::username() const
{
    return dictionary()->stringForKey(text("ssh.tunnelUsername"));
}

YSmartPtr<YString> SSHServerSettings::authType() const
{
    YSmartPtr<YString> type = dictionary()->stringForKey(text("ssh.tunnelAuthType"));
    return type ? type : text(kPasswordOrInteractive);
}

bool SSHServerSettings::usesPublicKey() const
{
    return authType()->compareCString(kPublicKey, kYStringEncodingUTF8) == 0;
}

int64_t SSHServerSettings::port() const
{
    YSmartPtr<YNumber> number = dictionary()->numberForKey(text("ssh.tunnelPort"));
    return number ? number->longValue() : 22;
}

YSmartPtr<YString> SSHServerSettings::password() const
{
    return dictionary()->stringForKey(text("ssh.tunnelPassword"));
}

YSmartPtr<YString> SSHServerSettings::publicKeyPassphrase() const
{
    return dictionary()->stringForKey(text("ssh.tunnelPublicKeyPassphrase"));
}

YSmartPtr<YData> SSHServerSettings::privateKeyContent() const
{
    return usesPublicKey() ? dictionary()->dataForKey(text("ssh.tunnelPrivateKeyPathContent")) : nullptr;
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
