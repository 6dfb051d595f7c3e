/*
 * Builds one description per network interface from getifaddrs and finds the default gateway by
 * asking the kernel over rtnetlink. enumerate fetches the aliases of all links first, then merges
 * the address records, often several per interface, by name. Both kinds of dump take the same
 * path: dump sends the request and receives buffers, readRouteDump or readLinkDump passes each to
 * walkDump, and walkDump's result tells dump whether to stop. Nothing is cached here, so each call
 * asks the system afresh. A dump that breaks off keeps what was gathered up to then, and its
 * caller gets no error.
 */
#include "ZoduDideruz/NetScanner/Platform/Linux/YNetIfaceListLinux.h"

#include "RizuDuvadudova/YClassFactory.h"
#include "RizuDuvadudova/YData.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YNumber.h"

#include <ifaddrs.h>
#include <linux/if_packet.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cstring>
#include <functional>

const YClassName YNetIfaceListLinux::kClassName = "YNetIfaceListLinux";

namespace {

const char* const kYNetIfaceListLinuxTag = "YNetIfaceListLinux";
constexpr size_t kEtherLength = 6;

// Searches the result by name, null when the interface has not been met yet. This is what joins
// the packet, IPv4 and IPv6 records of one interface in a single description.
YSmartPtr<YMutableDictionary> descriptionNamed(YMutableArray* result, const YString* name)
{
    for (uint64_t i = 0; i < result->count(); ++i) {
        YSmartPtr<YMutableDictionary> description = result->objectAtIndexAs<YMutableDictionary>(i);
        YSmartPtr<YString> known = description->stringForKey(YNetIfaceList::key(YNetIfaceList::kName));
        if (known && known->isEqualToString(name)) return description;
    }
    return nullptr;
}

// Leaves the friendly name key out when the link has no alias, so readers can tell by its absence.
YSmartPtr<YMutableDictionary> newDescription(const YString* name, const YDictionary* aliases, int32_t order)
{
    YSmartPtr<YMutableDictionary> description = YMutableDictionary::dictionary();
    description->setObjectForKey(const_cast<YString*>(name), YNetIfaceList::key(YNetIfaceList::kName));
    if (YSmartPtr<YObject> alias = aliases->objectForKey(name))
        description->setObjectForKey(alias, YNetIfaceList::key(YNetIfaceList::kFriendlyName));
    description->setObjectForKey(YNumber::numberWithInt(order), YNetIfaceList::key(YNetIfaceList::kOrderIndex));
    return description;
}

// Adds to the address list in record order, making the list on first use; an interface without IP
// addresses therefore has no such key at all.
void appendAddress(YMutableDictionary* description, YSocketAddress* address)
{
    YSmartPtr<YString> key = YNetIfaceList::key(YNetIfaceList::kAddresses);
    YSmartPtr<YMutableArray> list = YCast<YMutableArray>(description->objectForKey(key).get());
    if (!list) {
        list = YMutableArray::array();
        description->setObjectForKey(list, key);
    }
    list->addObject(address);
}

// What one address record adds to its interface's description.
void addRecord(YMutableDictionary* description, const ifaddrs* record)
{
    const sockaddr* address = record->ifa_addr;
    if (!address) return;
    auto set = [&](const char* name, YObject* value) {
        if (value) description->setObjectForKey(value, YNetIfaceList::key(name));
    };
    if (address->sa_family == AF_INET) {
        YSmartPtr<YSocketAddress> ipv4 = YSocketAddress::addressWithSockaddr(address, sizeof(sockaddr_in));
        set(YNetIfaceList::kAddress, ipv4);
        const sockaddr* mask = record->ifa_netmask;
        set(YNetIfaceList::kNetmask,
            mask && mask->sa_family == AF_INET ? YSocketAddress::addressWithSockaddr(mask, sizeof(sockaddr_in))
                                               : YSocketAddress::addressWithIPv4(0));
        // On Linux this field shares its storage with the peer address of a point-to-point link;
        // IFF_BROADCAST tells which of the two it holds.
        const sockaddr* broadcast = record->ifa_broadaddr;
        if ((record->ifa_flags & IFF_BROADCAST) && broadcast && broadcast->sa_family == AF_INET)
            set(YNetIfaceList::kBroadcast, YSocketAddress::addressWithSockaddr(broadcast, sizeof(sockaddr_in)));
        if (ipv4) appendAddress(description, ipv4);
    } else if (address->sa_family == AF_INET6) {
        YSmartPtr<YSocketAddress> ipv6 = YSocketAddress::addressWithIPv6(
            reinterpret_cast<const sockaddr_in6*>(address)->sin6_addr.s6_addr);
        set(YNetIfaceList::kAddressV6, ipv6);
        if (ipv6) appendAddress(description, ipv6);
    } else if (address->sa_family == AF_PACKET) {
        const auto* link = reinterpret_cast<const sockaddr_ll*>(address);
        // A shorter address, such as the empty one of a tun device, gives no entry; a longer one
        // is cut to its first six bytes.
        if (link->sll_halen >= kEtherLength) set(YNetIfaceList::kEther, YData::dataWithBytes(link->sll_addr, kEtherLength));
    }
}

// A dump request of the kind for the family, as one datagram.
struct DumpRequest {
    // The header takes 16 bytes, already a multiple of netlink's alignment of 4, so the union
    // starts exactly where the kernel looks for the body.
    nlmsghdr header;
    union {
        rtmsg route;
        ifinfomsg link;
    };
};

// Asks the kernel for a dump and hands each buffer of the answer to the reader until it says
// the dump has ended.
void dump(uint16_t type, int family, const std::function<bool(const void*, size_t)>& read)
{
    const int fd = socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC, NETLINK_ROUTE);
    if (fd < 0) {
        YLog(kYNetIfaceListLinuxTag, nullptr, kYLogLevelDebug, "err: netlink socket");
        return;
    }
    // The kernel answers at once; the bound only keeps a broken socket from hanging the caller.
    timeval limit{2, 0};
    // The two seconds apply to each recv separately, not to the dump as a whole.
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    DumpRequest request{};
    const bool routes = type == RTM_GETROUTE;
    // Covers just the body in use: 16 + 12 = 28 bytes for a route request, 16 + 16 = 32 for a link
    // request. send passes this length rather than the size of the struct.
    request.header.nlmsg_len = NLMSG_LENGTH(routes ? sizeof(rtmsg) : sizeof(ifinfomsg));
    request.header.nlmsg_type = type;
    request.header.nlmsg_flags = NLM_F_REQUEST | NLM_F_DUMP;
    request.header.nlmsg_seq = 1;
    if (routes)
        request.route.rtm_family = static_cast<unsigned char>(family);
    else
        request.link.ifi_family = static_cast<unsigned char>(family);
    if (send(fd, &request, request.header.nlmsg_len, 0) < 0) {
        YLog(kYNetIfaceListLinuxTag, nullptr, kYLogLevelDebug, "err: netlink dump request");
    } else {
        // Aligned because the readers cast these bytes to nlmsghdr. A dump may span several
        // datagrams, but each holds whole messages, so no message has to be joined across two recv
        // calls.
        alignas(nlmsghdr) char buffer[32768];
        for (;;) {
            const ssize_t count = recv(fd, buffer, sizeof buffer, 0);
            // A timeout lands here as well, as a count of -1.
            if (count <= 0) {
                YLog(kYNetIfaceListLinuxTag, nullptr, kYLogLevelDebug, "err: netlink dump");
                break;
            }
            if (read(buffer, static_cast<size_t>(count))) break;
        }
    }
    close(fd);
}

