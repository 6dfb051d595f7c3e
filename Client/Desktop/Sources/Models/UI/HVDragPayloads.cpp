/*
 * Packs the dictionaries of the two in-application drags into binary property lists and checks
 * them on the way back. Both readers go through one helper that parses the bytes and insists on a
 * dictionary at the root. The server reader then checks the nested types and builds a fresh
 * dictionary, while the scanner reader returns the root as parsed. The validity test runs these
 * same readers, so its verdict matches what a drop will get.
 */
#include "Client/Desktop/Sources/Models/UI/HVDragPayloads.h"

#include "RizuDuvadudova/YMutableArray.h"
#include "RizuDuvadudova/YMutableDictionary.h"
#include "RizuDuvadudova/YPropertyList.h"
#include "RizuDuvadudova/YPropertyListWriter.h"
#include "RizuDuvadudova/YStringShortcuts.h"

namespace {

YSmartPtr<YDictionary> dictionaryIn(const YData* data)
{
    if (!data) return nullptr;
    YSmartPtr<YObject> root = YPropertyList::objectWithBinaryData(data);
    return root ? YCast<YDictionary>(root.get()) : nullptr;
}

} // namespace

YSmartPtr<YData> HVDragPayloads::archiveServers(const YString* categoryUID, const YArray* servers)
{
    YSmartPtr<YMutableDictionary> payload = YMutableDictionary::dictionary();
    // A null group leaves the key out, which the reader accepts as a payload without a category.
    if (categoryUID) payload->setObjectForKey(const_cast<YString*>(categoryUID), YStr(kCategoryUIDKey).get());
    YSmartPtr<YArray> records = servers ? YArray::arrayWithArray(servers) : YArray::array();
    payload->setObjectForKey(records.get(), YStr(kServersKey).get());
    return YPropertyListWriter::binaryDataWithObject(payload.get());
}

YSmartPtr<YDictionary> HVDragPayloads::unarchiveServers(const YData* data)
{
    YSmartPtr<YDictionary> payload = dictionaryIn(data);
    if (!payload) return nullptr;
    YSmartPtr<YString> categoryKey = YStr(kCategoryUIDKey);
    YSmartPtr<YString> serversKey = YStr(kServersKey);
    YSmartPtr<YObject> category = payload->objectForKey(categoryKey.get());
    // An absent category passes, but one of another type, such as the number 3, refuses the whole
    // payload.
    if (category && !YCast<YString>(category.get())) return nullptr;
    YSmartPtr<YObject> listed = payload->objectForKey(serversKey.get());
    // An absent list becomes an empty array here, so a null afterwards can only mean a value that
    // is no array.
    YSmartPtr<YArray> servers = listed ? YCast<YArray>(listed.get()) : YArray::array();
    if (!servers) return nullptr;
    for (uint64_t i = 0; i < servers->count(); ++i)
        if (!YCast<YDictionary>(servers->objectAtIndex(i))) return nullptr;
    // Only the two checked entries are copied, so other keys in the bytes never reach the caller.
    YSmartPtr<YMutableDictionary> result = YMutableDictionary::dictionary();
    if (category) result->setObjectForKey(category.get(), categoryKey.get());
    result->setObjectForKey(servers.get(), serversKey.get());
    return result;
}

YSmartPtr<YData> HVDragPayloads::archiveScanner(const YDictionary* row)
{
    return row ? YPropertyListWriter::binaryDataWithObject(row) : nullptr;
}

YSmartPtr<YDictionary> HVDragPayloads::unarchiveScanner(const YData* data) { return dictionaryIn(data); }

bool HVDragPayloads::isInvalidPayload(const YString* type, const YData* data)
{
    if (!type) return false;
    if (type->isEqual(YStr(kServersType).get())) return !unarchiveServers(data);
    if (type->isEqual(YStr(kScannersType).get())) return !unarchiveScanner(data);
    return false;
}
