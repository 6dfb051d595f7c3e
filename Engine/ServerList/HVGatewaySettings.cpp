#include "Engine/ServerList/HVGatewaySettings.h"

#include "RizuDuvadudova/YData.h"
#include "RizuDuvadudova/YDictionary.h"
#include "RizuDuvadudova/YGUID.h"
#include "RizuDuvadudova/YMutableData.h"
#include "RizuDuvadudova/YNumber.h"
#include "RizuDuvadudova/YResult.h"
#include "RizuDuvadudova/YStringShortcuts.h"
#include "ZoduDideruz/Digest/YSHA.h"
#include "ZoduDideruz/Keychain/YKeychain.h"

const YClassName HVGatewaySettings::kClassName = "HVGatewaySettings";

HVGatewaySettings::HVGatewaySettings(YKeychain* credentialStore)
    : dictionary_(YMutableDictionary::dictionary()), credentialStore_(credentialStore)
{
}

HVGatewaySettings::~HVGatewaySettings() = default;

void* HVGatewaySettings::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return HVSettingsModel::cast(name);
}

bool HVGatewaySettings::isEqual(const YObject* other) const
{
    if (!other) return false;
    if (other == this) return true;
    if (!other->cast(className())) return false;
    const HVGatewaySettings* that = YCastPtr<HVGatewaySettings>(other);
    return that && dictionary_->isEqual(that->dictionary_);
}

YSmartPtr<YObject> HVGatewaySettings::valueForKey(const YString* key) const
{
    return key ? dictionary_->objectForKey(key) : nullptr;
}

YResult HVGatewaySettings::setValueForKey(YObject* value, const YString* key)
{
    if (!key) return kYResultInvalidArguments;
    dictionary_->setOptionalObjectForKey(value, const_cast<YString*>(key));
    return kYResultOK;
}

YSmartPtr<YDictionary> HVGatewaySettings::formItemForKey(const YString*) const
{
    return nullptr;
}

void HVGatewaySettings::setDictionaryCopy(const YDictionary* dictionary)
{
    dictionary_ = dictionary ? YMutableDictionary::dictionaryWithDictionary(dictionary)
                             : YMutableDictionary::dictionary();
}

YSmartPtr<YString> HVGatewaySettings::keychainLabel() const
{
    YSmartPtr<YString> id = uid();
    return isUsableUID(id) ? YStr(keychainLabelPrefix())->stringByAppendingString(id) : nullptr;
}

bool HVGatewaySettings::isUsableUID(const YString* uid)
{
    if (!uid || uid->length() == 0) return false;
    bool onlyDots = true;
    for (uint64_t i = 0; i < uid->length(); ++i) {
        YUniChar unit = uid->characterAtIndex(i);
        if (unit == '/') return false;
        if (unit != '.') onlyDots = false;
    }
    return !onlyDots;
}

void HVGatewaySettings::removeCredentials()
{
    YSmartPtr<YString> label = keychainLabel();
    if (credentialStore_ && label) credentialStore_->removePasswordForService(label);
}

YResult HVGatewaySettings::writeItem(const YString* account, const YData* secret)
{
    YSmartPtr<YString> label = keychainLabel();
    if (!credentialStore_ || !label) return kYResultInvalidArguments;
    if (!account && !secret) return credentialStore_->removePasswordForService(label);
    YSmartPtr<YMutableDictionary> attributes = YMutableDictionary::dictionary();
    if (account)
        attributes->setObjectForKey(const_cast<YString*>(account), YStr(kYKeychainAccount));
    else if (YResult removed = credentialStore_->removePasswordForService(label); removed != kYResultOK)
        return removed;
    YSmartPtr<YData> data =
        secret ? YSmartPtr<YData>(const_cast<YData*>(secret)) : YData::dataWithBytes("", 0);
    return credentialStore_->setPasswordForService(label, attributes, data);
}

bool HVGatewaySettings::readItem(YSmartPtr<YString>* account, YSmartPtr<YData>* secret) const
{
    YSmartPtr<YString> label = keychainLabel();
    if (!credentialStore_ || !label) return false;
    YSmartPtr<YDictionary> attributes = credentialStore_->attributesForService(label);
    if (!attributes) return false;
    *account = attributes->stringForKey(YStr(kYKeychainAccount));
    YSmartPtr<YData> data = credentialStore_->passwordForService(label);
    // An empty secret is how an item without one is kept.
    *secret = data && data->length() > 0 ? data : nullptr;
    return true;
}

void HVGatewaySettings::digestText(YSHA* digest, const char* key) const
{
    YSmartPtr<YString> value = dictionary_->stringForKey(YStr(key));
    YSmartPtr<YData> bytes = value ? value->dataUsingEncoding(kYStringEncodingUTF8) : nullptr;
    if (bytes) digest->updateWithData(bytes);
}

void HVGatewaySettings::digestPort(YSHA* digest, const char* key) const
{
    YSmartPtr<YNumber> port = dictionary_->numberForKey(YStr(key));
    if (!port) return;
    uint64_t value = port->unsignedLongLongValue();
    uint8_t bytes[8];
    for (int i = 0; i < 8; ++i)
        bytes[i] = static_cast<uint8_t>(value >> (8 * i));
    digest->update(bytes, sizeof bytes);
}

void HVGatewaySettings::digestFlag(YSHA* digest, const char* key) const
{
    uint8_t flag = dictionary_->boolForKey(YStr(key)) ? 1 : 0;
    digest->update(&flag, 1);
}

YSmartPtr<YString> HVGatewaySettings::uidOfDigest(YSHA* digest)
{
    YSmartPtr<YMutableData> sum = digest ? digest->finish() : nullptr;
    if (!sum || sum->length() < 16) return nullptr;
    const uint8_t* bytes = static_cast<const uint8_t*>(sum->bytes());
    YSmartPtr<YGUID> guid = YGUID::guidWithBytes(bytes, bytes + 8);
    return guid ? guid->string() : nullptr;
}

YSmartPtr<YString> HVGatewaySettings::titleOf(const YString* user, const YString* host, const YNumber* port)
{
    YSmartPtr<YString> title = YString::string();
    if (user) title = title->stringByAppendingString(user)->stringByAppendingString(YStr("@"));
    if (host) title = title->stringByAppendingString(host);
    if (port)
        title = title->stringByAppendingString(
            YString::stringWithFormat(":%lld", static_cast<long long>(port->longValue())));
    return title;
}
