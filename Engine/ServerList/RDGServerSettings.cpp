#include "Engine/ServerList/RDGServerSettings.h"

#include "Engine/ServerList/RFBServerSettings.h"
#include "RizuDuvadudova/YDictionary.h"
#include "RizuDuvadudova/YGUID.h"
#include "RizuDuvadudova/YLocalizedString.h"
#include "RizuDuvadudova/YMutableArray.h"
#include "RizuDuvadudova/YNumber.h"
#include "RizuDuvadudova/YResult.h"
#include "ZoduDideruz/Digest/YSHA.h"
#include "ZoduDideruz/Keychain/YKeychain.h"

const YClassName RDGServerSettings::kClassName = "RDGServerSettings";

namespace {

YSmartPtr<YString> text(const char* utf8)
{
    return YString::stringWithUTF8String(utf8);
}

bool isEmpty(const YString* value)
{
    return !value || value->length() == 0;
}

} // namespace

RDGServerSettings::RDGServerSettings(YKeychain* credentialStore) : HVGatewaySettings(credentialStore)
{
    YSmartPtr<YGUID> guid = YGUID::guid();
    dictionary()->setOptionalObjectForKey(guid ? guid->string() : nullptr, text("rdpTsg.UID"));
    dictionary()->setObjectForKey(YNumber::numberTrue(), text("rdp.tsgUseSameCredentials"));
    dictionary()->setObjectForKey(YNumber::numberTrue(), text("rdp.tsgBypassLocal"));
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
    return dictionary()->boolForKey(text("rdp.tsgUseSameCredentials"));
}

// Form and checks

YSmartPtr<YMutableArray> RDGServerSettings::formItems(const YString*, const YObject*)
{
    YSmartPtr<YMutableArray> list = YMutableArray::array();
    addSectionHeader(list, YLocalizedString("RD Gateway", "RD Gateway section"), 0, nullptr, nullptr);
    addString(list, text("rdp.tsgHost"), nullptr, YLocalizedString("address", "address prompt"), false,
              false);
    addInt(list, text("rdp.tsgPort"), nullptr, text("promptTSGPort"), false);
    addBool(list, text("rdp.tsgUseSameCredentials"), nullptr, false);
    if (!useSameCredentials()) {
        addString(list, text("rdp.tsgUsername"), nullptr, YLocalizedString("username", "username prompt"),
                  true, false);
        addPassword(list, text("rdp.tsgPassword"), nullptr, YLocalizedString("password", "password prompt"),
                    false);
        addString(list, text("rdp.tsgDomain"), nullptr,
                  YLocalizedString("optional", "optional domain prompt"), false, false);
    }
    addBool(list, text("rdp.tsgBypassLocal"), nullptr, false);
    return list;
}

YSmartPtr<YMutableArray> RDGServerSettings::validate()
{
    YSmartPtr<YMutableArray> errors = YMutableArray::array();
    if (isEmpty(dictionary()->stringForKey(text("rdp.tsgHost"))))
        addValidateError(errors, this, text("rdp.tsgHost"), text("errorRDPTSGHost"));
    YSmartPtr<YNumber> port = dictionary()->numberForKey(text("rdp.tsgPort"));
    if (port && (port->longValue() < 1 || port->longValue() > 65535))
        addValidateError(errors, this, text("rdp.tsgPort"), text("errorRDPTSGPort"));
    return errors;
}

// Storage and identity

YSmartPtr<YDictionary> RDGServerSettings::storedDictionary() const
{
    YSmartPtr<YMutableDictionary> stored = YMutableDictionary::dictionary();
    for (const char* key : {"rdpTsg.UID", "rdp.tsgHost", "rdp.tsgPort", "rdp.tsgDomain", "rdp.tsgBypassLocal",
                            "rdp.tsgUseSameCredentials"})
        stored->setOptionalObjectForKey(dictionary()->objectForKey(text(key)), text(key));
    return stored;
}

YSmartPtr<YString> RDGServerSettings::uid() const
{
    return dictionary()->stringForKey(text("rdpTsg.UID"));
}

void RDGServerSettings::setUID(const YString* uid)
{
    dictionary()->setOptionalObjectForKey(const_cast<YString*>(uid), text("rdpTsg.UID"));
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
    YSmartPtr<YString> user = dictionary()->stringForKey(text("rdp.tsgUsername"));
    return titleOf(isEmpty(user) ? nullptr : user.get(), dictionary()->stringForKey(text("rdp.tsgHost")),
                   dictionary()->numberForKey(text("rdp.tsgPort")));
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
    if (account) dictionary()->setObjectForKey(account, text("rdp.tsgUsername"));
    if (YSmartPtr<YString> password = YString::stringWithData(secret, kYStringEncodingUTF8))
        dictionary()->setObjectForKey(password, text("rdp.tsgPassword"));
}

void RDGServerSettings::saveCredentials()
{
    if (useSameCredentials()) return;
    YSmartPtr<YString> password = dictionary()->stringForKey(text("rdp.tsgPassword"));
    writeItem(dictionary()->stringForKey(text("rdp.tsgUsername")),
              password ? password->dataUsingEncoding(kYStringEncodingUTF8) : nullptr);
}

// Inline gateway keys of an RDP entry

YSmartPtr<RDGServerSettings> RDGServerSettings::gatewayFromInlineKeys(const RFBServerSettings* entry)
{
    if (!entry || !entry->boolForKey(text("rdp.tsgEnabled"))) return nullptr;
    YSmartPtr<YKeychain> store = entry->credentialStore();
    if (!store) store = YKeychain::sharedKeychain();
    YSmartPtr<RDGServerSettings> gateway = YMake<RDGServerSettings>(store.get());
    auto take = [&](const char* key) { gateway->setValueForKey(entry->valueForKey(text(key)), text(key)); };
    for (const char* key : {"rdp.tsgHost", "rdp.tsgPort", "rdp.tsgBypassLocal", "rdp.tsgUseSameCredentials"})
        take(key);
    if (!entry->boolForKey(text("rdp.tsgUseSameCredentials")))
        for (const char* key : {"rdp.tsgUsername", "rdp.tsgPassword", "rdp.tsgDomain"})
            take(key);
    return gateway;
}
