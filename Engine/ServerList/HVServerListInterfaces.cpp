// The network interfaces the server list's scanners may scan: the active ones (an active link
// and an IPv4 address), asked afresh each time.

#include "Engine/ServerList/HVServerList.h"

#include "RizuDuvadudova/YDictionary.h"
#include "ZoduDideruz/NetScanner/YNetIfaceList.h"

YSmartPtr<YMutableArray> HVServerList::networkInterfaces() const
{
    YSmartPtr<YNetIfaceList> list = YNetIfaceList::create();
    return list ? list->interfaces(false) : YMutableArray::array();
}

YSmartPtr<YDictionary> HVServerList::networkInterfaceWithName(const YString* name) const
{
    if (!name) return nullptr;
    YSmartPtr<YMutableArray> interfaces = networkInterfaces();
    YSmartPtr<YString> nameKey = YNetIfaceList::key(YNetIfaceList::kName);
    for (uint64_t i = 0; i < interfaces->count(); ++i) {
        YSmartPtr<YDictionary> description = interfaces->objectAtIndexAs<YDictionary>(i);
        if (description && YEqualObjects(description->stringForKey(nameKey), name)) return description;
    }
    return nullptr;
}
