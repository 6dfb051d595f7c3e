// Reads arbitrary bytes as a cloud keychain item file: an item comes back only as a dictionary
// whose secret, if any, is marked encrypted, and filtering it keeps only known keys.
#include "ZoduDideruz/HTTPProto/CloudKeychain/YKeychainCloudItem.h"

#include "RizuDuvadudova/YArray.h"
#include "RizuDuvadudova/YNumber.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    YSmartPtr<YMutableDictionary> item =
        YKeychainCloudItem::itemOfFile(YData::dataWithBytes(data, size), YString::stringWithUTF8String("F.credentials"));
    if (!item) return 0;
    YSmartPtr<YString> dataKey = YString::stringWithUTF8String("data");
    YSmartPtr<YNumber> encrypted = item->numberForKey(YString::stringWithUTF8String("isEncrypted"));
    if (item->objectForKey(dataKey) && !(encrypted && encrypted->boolValue())) __builtin_trap();
    YSmartPtr<YMutableDictionary> filtered = YKeychainCloudItem::filteredAttributes(item);
    if (filtered->objectForKey(YString::stringWithUTF8String("path"))) __builtin_trap();
    YKeychainCloudItem::fileData(item);
    return 0;
}
