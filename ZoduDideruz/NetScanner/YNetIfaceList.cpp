/*
 * Answers questions about the network interfaces on top of one operation, enumerate(), which the
 * platform back end supplies. The lists by name, the primary interface and the address list all go
 * through interfaces(), which calls enumerate() and drops inactive descriptions unless asked to
 * keep them. Two calls can therefore see different interfaces, and code that needs a consistent
 * picture should work from a single result.
 */
#include "ZoduDideruz/NetScanner/YNetIfaceList.h"

#include "RizuDuvadudova/YClassFactory.h"
#include "RizuDuvadudova/YNumber.h"

const YClassName YNetIfaceList::kClassName = "YNetIfaceList";

namespace {

// Above every real position; an interface without one never counts as primary.
constexpr int32_t kNoOrder = 9999;

} // namespace


YSmartPtr<YNetIfaceList> YNetIfaceList::create()
{
    return YCast<YNetIfaceList>(YClassFactory::sharedFactory()->createInstance(true, kClassName).get());
}

void* YNetIfaceList::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

// "address" holds IPv4 only, so an interface with nothing but IPv6 addresses counts as inactive
// even when its link is up.
bool YNetIfaceList::isActive(const YDictionary* description)
{
    return description->boolForKey(key(kIsLinkActive)) && description->objectForKey(key(kAddress));
}

YSmartPtr<YMutableArray> YNetIfaceList::interfaces(bool includeInactive)
{
    YSmartPtr<YMutableArray> all = enumerate();
    if (includeInactive) return all;
    YSmartPtr<YMutableArray> active = YMutableArray::array();
    for (uint64_t i = 0; i < all->count(); ++i)
        if (isActive(all->objectAtIndexAs<YDictionary>(i))) active->addObject(all->objectAtIndex(i));
    return active;
}

// Each description must carry "name". If two carry the same one, the later replaces the earlier.
YSmartPtr<YMutableDictionary> YNetIfaceList::byName(const YArray* descriptions)
{
    YSmartPtr<YMutableDictionary> byName = YMutableDictionary::dictionary();
    for (uint64_t i = 0; i < descriptions->count(); ++i)
        byName->setObjectForKey(descriptions->objectAtIndex(i),
                                descriptions->objectAtIndexAs<YDictionary>(i)->objectForKey(key(kName)));
    return byName;
}

YSmartPtr<YMutableDictionary> YNetIfaceList::allInterfacesByName() { return byName(interfaces(true)); }

YSmartPtr<YMutableDictionary> YNetIfaceList::activeInterfacesByName() { return byName(interfaces(false)); }

YSmartPtr<YMutableDictionary> YNetIfaceList::primaryInterface()
{
    YSmartPtr<YMutableArray> descriptions = activeInterfacesByName()->allValues();
    YSmartPtr<YMutableDictionary> primary;
    // The descriptions come out of a dictionary, so their order is not relied on and the smallest
    // index is searched for. With 4, 2 and 7, lowest goes from 9999 to 4 to 2 and stays there.
    int32_t lowest = kNoOrder;
    for (uint64_t i = 0; i < descriptions->count(); ++i) {
        YSmartPtr<YMutableDictionary> description = descriptions->objectAtIndexAs<YMutableDictionary>(i);
        YSmartPtr<YNumber> order = description->numberForKey(key(kOrderIndex));
        if (order && order->intValue() < lowest) {
            lowest = order->intValue();
            primary = description;
        }
    }
    return primary;
}

YSmartPtr<YMutableArray> YNetIfaceList::allAddresses()
{
    YSmartPtr<YMutableArray> addresses = YMutableArray::array();
    YSmartPtr<YMutableArray> active = interfaces(false);
    for (uint64_t i = 0; i < active->count(); ++i) {
        YSmartPtr<YDictionary> description = active->objectAtIndexAs<YDictionary>(i);
        // The full list includes the IPv4 address, so "address" serves only when the list is
        // absent; it exists then, because isActive required it.
        if (YSmartPtr<YArray> list = description->arrayForKey(key(kAddresses)))
            addresses->addObjectsFromArray(list);
        else
            addresses->addObject(description->objectForKey(key(kAddress)).get());
    }
    return addresses;
}
