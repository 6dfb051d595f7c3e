/*
 * Tests the ARP lookup at two levels: the table parser on fixed text, and the whole query object
 * on the kernel's live table. The text cases go through a helper that turns each answer into a
 * string, so expected results read like the table itself. The last test gives a thread its own
 * network namespace with one known neighbour, then checks that the neighbour is found from that
 * thread and not from the main one.
 */
#include "ZoduDideruz/NetScanner/Platform/Linux/YARPQueryLinux.h"

#include "Tests/Support/ExternalTool.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cstdlib>
#include <cstring>
#include <sched.h>
#include <string>
#include <thread>

namespace {

// The kernel's layout, with the cases a lookup must tell apart.
const std::string kTable = "IP address       HW type     Flags       HW address            Mask     Device\n"
                           "192.0.2.1        0x1         0x2         02:fc:00:00:00:05     *        eth0\n"
                           "192.0.2.7        0x1         0x0         00:00:00:00:00:00     *        eth0\n"
                           "192.0.2.80       0x1         0x2         11:22:33:44:55:66     *        eth0\n"
                           "192.0.2.8        0x1         0x6         AA:bb:CC:dd:EE:ff     *        eth1\n"
                           "192.0.2.9        0x20        0x2         "
                           "80:00:02:08:fe:80:00:00:00:00:00:00:00:02:c9:03:00:1f:00:00 * ib0\n"
                           "192.0.2.11       0x1         0x2         00:00:00:00:00:00     *        eth0\n"
                           "not an entry at all\n"
                           "192.0.2.12\t0x1\t0x2\t0a:0b:0c:0d:0e:0f\t*\teth2";

// The address stays in network order, as findInTable() expects. A malformed literal is reported as
// a failure but does not end the test, and the zeroed in_addr keeps the result defined.
uint32_t ipv4(const char* text)
{
    in_addr address{};
    EXPECT_EQ(inet_pton(AF_INET, text, &address), 1);
    return address.s_addr;
}

// Folds every result other than kYResultOK into "-1" and prints a match in lower case, so
// "AA:bb:CC" in the table is expected back as "aa:bb:cc".
std::string lookUp(const std::string& table, const char* address)
{
    uint8_t mac[6] = {};
    if (YARPQueryLinux::findInTable(table.data(), table.size(), ipv4(address), mac) != kYResultOK)
        return "-1";
    // Six pairs of hex digits, five colons and the terminator: 12 + 5 + 1 = 18.
    char text[18];
    snprintf(text, sizeof text, "%02x:%02x:%02x:%02x:%02x:%02x", mac[0], mac[1], mac[2], mac[3], mac[4],
             mac[5]);
    return text;
}

TEST(YARPQueryLinux, OnlyCompleteSixByteEntriesOfTheExactAddressMatch)
{
    struct Row {
        const char* address;
        const char* expected;
    } rows[] = {
        {"192.0.2.1", "02:fc:00:00:00:05"},
        {"192.0.2.7", "-1"},                // incomplete
        {"192.0.2.8", "aa:bb:cc:dd:ee:ff"}, // not the .80 line before it; flags beyond "complete"
        {"192.0.2.80", "11:22:33:44:55:66"},
        {"192.0.2.9", "-1"},                 // a 20-byte hardware address
        {"192.0.2.11", "-1"},                // complete but all zero
        {"192.0.2.12", "0a:0b:0c:0d:0e:0f"}, // tabs, and no line end at the end
        {"192.0.2.2", "-1"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(lookUp(kTable, row.address), row.expected) << row.address;
}

TEST(YARPQueryLinux, CutTablesAndEmptyTextFindNothing)
{
    // Cuts the first entry right after "02:fc:00", leaving three of the six address bytes and no
    // line end. A partial address must not count as a match.
    std::string cut = kTable.substr(0, kTable.find("02:fc:00") + 8);
    EXPECT_EQ(lookUp(cut, "192.0.2.1"), "-1");
    EXPECT_EQ(lookUp("", "192.0.2.1"), "-1");
    uint8_t mac[6];
    // A null text must fail even when the length claims ten bytes.
    EXPECT_EQ(YARPQueryLinux::findInTable(nullptr, 10, ipv4("192.0.2.1"), mac), kYResultFail);
}

TEST(YARPQueryLinux, KernelTableHasNoEntryForLoopbackOrOtherFamilies)
{
    YSmartPtr<YARPQuery> query = YARPQuery::create();
    ASSERT_TRUE(query);
    EXPECT_TRUE(YCastPtr<YARPQueryLinux>(query.get()));
    YSmartPtr<YData> mac;
    // INADDR_LOOPBACK is in host order, hence the htonl().
    EXPECT_EQ(
        query->macAddressForAddress(YSocketAddress::addressWithIPv4(htonl(INADDR_LOOPBACK)).get(), &mac),
        kYResultFail);
    EXPECT_FALSE(mac);
    // This is ::1. The lookup covers IPv4, so an address of the other family has to fail and not
    // be misread.
    const uint8_t loopback6[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
    EXPECT_EQ(query->macAddressForAddress(YSocketAddress::addressWithIPv6(loopback6).get(), &mac),
              kYResultFail);
    EXPECT_EQ(query->macAddressForAddress(nullptr, &mac), kYResultFail);
}

TEST(YARPQueryLinux, FindsANeighbourOfTheCallingThreadsNetworkNamespace)
{
    HALVANE_REQUIRE_TOOL("ip");
    // A thread of its own enters a new network namespace (its children, the ip commands, follow
    // it) with a veth pair and one permanent neighbour; the rest of the process stays outside.
    const char* setup = "ip link add halvane0 type veth peer name halvane1 && "
                        "ip link set halvane0 up && ip link set halvane1 up && "
                        "ip addr add 198.51.100.1/24 dev halvane0 && "
                        "ip neigh add 198.51.100.9 lladdr 02:00:5e:10:20:30 dev halvane0 nud permanent";
    YSmartPtr<YARPQuery> query = YARPQuery::create();
    ASSERT_TRUE(query);
    YSmartPtr<YSocketAddress> neighbour = YSocketAddress::addressWithIPv4(ipv4("198.51.100.9"));
    // The thread only records how far it got, because an ASSERT inside the lambda would return
    // from the lambda and not from the test. The two flags keep a refused namespace apart from
    // failed setup commands.
    bool entered = false, madeLink = false;
    YResult inside = kYResultOK;
    YSmartPtr<YData> mac;
    std::thread thread([&] {
        if (unshare(CLONE_NEWNET) != 0) return;
        entered = true;
        if (std::system(setup) != 0) return;
        madeLink = true;
        inside = query->macAddressForAddress(neighbour.get(), &mac);
    });
    // The lambda writes to these locals by reference, so they may be read only after the join.
    thread.join();
    HALVANE_REQUIRE(entered, "no permission to make a network namespace");
    ASSERT_TRUE(madeLink);
    ASSERT_EQ(inside, kYResultOK);
    ASSERT_TRUE(mac);
    const uint8_t expected[6] = {0x02, 0x00, 0x5e, 0x10, 0x20, 0x30};
    ASSERT_EQ(mac->length(), 6u);
    EXPECT_EQ(std::memcmp(mac->bytes(), expected, 6), 0);
    YSmartPtr<YData> outside;
    // Same query object and same address, but asked from the main thread: the answer must follow
    // the caller's namespace and not be remembered from the earlier success.
    EXPECT_EQ(query->macAddressForAddress(neighbour.get(), &outside), kYResultFail);
}

} // namespace
