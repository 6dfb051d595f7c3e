/*
 * Turns calls that name an account or a service into class-plus-attribute queries and hands them
 * to the keychain's own primitives: copyData, copyAttributes, addOrUpdate and deleteItems. The
 * wrappers keep no state and refuse null arguments before a primitive is reached. Setters and
 * removers pass the primitive's result on, while getters turn a failure into null. checkAttributes
 * is the shared gate with which an implementation can vet a dictionary before using it.
 */
#include "ZoduDideruz/Keychain/YKeychain.h"

#include "RizuDuvadudova/YArray.h"
#include "RizuDuvadudova/YClassFactory.h"
#include "RizuDuvadudova/YData.h"
#include "RizuDuvadudova/YDate.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YMutableArray.h"
#include "RizuDuvadudova/YMutableDictionary.h"
#include "RizuDuvadudova/YResult.h"
#include "RizuDuvadudova/YString.h"
#include "RizuDuvadudova/YStringShortcuts.h"
#include "ZoduDideruz/Keychain/MKeychainVNCStuff.h"

#include <cstring>

// cast compares names with ==, so callers must pass this constant: another literal with the same
// letters need not match.
const YClassName YKeychain::kClassName = "YKeychain";
const YClassName MKeychainVNCStuff::kClassName = "MKeychainVNCStuff";

YKeychain::YKeychain() = default;
YKeychain::~YKeychain() = default;

// Tries its own name, then climbs to the base class; a subclass tests its own name first and falls
// back to this.
void* YKeychain::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

YSmartPtr<YKeychain> YKeychain::sharedKeychain()
{
    return YCast<YKeychain>(YClassFactory::sharedFactory()->sharedInstance(true, kClassName).get());
}

namespace {

bool isString(const YObject* value)
{
    return YCastPtr<YString>(value) != nullptr;
}

// Whether the value has the type its key takes; false for a key that is none of the item keys.
bool valueFitsKey(const char* key, const YObject* value)
{
    // The class key is checked by content as well as type: a string naming a class other than
    // generic password is refused.
    if (std::strcmp(key, kYKeychainClass) == 0) {
        const YString* text = YCastPtr<YString>(value);
        // A null UTF8String becomes "", as strcmp must not be given null.
        return text &&
               std::strcmp(text->UTF8String() ? text->UTF8String() : "", kYKeychainClassGenericPassword) == 0;
    }
    for (const char* textKey :
         {kYKeychainAccount, kYKeychainService, kYKeychainServer, kYKeychainLabel, kYKeychainDescription})
        if (std::strcmp(key, textKey) == 0) return isString(value);
    // The one key that takes either of two types, text or raw data.
    if (std::strcmp(key, kYKeychainGeneric) == 0) return isString(value) || YCastPtr<YData>(value);
    if (std::strcmp(key, kYKeychainCreationDate) == 0 || std::strcmp(key, kYKeychainModificationDate) == 0)
        return YCastPtr<YDate>(value) != nullptr;
    if (std::strcmp(key, kYKeychainData) == 0) return YCastPtr<YData>(value) != nullptr;
    return false;
}

// A generic-password query with one more text attribute.
YSmartPtr<YMutableDictionary> genericQuery(const char* key, const YString* value)
{
    auto query = YMutableDictionary::dictionary();
    query->setObjectForKey(YStr(kYKeychainClassGenericPassword).get(), YStr(kYKeychainClass).get());
    query->setObjectForKey(const_cast<YString*>(value), YStr(key).get());
    return query;
}

} // namespace

// Stops at the first bad entry. An empty dictionary passes, since there is nothing to refuse, but
// a null one does not.
YResult YKeychain::checkAttributes(const YDictionary* attributes)
{
    if (!attributes) return kYResultInvalidArguments;
    YSmartPtr<YMutableArray> keys = attributes->allKeys();
    for (uint64_t i = 0; i < keys->count(); ++i) {
        const YString* key = YCastPtr<YString>(keys->objectAtIndex(i));
        const char* text = key ? key->UTF8String() : nullptr;
        if (!text) {
            YLog("YKeychain", nullptr, kYLogLevelDebug, "Unknown attribute that is no text");
            return kYResultInvalidArguments;
        }
        // Only the key is logged: a value may be a secret.
        if (!valueFitsKey(text, attributes->objectForKey(key).get())) {
            YLog("YKeychain", nullptr, kYLogLevelDebug, "Unknown attribute or value type %s", text);
            return kYResultInvalidArguments;
        }
    }
    return kYResultOK;
}

YResult YKeychain::removePasswordForAccount(const YString* account)
{
    if (!account) return kYResultInvalidArguments;
    return deleteItems(genericQuery(kYKeychainAccount, account).get());
}

// The name is stored as both account and service: after setPassword(data, "mail"), the item
// carries "mail" under each, so it fits the query of passwordForAccount and that of
// passwordForService.
YResult YKeychain::setPassword(const YData* data, const YString* name)
{
    if (!data || !name) return kYResultInvalidArguments;
    auto query = genericQuery(kYKeychainAccount, name);
    query->setObjectForKey(const_cast<YString*>(name), YStr(kYKeychainService).get());
    // The secret goes into a copy, so the query that picks the item never holds it.
    auto attributes = YMutableDictionary::dictionaryWithDictionary(query.get());
    attributes->setObjectForKey(const_cast<YData*>(data), YStr(kYKeychainData).get());
    return addOrUpdate(query.get(), attributes.get());
}

YSmartPtr<YData> YKeychain::passwordForAccount(const YString* account)
{
    if (!account) return nullptr;
    YSmartPtr<YData> data;
    // Null does not tell the caller why: a missing item and a keychain that could not answer look
    // the same.
    if (copyData(genericQuery(kYKeychainAccount, account).get(), &data) != kYResultOK) return nullptr;
    return data;
}

YSmartPtr<YDictionary> YKeychain::attributesForService(const YString* service)
{
    if (!service) return nullptr;
    YSmartPtr<YDictionary> attributes;
    if (copyAttributes(genericQuery(kYKeychainService, service).get(), &attributes) != kYResultOK)
        return nullptr;
    return attributes;
}

YSmartPtr<YData> YKeychain::passwordForService(const YString* service)
{
    if (!service) return nullptr;
    YSmartPtr<YData> data;
    if (copyData(genericQuery(kYKeychainService, service).get(), &data) != kYResultOK) return nullptr;
    return data;
}

YResult YKeychain::setPasswordForService(const YString* service, const YDictionary* attributes,
                                         const YData* data)
{
    if (!service || !data) return kYResultInvalidArguments;
    // Only class and service choose the item; an account among the attributes is stored but plays
    // no part in the query.
    auto query = genericQuery(kYKeychainService, service);
    // A copy: the secret must not be left behind in the caller's dictionary.
    auto all = attributes ? YMutableDictionary::dictionaryWithDictionary(attributes)
                          : YMutableDictionary::dictionary();
    // Set after the caller's entries so that these three win: attributes with service "a" passed
    // for service "b" are stored under "b", in line with the query.
    all->setObjectForKey(YStr(kYKeychainClassGenericPassword).get(), YStr(kYKeychainClass).get());
    all->setObjectForKey(const_cast<YData*>(data), YStr(kYKeychainData).get());
    all->setObjectForKey(const_cast<YString*>(service), YStr(kYKeychainService).get());
    return addOrUpdate(query.get(), all.get());
}

YResult YKeychain::removePasswordForService(const YString* service)
{
    if (!service) return kYResultInvalidArguments;
    return deleteItems(genericQuery(kYKeychainService, service).get());
}
