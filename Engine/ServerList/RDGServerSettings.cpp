#include "Engine/ServerList/RDGServerSettings.h"

#include "Engine/ServerList/RFBServerSettings.h"
#include "RizuDuvadudova/YDictionary.h"
#include "RizuDuvadudova/YGUID.h"
#include "RizuDuvadudova/YLocalizedString.h"
#include "RizuDuvadudova/YMutableArray.h"
#include "RizuDuvadudova/YNumber.h"
#include "RizuDuvadudova/YResult.h"
#include "RizuDuvadudova/YStringShortcuts.h"
#include "ZoduDideruz/Digest/YSHA.h"
#include "ZoduDideruz/Keychain/YKeychain.h"

const YClassName RDGServerSettings::kClassName = "RDGServerSettings";

namespace {

bool rdgServerSettingsIsEmpty(const YString* value)
{
    return !value || value->length() == 0;
}

} // namespace

RDGServerSettings::RDGServerSettings(YKeychain* credentialStore) : HVGatewaySettings(credentialStore)
{
    YSmartPtr<YGUID> guid = YGUID::guid();
    dictionary()->setOptionalObjectForKey(guid ? guid->string() : nullptr, YStr("rdpTsg.UID"));
    dictionary()->setObjectForKey(YNumber::numberTrue(), YStr("rdp.tsgUseSameCredentials"));
    dictionary()->setObjectForKey(YNumber::numberTrue(), YStr("rdp.tsgBypassLocal"));
}

RDGServerSettings::RDGServerSettings(const YDictionary* dictionary, YKeychain* credentialStore)
    : HVGatewaySettings(credentialStore)
{
    setDictionaryCopy(dictionary);
    loadCredentials();
}

RDGServerSettings::~RDGServerSettings() = default;

void* RDGServerSettings::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return HVGatewaySettings::cast(name);
}

YSmartPtr<YObject> RDGServerSettings::copy() const
{
    YSmartPtr<RDGServerSettings> copy = YMake<RDGServerSettings>(dictionary(), credentialStore());
    // What this entry holds wins over the stored item, so an unsaved edit survives the copy.
    copy->dictionary()->addEntriesFromDictionary(dictionary());
    return copy;
}

bool RDGServerSettings::useSameCredentials() const
{
    return dictionary()->boolForKey(YStr("rdp.tsgUseSameCredentials"));
}

// Form and checks

YSmartPtr<YMutableArray> RDGServerSettings::formItems(const YString*, const YObject*)
{
    YSmartPtr<YMutableArray> list = YMutableArray::array();
    addSectionHeader(list, YLocalizedString("RD Gateway", "RD Gateway section"), 0, nullptr, nullptr);
    addString(list, YStr("rdp.tsgHost"), nullptr, YLocalizedString("address", "address prompt"), false,
              false);
    addInt(list, YStr("rdp.tsgPort"), nullptr, YStr("promptTSGPort"), false);
    addBool(list, YStr("rdp.tsgUseSameCredentials"), nullptr, false);
    if (!useSameCredentials()) {
        addString(list, YStr("rdp.tsgUsername"), nullptr, YLocalizedString("username", "username prompt"),
                  true, false);
        addPassword(list, YStr("rdp.tsgPassword"), nullptr, YLocalizedString("password", "password prompt"),
                    false);
        addString(list, YStr("rdp.tsgDomain"), nullptr,
                  YLocalizedString("optional", "optional domain prompt"), false, false);
    }
    addBool(list, YStr("rdp.tsgBypassLocal"), nullptr, false);
    return list;
}

YSmartPtr<YMutableArray> RDGServerSettings::validate()
{
    YSmartPtr<YMutableArray> errors = YMutableArray::array();
    if (rdgServerSettingsIsEmpty(dictionary()->stringForKey(YStr("rdp.tsgHost"))))
        addValidateError(errors, this, YStr("rdp.tsgHost"), YStr("errorRDPTSGHost"));
    YSmartPtr<YNumber> port = dictionary()->numberForKey(YStr("rdp.tsgPort"));
    if (port && (port->longValue() < 1 || port->longValue() > 65535))
        addValidateError(errors, this, YStr("rdp.tsgPort"), YStr("errorRDPTSGPort"));
    return errors;
}

