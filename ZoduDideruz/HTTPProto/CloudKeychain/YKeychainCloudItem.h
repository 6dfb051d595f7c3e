#pragma once
// One cloud keychain item as a file of the storage: a binary property list dictionary of the
// item's known attributes, its secret encrypted under "data" with "isEncrypted" true, named by a
// new upper-case GUID and the extension "credentials". In memory an item also carries "path",
// which is never written. Only the product's own items (a "label" beginning with "Halvane") are
// mirrored, both ways.

#include "RizuDuvadudova/YArray.h"
#include "RizuDuvadudova/YData.h"
#include "RizuDuvadudova/YDictionary.h"
#include "RizuDuvadudova/YMutableDictionary.h"
#include "RizuDuvadudova/YString.h"

inline constexpr const char* kYKeychainCloudItemExtension = "credentials";
inline constexpr const char* kYKeychainCloudItemPath = "path";
inline constexpr const char* kYKeychainCloudItemIsEncrypted = "isEncrypted";

class YKeychainCloudItem {
public:
    // The known attributes ("class" only when "genericPassword", "data", "service", "server",
    // "account", "generic", "label"); every other key is logged and dropped.
    static YSmartPtr<YMutableDictionary> filteredAttributes(const YDictionary* attributes);
    // Whether the item holds an equal value for every key of the (filtered) query.
    static bool matches(const YDictionary* item, const YDictionary* query);
    // Whether the attributes belong to the product's own items.
    static bool isProductItem(const YDictionary* attributes);
    // "<GUID>.credentials", or null when no GUID can be made.
    static YSmartPtr<YString> newFileName();
    // The file bytes of an item (without "path").
    static YSmartPtr<YData> fileData(const YDictionary* item);
    // The item of a file, with "path" set, or null (logged): no dictionary, or a secret that is
    // not marked encrypted (never served or saved in the clear).
    static YSmartPtr<YMutableDictionary> itemOfFile(const YData* data, const YString* path);
};