// Walks the messages of one dump buffer; true when the buffer ends the dump (its end, an error,
// or bytes that do not parse). Each message's length is checked against what remains before it
// is read.
bool walkDump(const void* bytes, size_t length, const std::function<void(const nlmsghdr*)>& each)
{
    const auto* at = static_cast<const uint8_t*>(bytes);
    size_t remaining = length;
    while (remaining >= sizeof(nlmsghdr)) {
        const auto* message = reinterpret_cast<const nlmsghdr*>(at);
        // The lower bound also keeps the walk moving: a length of 0 would advance by nothing and
        // loop forever.
        if (message->nlmsg_len < sizeof(nlmsghdr) || message->nlmsg_len > remaining) return true;
        if (message->nlmsg_type == NLMSG_DONE) return true;
        if (message->nlmsg_type == NLMSG_ERROR) {
            YLog(kYNetIfaceListLinuxTag, nullptr, kYLogLevelDebug, "rtm err");
            return true;
        }
        each(message);
        // Messages start at multiples of 4, so a length of 46 steps 48. The last message may lack
        // its padding; with just 46 bytes left the step is 46, which keeps the unsigned remainder
        // from wrapping.
        const size_t step = std::min<size_t>(NLMSG_ALIGN(message->nlmsg_len), remaining);
        at += step;
        remaining -= step;
    }
    // A buffer used up exactly means more may follow. One to fifteen bytes left over cannot hold a
    // header and end the dump.
    return remaining != 0;
}