// Storage and identity

YSmartPtr<YDictionary> RDGServerSettings::storedDictionary() const
{
    YSmartPtr<YMutableDictionary> stored = YMutableDictionary::dictionary();
    for (const char* key : {"rdpTsg.UID", "rdp.tsgHost", "rdp.tsgPort", "rdp.tsgDomain", "rdp.tsgBypassLocal",
                            "rdp.tsgUseSameCredentials"})
        stored->setOptionalObjectForKey(dictionary()->objectForKey(YStr(key)), YStr(key));
    return stored;
}

YSmartPtr<YString> RDGServerSettings::uid() const
{
    return dictionary()->stringForKey(YStr("rdpTsg.UID"));
}

void RDGServerSettings::setUID(const YString* uid)
{
    dictionary()->setOptionalObjectForKey(const_cast<YString*>(uid), YStr("rdpTsg.UID"));
}

YSmartPtr<YString> RDGServerSettings::contentUID() const
{
    YSmartPtr<YSHA> digest = YSHA::sha256();
    digestText(digest, "rdp.tsgHost");
    digestPort(digest, "rdp.tsgPort");
    digestText(digest, "rdp.tsgUsername");
    digestText(digest, "rdp.tsgDomain");
    digestFlag(digest, "rdp.tsgBypassLocal");
    digestFlag(digest, "rdp.tsgUseSameCredentials");
    return uidOfDigest(digest);
}

YSmartPtr<YString> RDGServerSettings::title() const
{
    YSmartPtr<YString> user = dictionary()->stringForKey(YStr("rdp.tsgUsername"));
    return titleOf(rdgServerSettingsIsEmpty(user) ? nullptr : user.get(), dictionary()->stringForKey(YStr("rdp.tsgHost")),
                   dictionary()->numberForKey(YStr("rdp.tsgPort")));
}

const char* RDGServerSettings::keychainLabelPrefix() const
{
    return "Halvane RD Gateway: ";
}

// Keychain

void RDGServerSettings::loadCredentials()
{
    if (useSameCredentials()) return;
    YSmartPtr<YString> account;
    YSmartPtr<YData> secret;
    if (!readItem(&account, &secret)) return;
    if (account) dictionary()->setObjectForKey(account, YStr("rdp.tsgUsername"));
    if (YSmartPtr<YString> password = YString::stringWithData(secret, kYStringEncodingUTF8))
        dictionary()->setObjectForKey(password, YStr("rdp.tsgPassword"));
}

void RDGServerSettings::saveCredentials()
{
    if (useSameCredentials()) return;
    YSmartPtr<YString> password = dictionary()->stringForKey(YStr("rdp.tsgPassword"));
    writeItem(dictionary()->stringForKey(YStr("rdp.tsgUsername")),
              password ? password->dataUsingEncoding(kYStringEncodingUTF8) : nullptr);
}

// Inline gateway keys of an RDP entry

YSmartPtr<RDGServerSettings> RDGServerSettings::gatewayFromInlineKeys(const RFBServerSettings* entry)
{
    if (!entry || !entry->boolForKey(YStr("rdp.tsgEnabled"))) return nullptr;
    YSmartPtr<YKeychain> store = entry->credentialStore();
    if (!store) store = YKeychain::sharedKeychain();
    YSmartPtr<RDGServerSettings> gateway = YMake<RDGServerSettings>(store.get());
    auto take = [&](const char* key) { gateway->setValueForKey(entry->valueForKey(YStr(key)), YStr(key)); };
    for (const char* key : {"rdp.tsgHost", "rdp.tsgPort", "rdp.tsgBypassLocal", "rdp.tsgUseSameCredentials"})
        take(key);
    if (!entry->boolForKey(YStr("rdp.tsgUseSameCredentials")))
        for (const char* key : {"rdp.tsgUsername", "rdp.tsgPassword", "rdp.tsgDomain"})
            take(key);
    return gateway;
}
