#include "ZoduDideruz/Sockets/YSocketAddress.h"
#include "Tests/Support/LogCapture.h"
#include "ZoduDideruz/Sockets/Platform/Linux/YSocketAddressPosix.h"
#include "ZoduDideruz/Sockets/SocketTestSupport.h"
#include "ZoduDideruz/Sockets/YHostEndpoint.h"
#include "ZoduDideruz/Sockets/YSocketEndpoint.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cstring>
#include <sstream>
#include <string>
#include <sys/un.h>

namespace {

using namespace halvane::test;
using namespace halvane::test::sockets;

YSmartPtr<YString> S(const char* text)
{
    return YString::stringWithUTF8String(text);
}

std::string text(const YSmartPtr<YString>& value)
{
    return value ? value->UTF8String() : "(null)";
}

YSmartPtr<YSocketAddress> A(const char* text)
{
    return YSocketAddress::addressWithString(S(text));
}

TEST(YSocketAddress, FamiliesAndRejectedText)
{
    EXPECT_EQ(A("192.168.1.10")->family(), kYSocketFamilyIPv4);
    EXPECT_EQ(A("fe80::1")->family(), kYSocketFamilyIPv6);
    for (const char* bad :
         {"256.1.1.1", "1.2.3", "fe80::1%lo", "[::1]", "localhost", "", " 1.2.3.4", "1.2.3.4:80"})
        EXPECT_EQ(A(bad), nullptr) << bad;
    EXPECT_EQ(YSocketAddress::addressWithString(nullptr), nullptr);
    uint32_t value = 7;
    EXPECT_EQ(YSocketAddress::parseIPv4(nullptr, &value), -1);
    EXPECT_EQ(value, 7u);
}

TEST(YSocketAddress, TextForm)
{
    const struct {
        const char* input;
        const char* expected;
    } cases[] = {
        {"1:0:2:0:3:0:4:5", "0001::0002:0000:0003:0000:0004:0005"},
        {"::", "::"},
        {"::1", "::0001"},
        {"fe80::", "fe80:0000:0000:0000:0000:0000:0000:0000"},
        {"::ffff:192.168.1.1", "::ffff:c0a8:0101"},
        {"1:2:3:4:5:6:7:8", "0001:0002:0003:0004:0005:0006:0007:0008"},
        {"2001:db8:0:0:1:0:0:1", "2001:0db8::0001:0000:0000:0001"},
        {"2001:db8::1:0:0:0:1", "2001:0db8:0000:0001::0001"},
        {"10.0.0.255", "10.0.0.255"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(text(A(c.input)->stringValue()), c.expected) << c.input;
    EXPECT_EQ(text(YSocketAddress::addressWithUnixPath(S("/tmp/x"))->stringValue()), "/tmp/x");
    EXPECT_EQ(text(YSocketEndpoint::endpointWithString(S("::1"), 5900)->description()), "::0001:5900");
    EXPECT_EQ(text(A("::1")->description()), "<YSocketAddress: ::0001>");
}

// Python's ipaddress module is the oracle: random addresses, some with zero runs, must parse to
// the same bytes, and our text form must read back as the same address there.
TEST(YSocketAddress, AgreesWithPythonIpaddress)
{
    HALVANE_REQUIRE_TOOL("python3");
    int status = -1;
    std::string out = runPython(R"(
import ipaddress, random
random.seed(7)
for i in range(300):
    groups = [random.choice([0, 0, 0, 1, 0xfd00, random.randrange(65536)]) for _ in range(8)]
    a = ipaddress.IPv6Address(bytes(b for g in groups for b in g.to_bytes(2, 'big')))
    print(a.compressed, a.packed.hex())
for i in range(50):
    a = ipaddress.IPv4Address(random.randrange(2**32))
    print(str(a), a.packed.hex())
)",
                                &status);
    ASSERT_EQ(status, 0) << out;
    std::istringstream lines(out);
    std::string input, hex;
    std::string check =
        "import ipaddress, sys\nfor line in sys.stdin.read().split():\n    t, h = line.split(',')\n    "
        "assert ipaddress.ip_address(t).packed.hex() == h, line\nprint('ok')\n";
    std::string ours;
    int count = 0;
    while (lines >> input >> hex) {
        YSmartPtr<YSocketAddress> address = A(input.c_str());
        ASSERT_NE(address, nullptr) << input;
        uint32_t ipv4 = address->ipv4Address();
        bool six = address->family() == kYSocketFamilyIPv6;
        const uint8_t* raw = six ? address->ipv6Address() : reinterpret_cast<const uint8_t*>(&ipv4);
        std::string bytes;
        char buffer[3];
        for (int i = 0; i < (six ? 16 : 4); ++i) {
            snprintf(buffer, sizeof buffer, "%02x", raw[i]);
            bytes += buffer;
        }
        EXPECT_EQ(bytes, hex) << input;
        ours += text(address->stringValue()) + "," + hex + "\n";
        ++count;
    }
    EXPECT_EQ(count, 350);
    std::string verdict =
        runCommand("printf '%s' '" + ours + "' | timeout 30 /usr/bin/python3 -c \"" + check + "\"", &status);
    EXPECT_EQ(verdict, "ok\n");
}

TEST(YSocketAddress, Classification)
{
    const struct {
        const char* address;
        bool loopback, isPrivate, any;
    } cases[] = {
        {"127.0.0.1", true, false, false},    {"127.0.0.2", false, false, false},
        {"::1", false, false, false},         {"10.1.2.3", false, true, false},
        {"172.16.0.0", false, true, false},   {"172.31.255.255", false, true, false},
        {"172.32.0.0", false, false, false},  {"192.168.0.1", false, true, false},
        {"192.169.0.1", false, false, false}, {"fd00::1", false, true, false},
        {"fc00::1", false, false, false},     {"0.0.0.0", false, false, true},
        {"::", false, false, false},
    };
    for (const auto& c : cases) {
        YSmartPtr<YSocketAddress> address = A(c.address);
        EXPECT_EQ(address->isLoopback(), c.loopback) << c.address;
        EXPECT_EQ(address->isPrivate(), c.isPrivate) << c.address;
        EXPECT_EQ(address->isAny(), c.any) << c.address;
    }
    auto multicast = [](const char* t) { return YSocketAddress::isMulticastAddress(A(t)->ipv4Address()); };
    EXPECT_FALSE(multicast("224.0.0.255"));
    EXPECT_TRUE(multicast("224.0.1.0"));
    EXPECT_TRUE(multicast("239.255.255.255"));
    EXPECT_FALSE(multicast("240.0.0.0"));
}

TEST(YSocketAddress, EqualityOrderAndCopies)
{
    EXPECT_TRUE(A("10.0.0.1")->isEqual(A("10.0.0.1")));
    EXPECT_FALSE(A("10.0.0.1")->isEqual(A("::ffff:10.0.0.1")));
    EXPECT_EQ(A("10.0.0.1")->hash(), A("10.0.0.1")->hash());
    EXPECT_EQ(A("10.0.0.1")->compare(A("10.0.0.2")), -1);
    EXPECT_EQ(A("10.0.0.2")->compare(A("9.255.255.255")), 1); // host order, not memory order
    EXPECT_EQ(A("255.0.0.0")->compare(A("::")), -1);          // by family first
    EXPECT_EQ(A("::1:0:0:0:0")->compare(A("::ffff")), 1);
    EXPECT_EQ(A("::1")->compare(A("::1")), 0);
    YSmartPtr<YObject> copy = A("fe80::9")->copy();
    EXPECT_TRUE(copy->isEqual(A("fe80::9")));
    EXPECT_TRUE(
        YSocketAddress::addressWithUnixPath(S("/a"))->isEqual(YSocketAddress::addressWithUnixPath(S("/a"))));
    EXPECT_FALSE(A("::1")->isEqual(S("::1")));
    EXPECT_TRUE(YSocketAddress::anyIPv6()->isEqual(A("::")));
}

TEST(YSocketAddress, PlatformStructuresRoundTrip)
{
    YSmartPtr<YSocketEndpoint> endpoints[] = {
        YSocketEndpoint::endpointWithString(S("192.0.2.7"), 4242),
        YSocketEndpoint::endpointWithString(S("2001:db8::17"), 65535),
        YSocketEndpoint::endpointWithUnixPath(S("/tmp/halvane-\xc3\xa4.sock")),
    };
    for (const auto& endpoint : endpoints) {
        YSmartPtr<YData> structure = endpoint->sockaddrData();
        ASSERT_NE(structure, nullptr) << text(endpoint->description());
        YSmartPtr<YSocketEndpoint> back = YSocketEndpoint::endpointWithSockaddrData(structure);
        ASSERT_NE(back, nullptr);
        EXPECT_TRUE(back->isEqual(endpoint)) << text(back->description());
    }
    EXPECT_EQ(endpoints[2]->port(), -1);
    EXPECT_EQ(endpoints[2]->sockaddrData()->length(), sizeof(sockaddr_un));
    // The port travels in network order.
    YSmartPtr<YData> structure = endpoints[0]->sockaddrData();
    const auto* in4 = static_cast<const sockaddr_in*>(structure->bytes());
    EXPECT_EQ(ntohs(in4->sin_port), 4242);
    // A platform local-domain structure gives port -1 even when the endpoint had another.
    sockaddr_un local{};
    local.sun_family = AF_UNIX;
    strcpy(local.sun_path, "/run/x");
    EXPECT_EQ(YSocketEndpoint::endpointWithSockaddr(&local, sizeof local)->port(), -1);
    EXPECT_EQ(text(YSocketEndpoint::endpointWithSockaddr(&local, 2)->address()->path()), "");
}

TEST(YSocketAddress, BadPlatformStructures)
{
    LogCapture log;
    sockaddr_storage other{};
    other.ss_family = AF_APPLETALK;
    EXPECT_EQ(YSocketAddress::addressWithSockaddr(&other, sizeof other), nullptr);
    EXPECT_EQ(YSocketEndpoint::endpointWithSockaddr(&other, sizeof other), nullptr);
    int warnings = 0;
    for (const auto& record : log.records())
        warnings += record.tag == "YSocketAddressPosix" && record.level == 1 &&
                    record.message == "unknown address family";
    EXPECT_EQ(warnings, 2); // one per structure

    YSmartPtr<YSocketAddress> address = A("10.9.8.7");
    int32_t port = 99;
    EXPECT_EQ(address->setSockaddr(nullptr, 16, &port), -1);
    sockaddr_in in4{};
    in4.sin_family = AF_INET;
    EXPECT_EQ(address->setSockaddr(&in4, 0, &port), -1);
    EXPECT_EQ(address->setSockaddr(&in4, sizeof in4 - 1, &port), -1); // truncated
    EXPECT_EQ(address->setSockaddr(&other, sizeof other, &port), -1);
    EXPECT_EQ(text(address->stringValue()), "10.9.8.7"); // nothing stored is lost
    EXPECT_EQ(port, 99);
    EXPECT_EQ(YSocketAddress::addressWithSockaddrData(nullptr), nullptr);
}

TEST(YSocketAddress, LocalPathThatDoesNotFitGivesNoStructure)
{
    std::string fits(YSocketAddressPosix::maximumPathLength(), 'a');
    EXPECT_NE(YSocketEndpoint::endpointWithUnixPath(S(("/" + fits.substr(1)).c_str()))->sockaddrData(),
              nullptr);
    EXPECT_EQ(YSocketEndpoint::endpointWithUnixPath(S((fits + "b").c_str()))->sockaddrData(), nullptr);
    const YUniChar withZero[] = {u'/', u'a', 0, u'b'};
    auto path = YString::stringWithCharacters(withZero, 4);
    EXPECT_EQ(YSocketEndpoint::endpointWithUnixPath(path)->sockaddrData(), nullptr);
}

TEST(YSocketEndpoint, RefillInPlaceKeepsOtherHoldersValues)
{
    YSmartPtr<YSocketEndpoint> endpoint = YSocketEndpoint::endpointWithString(S("10.0.0.1"), 1);
    YSocketAddress* own = endpoint->address().get();
    sockaddr_in6 in6{};
    in6.sin6_family = AF_INET6;
    in6.sin6_port = htons(7000);
    in6.sin6_addr = in6addr_loopback;
    ASSERT_EQ(endpoint->setSockaddr(&in6, sizeof in6), 0);
    EXPECT_EQ(endpoint->address().get(), own); // the same object, refilled
    EXPECT_EQ(text(endpoint->description()), "::0001:7000");

    YSmartPtr<YSocketAddress> kept = endpoint->address();
    in6.sin6_port = htons(7001);
    in6.sin6_addr.s6_addr[0] = 0xfe;
    ASSERT_EQ(endpoint->setSockaddr(&in6, sizeof in6), 0);
    EXPECT_EQ(text(kept->stringValue()), "::0001"); // a holder's address does not change under it
    EXPECT_EQ(endpoint->port(), 7001);
    EXPECT_EQ(endpoint->setSockaddr(nullptr, 0), -1);
    EXPECT_EQ(endpoint->port(), 7001);
}

TEST(YSocketEndpoint, EqualityOrderAndURLs)
{
    auto e = [](const char* t, int32_t port) { return YSocketEndpoint::endpointWithString(S(t), port); };
    EXPECT_TRUE(e("10.0.0.1", 80)->isEqual(e("10.0.0.1", 80)));
    EXPECT_FALSE(e("10.0.0.1", 80)->isEqual(e("10.0.0.1", 81)));
    EXPECT_EQ(e("10.0.0.1", 80)->hash(), e("10.0.0.1", 80)->hash());
    EXPECT_EQ(e("10.0.0.1", 81)->compare(e("10.0.0.1", 80)), 1);
    EXPECT_EQ(e("10.0.0.1", 99)->compare(e("10.0.0.2", 80)), -1);
    EXPECT_EQ(e("host.example", 80), nullptr);
    EXPECT_TRUE(e("::1", 5)->copy()->isEqual(e("::1", 5)));

    auto fromURL = [](const char* t) { return YSocketEndpoint::endpointWithURL(YURL::URLWithString(S(t))); };
    EXPECT_TRUE(fromURL("ip://10.1.2.3:5900")->isEqual(e("10.1.2.3", 5900)));
    EXPECT_EQ(fromURL("ip://10.1.2.3")->port(), 0);
    EXPECT_EQ(fromURL("tcp://10.1.2.3:80"), nullptr);
    EXPECT_EQ(fromURL("ip://name.example:80"), nullptr);
    YSmartPtr<YSocketEndpoint> local = YSocketEndpoint::endpointWithUnixPath(S("/tmp/s"));
    EXPECT_TRUE(YSocketEndpoint::endpointWithURL(local->URL())->isEqual(local));
    EXPECT_TRUE(YSocketEndpoint::endpointWithURL(e("10.1.2.3", 22)->URL())->isEqual(e("10.1.2.3", 22)));
}

TEST(YHostEndpoint, CaseCountsAndDescription)
{
    auto h = [](const char* host, int32_t port) { return YHostEndpoint::endpointWithHost(S(host), port); };
    EXPECT_FALSE(h("Server.local", 5900)->isEqual(h("server.local", 5900)));
    EXPECT_TRUE(h("server.local", 5900)->isEqual(h("server.local", 5900)));
    EXPECT_FALSE(h("server.local", 5900)->isEqual(h("server.local", 5901)));
    EXPECT_EQ(text(h("server.local", 5900)->description()), "server.local:5900");
    EXPECT_EQ(h("x", 1)->copy(), nullptr);
    EXPECT_EQ(YHostEndpoint::endpointWithHost(nullptr, 1), nullptr);
}

} // namespace
