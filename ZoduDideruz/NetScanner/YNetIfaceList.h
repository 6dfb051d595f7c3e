#pragma once
// The computer's network interfaces, asked afresh on every call: no cache, no change
// notification. Each interface is one dictionary with string keys:
//
//   "name"          YString    the interface's name, always
//   "friendlyName"  YString    the display name the system gives it; absent without one
//   "orderIndex"    YNumber    where the address enumeration first met it, from 0
//   "isLinkActive"  YNumber    the link state (false when the system reports none)
//   "address"       YSocketAddress  IPv4, the last enumerated; "netmask" beside it
//   "bcast"         YSocketAddress  only on interfaces with the broadcast flag
//   "address_v6"    YSocketAddress  IPv6, the last enumerated (no scope)
//   "ether"         YData      six bytes of link-layer address
//   "up", "loopback"  YNumber  true, present only when the flag is set
//   "addresses"     YArray     every IPv4 and IPv6 address in enumeration order; absent without
//
// An interface is active when its link is and it has an IPv4 address. A class-factory service:
// the platform back end registers under "YNetIfaceList". Any thread.

#include "RizuDuvadudova/YMutableArray.h"
#include "RizuDuvadudova/YMutableDictionary.h"
#include "RizuDuvadudova/YObject.h"
#include "ZoduDideruz/Sockets/YSocketAddress.h"

class YNetIfaceList : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    static constexpr const char* kName = "name";
    static constexpr const char* kFriendlyName = "friendlyName";
    static constexpr const char* kOrderIndex = "orderIndex";
    static constexpr const char* kIsLinkActive = "isLinkActive";
    static constexpr const char* kAddress = "address";
    static constexpr const char* kNetmask = "netmask";
    static constexpr const char* kBroadcast = "bcast";
    static constexpr const char* kAddressV6 = "address_v6";
    static constexpr const char* kEther = "ether";
    static constexpr const char* kUp = "up";
    static constexpr const char* kLoopback = "loopback";
    static constexpr const char* kAddresses = "addresses";
    // The description key of one of the names above.
    static YSmartPtr<YString> key(const char* name) { return YString::stringWithUTF8String(name); }

    // A new instance of the registered back end; null when there is none.
    static YSmartPtr<YNetIfaceList> create();

    void* cast(YClassName name) const override;

    // "name" to description, of every interface and of the active ones.
    virtual YSmartPtr<YMutableDictionary> allInterfacesByName();
    virtual YSmartPtr<YMutableDictionary> activeInterfacesByName();
    // The descriptions in "orderIndex" order; without includeInactive only the active ones.
    virtual YSmartPtr<YMutableArray> interfaces(bool includeInactive);
    // Hooks other platforms may use; here they answer 0, none and the object unchanged.
    virtual int32_t integerHook() { return 0; }
    virtual int32_t secondIntegerHook() { return 0; }
    // The active interface with the lowest "orderIndex" (below 9999); none without one.
    virtual YSmartPtr<YMutableDictionary> primaryInterface();
    virtual YSmartPtr<YObject> objectHook() { return nullptr; }
    // An interface the local scanner leaves out, by name; none.
    virtual YSmartPtr<YObject> exclusionForInterfaceName(const YString*) { return nullptr; }
    virtual YSmartPtr<YObject> passThrough(YObject* object) { return object; }
    // 0 and the default route's gateway, or -1 when there is none.
    virtual YResult defaultGateway(YSmartPtr<YSocketAddress>* outGateway) = 0;
    // Every address of the active interfaces, in their order.
    virtual YSmartPtr<YMutableArray> allAddresses();

protected:
    YNetIfaceList() = default;
    // Every interface, in enumeration order; empty when the system cannot be asked.
    virtual YSmartPtr<YMutableArray> enumerate() = 0;
    static bool isActive(const YDictionary* description);
    static YSmartPtr<YMutableDictionary> byName(const YArray* descriptions);
};
