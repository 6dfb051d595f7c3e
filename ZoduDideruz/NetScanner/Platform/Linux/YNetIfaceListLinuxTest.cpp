// The interface list inside network namespaces made for the test, whose interfaces, addresses,
// aliases and routes the test sets with ip; and the dump readers on bytes cut short.

#include "ZoduDideruz/NetScanner/Platform/Linux/YNetIfaceListLinux.h"

#include "RizuDuvadudova/YData.h"
#include "RizuDuvadudova/YNumber.h"
#include "Tests/Support/NetworkNamespace.h"

#include <gtest/gtest.h>

#include <linux/netlink.h>
#include <linux/rtnetlink.h>

#include <cstring>
#include <string>
#include <vector>

using halvane::test::PeerNamespace;
using halvane::test::sh;

namespace {

using K = YNetIfaceList;

std::string text(const YObject* value)
{
    if (!value) return "<none>";
    if (auto* address = YCastPtr<YSocketAddress>(value)) return address->stringValue()->UTF8String();
    return value->description()->UTF8String();
}

std::string field(const YDictionary* description, const char* name)
{
    return text(description->objectForKey(K::key(name)));
}

std::vector<std::string> texts(const YArray* array)
{
    std::vector<std::string> result;
    for (uint64_t i = 0; array && i < array->count(); ++i)
        result.push_back(text(array->objectAtIndex(i)));
    return result;
}

// The list's own text of the numeric address.
std::string addressText(const char* numeric)
{
    return text(YSocketAddress::addressWithString(YString::stringWithUTF8String(numeric)));
}

std::vector<std::string> addressTexts(std::initializer_list<const char*> numeric)
{
    std::vector<std::string> result;
    for (const char* address : numeric)
        result.push_back(addressText(address));
    return result;
}

std::vector<std::string> names(const YArray* descriptions)
{
    std::vector<std::string> result;
    for (uint64_t i = 0; i < descriptions->count(); ++i)
        result.push_back(field(descriptions->objectAtIndexAs<YDictionary>(i), K::kName));
    return result;
}

YSmartPtr<YDictionary> named(YNetIfaceList* list, const char* name)
{
    return list->allInterfacesByName()->dictionaryForKey(YString::stringWithUTF8String(name));
}

// The namespace's own side of a veth pair (hv0, 10.77.0.1/24 with its broadcast address) with a
// chosen MAC address and exactly two IPv6 addresses (no link-local one).
bool linkWithKnownAddresses(PeerNamespace& peer)
{
    return peer.link() && sh("ip address del 10.77.0.1/24 dev hv0 && ip address add 10.77.0.1/24 brd + dev hv0 && "
                             "ip link set hv0 down && ip link set hv0 address 02:11:22:33:44:55 && "
                             "ip link set hv0 addrgenmode none && ip -6 address flush dev hv0 && "
                             "ip link set hv0 up && ip -6 address add fd00::1/64 dev hv0 nodad && "
                             "ip -6 address add fd00::2/64 dev hv0 nodad");
}

} // namespace

TEST(YNetIfaceListLinux, IsTheRegisteredBackEnd)
{
    EXPECT_TRUE(YCastPtr<YNetIfaceListLinux>(YNetIfaceList::create().get()));
}