// The default gateway of the family from the kernel's main table, or null.
YSmartPtr<YSocketAddress> gatewayOfFamily(int family)
{
    YSmartPtr<YSocketAddress> gateway;
    // The same gateway variable serves every buffer, so a find in the first one stands while the
    // rest of the dump is still read to its end.
    dump(RTM_GETROUTE, family,
         [&](const void* bytes, size_t length) { return YNetIfaceListLinux::readRouteDump(bytes, length, &gateway); });
    return gateway;
}

// The gateway attribute of a default route of the main table, or null.
YSmartPtr<YSocketAddress> defaultRouteGateway(const nlmsghdr* message)
{
    if (message->nlmsg_len < NLMSG_LENGTH(sizeof(rtmsg))) return nullptr;
    const auto* route = static_cast<const rtmsg*>(NLMSG_DATA(message));
    // A destination prefix of length 0 matches every address, which makes the route a default one.
    // The type test drops routes such as unreachable or blackhole.
    if (route->rtm_dst_len != 0 || route->rtm_type != RTN_UNICAST) return nullptr;
    uint32_t table = route->rtm_table;
    const rtattr* gateway = nullptr;
    int remaining = static_cast<int>(RTM_PAYLOAD(message));
    for (const rtattr* attribute = RTM_RTA(route); RTA_OK(attribute, remaining);
         attribute = RTA_NEXT(attribute, remaining)) {
        // The table field in rtmsg has 8 bits, so larger table numbers travel in this 32-bit
        // attribute, which takes precedence when present.
        if (attribute->rta_type == RTA_TABLE && RTA_PAYLOAD(attribute) >= sizeof(uint32_t))
            std::memcpy(&table, RTA_DATA(attribute), sizeof table);
        if (attribute->rta_type == RTA_GATEWAY) gateway = attribute;
    }
    // Tested after the loop because the table attribute may follow the gateway. A default route
    // that leads straight out of an interface has no gateway and gives null, leaving the search
    // open for the next route.
    if (table != RT_TABLE_MAIN || !gateway) return nullptr;
    const size_t length = RTA_PAYLOAD(gateway);
    // The payload size must fit the family before it is read: 4 bytes for IPv4, 16 for IPv6. The
    // bytes are copied as they come, in network order.
    if (route->rtm_family == AF_INET && length == 4) {
        uint32_t address;
        std::memcpy(&address, RTA_DATA(gateway), sizeof address);
        return YSocketAddress::addressWithIPv4(address);
    }
    if (route->rtm_family == AF_INET6 && length == 16)
        return YSocketAddress::addressWithIPv6(static_cast<const uint8_t*>(RTA_DATA(gateway)));
    return nullptr;
}

} // namespace

void* YNetIfaceListLinux::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YNetIfaceList::cast(name);
}

YObject* YNetIfaceListLinux::create() { return new YNetIfaceListLinux; }

void YNetIfaceListLinux::registerClass()
{
    YClassFactory::sharedFactory()->registerImplementation(kClassName, YNetIfaceList::kClassName, create, 1);
}

