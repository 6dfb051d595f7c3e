/*
 * Converts keychain items between attribute dictionaries and the bytes of their storage files, and
 * decides which attributes and items take part. filteredAttributes reduces a dictionary to the
 * attributes that may be stored or searched for, and matches compares an item with such a reduced
 * query. fileData and itemOfFile are the two directions of the file format, with the path present
 * only on the in-memory side. Encryption does not happen here: itemOfFile only insists that a
 * secret is flagged as encrypted. No state is kept between calls.
 */
#include "ZoduDideruz/HTTPProto/CloudKeychain/YKeychainCloudItem.h"

#include "ZoduDideruz/Keychain/YKeychain.h"

#include "RizuDuvadudova/YArray.h"
#include "RizuDuvadudova/YGUID.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YNumber.h"
#include "RizuDuvadudova/YPropertyList.h"
#include "RizuDuvadudova/YPropertyListWriter.h"

namespace {

constexpr const char* kYKeychainCloudItemTag = "YKeychainCloud";

YSmartPtr<YString> keychainItemText(const char* utf8)
{
    return YString::stringWithUTF8String(utf8);
}

// Makes any string usable for a %s format, where a null pointer would be undefined behaviour.
const char* keychainItemUTF8(const YString* text)
{
    const char* bytes = text ? text->UTF8String() : nullptr;
    return bytes ? bytes : "(null)";
}

} // namespace

// Builds a new dictionary and leaves the input alone; null attributes give an empty one.
// "isEncrypted" and "path" are not among the known names, so both are lost here and have to be set
// again on an item that needs them.
YSmartPtr<YMutableDictionary> YKeychainCloudItem::filteredAttributes(const YDictionary* attributes)
{
    static const char* const kKnown[] = {kYKeychainData,    kYKeychainService, kYKeychainServer,
                                         kYKeychainAccount, kYKeychainGeneric, kYKeychainLabel};
    YSmartPtr<YMutableDictionary> filtered = YMutableDictionary::dictionary();
    YSmartPtr<YArray> keys = attributes ? attributes->allKeys() : nullptr;
    for (uint64_t i = 0; keys && i < keys->count(); ++i) {
        YSmartPtr<YString> key = keys->stringAtIndex(i);
        if (!key) continue;
        YSmartPtr<YObject> value = attributes->objectForKey(key);
        // The class is judged by its value, not just its name. A value that is no string casts to
        // null and is logged as "(null)", and the continue keeps a refused class from being logged
        // a second time as an unknown attribute.
        if (key->isEqualToString(keychainItemText(kYKeychainClass))) {
            YSmartPtr<YString> kind = YCast<YString>(value.get());
            if (kind && kind->isEqualToString(keychainItemText(kYKeychainClassGenericPassword)))
                filtered->setObjectForKey(value, key);
            else
                YLog(kYKeychainCloudItemTag, nullptr, kYLogLevelDebug, "Unknown class attribute value %s",
                     keychainItemUTF8(kind));
            continue;
        }
        bool known = false;
        for (const char* name : kKnown) known = known || key->isEqualToString(keychainItemText(name));
        if (known) filtered->setObjectForKey(value, key);
        else YLog(kYKeychainCloudItemTag, nullptr, kYLogLevelDebug, "Unknown attribute %s", keychainItemUTF8(key));
    }
    return filtered;
}

// The comparison runs over the query's keys only, so further attributes of the item do not matter.
// An empty or null query therefore matches every item that is not null.
bool YKeychainCloudItem::matches(const YDictionary* item, const YDictionary* query)
{
    if (!item) return false;
    YSmartPtr<YArray> keys = query ? query->allKeys() : nullptr;
    for (uint64_t i = 0; keys && i < keys->count(); ++i) {
        YSmartPtr<YObject> wanted = query->objectForKey(keys->objectAtIndex(i));
        YSmartPtr<YObject> held = item->objectForKey(keys->objectAtIndex(i));
        if (!held || !held->isEqual(wanted)) return false;
    }
    return true;
}

bool YKeychainCloudItem::isProductItem(const YDictionary* attributes)
{
    YSmartPtr<YString> label = attributes ? attributes->stringForKey(keychainItemText(kYKeychainLabel)) : nullptr;
    // The prefix is compared with regard to case, so "Halvane: office" belongs to the product and
    // "halvane: office" does not. Attributes without a label do not either.
    return label && label->hasPrefix(keychainItemText("Halvane"));
}

YSmartPtr<YString> YKeychainCloudItem::newFileName()
{
    YSmartPtr<YGUID> guid = YGUID::guid();
    YSmartPtr<YString> text = guid ? guid->string() : nullptr;
    if (!text) return nullptr;
    return YString::stringWithFormat("%s.%s", keychainItemUTF8(text->uppercaseString()), kYKeychainCloudItemExtension);
}

// Neither encrypts nor sets the flag: an item with "data" must already hold the encrypted bytes
// and a true "isEncrypted", or itemOfFile will refuse the file when it is read back.
YSmartPtr<YData> YKeychainCloudItem::fileData(const YDictionary* item)
{
    // The path is removed from a copy, since the caller goes on using its item together with the
    // path.
    YSmartPtr<YMutableDictionary> written = YMutableDictionary::dictionaryWithDictionary(item);
    written->removeObjectForKey(keychainItemText(kYKeychainCloudItemPath));
    return YPropertyListWriter::binaryDataWithObject(written);
}

YSmartPtr<YMutableDictionary> YKeychainCloudItem::itemOfFile(const YData* data, const YString* path)
{
    YSmartPtr<YObject> root = data ? YPropertyList::objectWithBinaryData(data) : nullptr;
    // A valid property list whose root is something else, such as an array, casts to null and is
    // treated like unreadable data.
    YSmartPtr<YDictionary> dictionary = YCast<YDictionary>(root.get());
    if (!dictionary) {
        YLog(kYKeychainCloudItemTag, nullptr, kYLogLevelDebug, "failed to load keychain item %s", keychainItemUTF8(path));
        return nullptr;
    }
    YSmartPtr<YNumber> encrypted = dictionary->numberForKey(keychainItemText(kYKeychainCloudItemIsEncrypted));
    // A missing flag counts the same as a false one. An item without "data" has nothing to protect
    // and is accepted whatever the flag says.
    if (dictionary->objectForKey(keychainItemText(kYKeychainData)) && !(encrypted && encrypted->boolValue())) {
        // A secret in the clear where the format promises encryption: never served or saved.
        YLog(kYKeychainCloudItemTag, nullptr, kYLogLevelDebug, "unencrypted keychain item %s skipped",
             keychainItemUTF8(path));
        return nullptr;
    }
    YSmartPtr<YMutableDictionary> item = YMutableDictionary::dictionaryWithDictionary(dictionary);
    // Set after loading, so the real location replaces any "path" entry that the file itself
    // contained.
    if (path) item->setObjectForKey(const_cast<YString*>(path), keychainItemText(kYKeychainCloudItemPath));
    return item;
}