TEST(YNetIfaceListLinux, DescribesEachInterfaceAndItsAddresses)
{
    HALVANE_RUN_IN_NAMESPACES();
    PeerNamespace peer;
    ASSERT_TRUE(peer.entered());
    ASSERT_TRUE(linkWithKnownAddresses(peer));
    YSmartPtr<YNetIfaceList> list = YNetIfaceList::create();

    YSmartPtr<YDictionary> hv0 = named(list, "hv0");
    ASSERT_TRUE(hv0);
    EXPECT_EQ(field(hv0, K::kName), "hv0");
    EXPECT_TRUE(hv0->numberForKey(K::key(K::kOrderIndex)));
    EXPECT_TRUE(hv0->boolForKey(K::key(K::kIsLinkActive)));
    EXPECT_EQ(field(hv0, K::kAddress), "10.77.0.1");
    EXPECT_EQ(field(hv0, K::kNetmask), "255.255.255.0");
    EXPECT_EQ(field(hv0, K::kBroadcast), "10.77.0.255");
    EXPECT_TRUE(hv0->boolForKey(K::key(K::kUp)));
    EXPECT_FALSE(hv0->objectForKey(K::key(K::kLoopback)));
    EXPECT_FALSE(hv0->objectForKey(K::key(K::kFriendlyName)));
    YSmartPtr<YData> ether = hv0->dataForKey(K::key(K::kEther));
    ASSERT_TRUE(ether);
    const uint8_t mac[6] = {0x02, 0x11, 0x22, 0x33, 0x44, 0x55};
    ASSERT_EQ(ether->length(), 6u);
    EXPECT_EQ(std::memcmp(ether->bytes(), mac, 6), 0);
    // The kernel lists the newer IPv6 address first; "address_v6" is the last one listed.
    EXPECT_EQ(texts(hv0->arrayForKey(K::key(K::kAddresses))),
              addressTexts({"10.77.0.1", "fd00::2", "fd00::1"}));
    EXPECT_EQ(field(hv0, K::kAddressV6), addressText("fd00::1"));

    // The loopback interface is up but never active, and names no display name.
    YSmartPtr<YDictionary> lo = named(list, "lo");
    ASSERT_TRUE(lo);
    EXPECT_TRUE(lo->boolForKey(K::key(K::kLoopback)));
    EXPECT_TRUE(lo->boolForKey(K::key(K::kUp)));
    EXPECT_FALSE(lo->boolForKey(K::key(K::kIsLinkActive)));
    EXPECT_FALSE(lo->objectForKey(K::key(K::kFriendlyName)));
    EXPECT_EQ(texts(lo->arrayForKey(K::key(K::kAddresses))), addressTexts({"127.0.0.1", "::1"}));

    // Descriptions come in the order the enumeration met them.
    YSmartPtr<YMutableArray> all = list->interfaces(true);
    for (uint64_t i = 0; i < all->count(); ++i)
        EXPECT_EQ(all->objectAtIndexAs<YDictionary>(i)->intForKey(K::key(K::kOrderIndex)), int32_t(i));
    EXPECT_EQ(names(list->interfaces(false)), std::vector<std::string>{"hv0"});

    // The alias is the display name; a second IPv4 address takes "address" and "netmask".
    ASSERT_TRUE(sh("ip link set hv0 alias 'Test Link' && ip address add 10.78.0.5/16 dev hv0"));
    hv0 = named(list, "hv0");
    EXPECT_EQ(field(hv0, K::kFriendlyName), "Test Link");
    EXPECT_EQ(field(hv0, K::kAddress), "10.78.0.5");
    EXPECT_EQ(field(hv0, K::kNetmask), "255.255.0.0");
    EXPECT_EQ(texts(hv0->arrayForKey(K::key(K::kAddresses))),
              addressTexts({"10.77.0.1", "10.78.0.5", "fd00::2", "fd00::1"}));
}

TEST(YNetIfaceListLinux, ActiveInterfacesNeedALinkAndAnIPv4Address)
{
    HALVANE_RUN_IN_NAMESPACES();
    PeerNamespace peer;
    ASSERT_TRUE(peer.entered());
    ASSERT_TRUE(linkWithKnownAddresses(peer));
    // d6 has a running link and only IPv6; d4 comes after hv0 with IPv4 (each a veth pair whose
    // other end is up, so that its link runs); tun7 has a link-layer address of no bytes.
    ASSERT_TRUE(sh("ip link add d6 type veth peer name d6p && ip link set d6p up && ip link set d6 up && "
                   "ip -6 address add fd06::1/64 dev d6 nodad && "
                   "ip link add d4 type veth peer name d4p && ip link set d4p up && "
                   "ip link set d4 addrgenmode none && ip address add 10.79.0.1/24 dev d4 && ip link set d4 up && ip tuntap add tun7 mode tun"));
    YSmartPtr<YNetIfaceList> list = YNetIfaceList::create();

    YSmartPtr<YDictionary> d6 = named(list, "d6");
    ASSERT_TRUE(d6);
    EXPECT_TRUE(d6->boolForKey(K::key(K::kIsLinkActive)));
    EXPECT_EQ(names(list->interfaces(false)), (std::vector<std::string>{"hv0", "d4"}));
    EXPECT_EQ(texts(list->allAddresses()), addressTexts({"10.77.0.1", "fd00::2", "fd00::1", "10.79.0.1"}));
    EXPECT_EQ(texts(list->activeInterfacesByName()->allKeys()).size(), 2u);
    EXPECT_EQ(field(list->primaryInterface(), K::kName), "hv0");
    YSmartPtr<YDictionary> tun = named(list, "tun7");
    ASSERT_TRUE(tun);
    EXPECT_FALSE(tun->objectForKey(K::key(K::kEther)));
    EXPECT_FALSE(tun->objectForKey(K::key(K::kAddresses)));

    // Once hv0's link is down the next one is primary; with none left there is none.
    ASSERT_TRUE(sh("ip link set hv0 down"));
    EXPECT_EQ(field(list->primaryInterface(), K::kName), "d4");
    ASSERT_TRUE(sh("ip link set d4 down"));
    EXPECT_FALSE(list->primaryInterface());
    EXPECT_EQ(list->interfaces(false)->count(), 0u);
    EXPECT_EQ(list->allAddresses()->count(), 0u);
    EXPECT_FALSE(list->integerHook() || list->secondIntegerHook() || list->objectHook() ||
                 list->exclusionForInterfaceName(YString::stringWithUTF8String("d4")));
    EXPECT_EQ(list->passThrough(list.get()).get(), list.get());
}