YSmartPtr<YMutableArray> YNetIfaceListLinux::enumerate()
{
    YSmartPtr<YMutableArray> result = YMutableArray::array();
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) {
        YLog(kYNetIfaceListLinuxTag, this, kYLogLevelDebug, "err: getifaddrs");
        // Failure gives an empty array, not null.
        return result;
    }
    // Fetched once before the loop, so the number of interfaces does not multiply the link dumps.
    YSmartPtr<YMutableDictionary> aliases = interfaceAliases();
    int32_t order = 0;
    for (const ifaddrs* record = list; record; record = record->ifa_next) {
        YSmartPtr<YString> name = record->ifa_name ? YString::stringWithUTF8String(record->ifa_name) : nullptr;
        if (!name) continue;
        YSmartPtr<YMutableDictionary> description = descriptionNamed(result, name);
        if (!description) {
            // The counter moves on new names alone, so indexes run 0, 1, 2 without gaps however
            // many records an interface has.
            description = newDescription(name, aliases, order++);
            result->addObject(description);
        }
        const bool loopback = record->ifa_flags & IFF_LOOPBACK;
        // Written for each record, so this key is present as true or false. The up and loopback
        // keys below are set just when true; their absence means false.
        description->setBoolForKey(!loopback && (record->ifa_flags & IFF_RUNNING), key(kIsLinkActive));
        addRecord(description, record);
        if (record->ifa_flags & IFF_UP) description->setBoolForKey(true, key(kUp));
        if (loopback) description->setBoolForKey(true, key(kLoopback));
    }
    freeifaddrs(list);
    return result;
}

bool YNetIfaceListLinux::readRouteDump(const void* bytes, size_t length, YSmartPtr<YSocketAddress>* gateway)
{
    return walkDump(bytes, length, [&](const nlmsghdr* message) {
        // A route that yields null leaves the gateway empty, so the next message is tried; once
        // one is found, later routes are skipped. The pointer itself must not be null.
        if (message->nlmsg_type == RTM_NEWROUTE && !*gateway) *gateway = defaultRouteGateway(message);
    });
}

bool YNetIfaceListLinux::readLinkDump(const void* bytes, size_t length, YMutableDictionary* aliases)
{
    return walkDump(bytes, length, [&](const nlmsghdr* message) {
        if (message->nlmsg_type != RTM_NEWLINK || message->nlmsg_len < NLMSG_LENGTH(sizeof(ifinfomsg))) return;
        const auto* link = static_cast<const ifinfomsg*>(NLMSG_DATA(message));
        YSmartPtr<YString> name, alias;
        int remaining = static_cast<int>(IFLA_PAYLOAD(message));
        for (const rtattr* attribute = IFLA_RTA(link); RTA_OK(attribute, remaining);
             attribute = RTA_NEXT(attribute, remaining)) {
            if (attribute->rta_type != IFLA_IFNAME && attribute->rta_type != IFLA_IFALIAS) continue;
            // Both are texts that may or may not carry their terminating zero.
            const char* text = static_cast<const char*>(RTA_DATA(attribute));
            // The payload size bounds the scan: "hv0" gives 3 whether the payload is 3 bytes or 4
            // with its zero.
            const size_t size = strnlen(text, RTA_PAYLOAD(attribute));
            YSmartPtr<YString> value = YString::stringWithBytes(text, size, kYStringEncodingUTF8);
            (attribute->rta_type == IFLA_IFNAME ? name : alias) = value;
        }
        // Stored after all attributes are read, so name and alias may come in either order. An
        // empty alias is dropped and does not become a blank display name.
        if (name && alias && alias->length() > 0) aliases->setObjectForKey(alias, name);
    });
}

YSmartPtr<YMutableDictionary> YNetIfaceListLinux::interfaceAliases()
{
    YSmartPtr<YMutableDictionary> aliases = YMutableDictionary::dictionary();
    // The same dictionary is filled across all buffers of the dump.
    dump(RTM_GETLINK, AF_UNSPEC, [&](const void* bytes, size_t length) { return readLinkDump(bytes, length, aliases); });
    return aliases;
}

// Prefers IPv4 and asks for IPv6 routes just when no IPv4 gateway was found. On failure
// outGateway, if given, is set to null, replacing any earlier value.
YResult YNetIfaceListLinux::defaultGateway(YSmartPtr<YSocketAddress>* outGateway)
{
    YSmartPtr<YSocketAddress> gateway = gatewayOfFamily(AF_INET);
    if (!gateway) gateway = gatewayOfFamily(AF_INET6);
    if (outGateway) *outGateway = gateway;
    return gateway ? 0 : -1;
}