TEST(YNetIfaceListLinux, DefaultGatewayIsTheMainTablesDefaultRoute)
{
    HALVANE_RUN_IN_NAMESPACES();
    PeerNamespace peer;
    ASSERT_TRUE(peer.entered());
    ASSERT_TRUE(peer.link());
    YSmartPtr<YNetIfaceList> list = YNetIfaceList::create();
    YSmartPtr<YSocketAddress> gateway;
    // The namespace's default route leads out of hv0 without a gateway.
    EXPECT_EQ(list->defaultGateway(&gateway), -1);
    EXPECT_FALSE(gateway);

    // A default route of another table is not the default gateway.
    ASSERT_TRUE(sh("ip route add default via 10.77.0.3 table 7"));
    EXPECT_EQ(list->defaultGateway(&gateway), -1);
    ASSERT_TRUE(sh("ip route replace default via 10.77.0.2"));
    EXPECT_EQ(list->defaultGateway(&gateway), 0);
    EXPECT_EQ(text(gateway), "10.77.0.2");
    ASSERT_TRUE(sh("ip route del default"));
    EXPECT_EQ(list->defaultGateway(&gateway), -1);
}

namespace {

// One route message of the main table: a default route via 10.77.0.2.
std::vector<uint8_t> defaultRouteMessage()
{
    std::vector<uint8_t> bytes(NLMSG_SPACE(sizeof(rtmsg)) + RTA_SPACE(4));
    auto* header = reinterpret_cast<nlmsghdr*>(bytes.data());
    header->nlmsg_len = static_cast<uint32_t>(bytes.size());
    header->nlmsg_type = RTM_NEWROUTE;
    auto* route = static_cast<rtmsg*>(NLMSG_DATA(header));
    route->rtm_family = AF_INET;
    route->rtm_table = RT_TABLE_MAIN;
    route->rtm_type = RTN_UNICAST;
    auto* attribute = RTM_RTA(route);
    attribute->rta_type = RTA_GATEWAY;
    attribute->rta_len = RTA_LENGTH(4);
    const uint8_t address[4] = {10, 77, 0, 2};
    std::memcpy(RTA_DATA(attribute), address, 4);
    return bytes;
}

} // namespace

TEST(YNetIfaceListLinux, RouteDumpCutShortGivesNoGateway)
{
    std::vector<uint8_t> whole = defaultRouteMessage();
    YSmartPtr<YSocketAddress> gateway;
    EXPECT_FALSE(YNetIfaceListLinux::readRouteDump(whole.data(), whole.size(), &gateway));
    EXPECT_EQ(text(gateway), "10.77.0.2");

    // Every shorter buffer, its header claiming the whole length (past the end) or the length
    // left: none gives a gateway, and nothing is read past the end (the sanitizer would tell).
    for (size_t length = 1; length < whole.size(); ++length)
        for (bool claimsWhole : {true, false}) {
            std::vector<uint8_t> cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(length));
            if (!claimsWhole && length >= sizeof(nlmsghdr))
                reinterpret_cast<nlmsghdr*>(cut.data())->nlmsg_len = static_cast<uint32_t>(length);
            gateway = nullptr;
            YNetIfaceListLinux::readRouteDump(cut.data(), cut.size(), &gateway);
            EXPECT_FALSE(gateway) << length << " " << claimsWhole;
        }
}
