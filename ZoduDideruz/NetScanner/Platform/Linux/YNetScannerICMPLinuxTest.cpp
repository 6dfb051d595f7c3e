// The ping scanner inside network namespaces made for the test: the scanner's namespace and a
// peer's joined by a veth pair. The peer answers echo requests itself (the kernel), reads them
// with a raw socket (a Python reader) and counts or drops them with nftables. Spacings are
// measured on the test clock.

#include "ZoduDideruz/NetScanner/Platform/Linux/YNetScannerICMPLinux.h"
#include "ZoduDideruz/NetScanner/NetScannerTestSupport.h"

#include "RizuDuvadudova/YLog.h"
#include "Tests/Support/ExternalTool.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/NetworkNamespace.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>

using namespace netscanner_test;
using halvane::test::FakeClock;
using halvane::test::PeerNamespace;
using halvane::test::TestDaemon;

namespace {

// The range is the lowest and highest group id allowed to open ICMP datagram sockets. The setting
// belongs to the current network namespace, so call this only after entering the test's own.
bool setPingGroups(const char* range)
{
    return halvane::test::sh(std::string("echo '") + range + "' > /proc/sys/net/ipv4/ping_group_range");
}

TEST(YICMPQueryLinux, EchoRequestIsSixtyFourBytesWithAValidChecksum)
{
    // As 16-bit words the sum is 0001 + f203 + f4f5 + f6f7 = 2ddf0; folding the carry gives ddf0 +
    // 2 = ddf2, whose complement is 220d.
    const uint8_t example[] = {0x00, 0x01, 0xf2, 0x03, 0xf4, 0xf5, 0xf6, 0xf7};
    EXPECT_EQ(YICMPQueryLinux::checksum(example, sizeof example), 0x220d) << "the worked example of RFC 1071";
    // An odd last byte counts as the high half of a word padded with zero: 0102 + 0300 = 0402.
    const uint8_t odd[] = {0x01, 0x02, 0x03};
    EXPECT_EQ(YICMPQueryLinux::checksum(odd, sizeof odd), static_cast<uint16_t>(~0x0402));

    for (bool timestamps : {false, true}) {
        // Both forms have an 8-byte header and 56 zero bytes, 64 in all; the timestamp form puts
        // 12 more bytes between them, which makes 76.
        std::vector<uint8_t> packet = YICMPQueryLinux::echoRequest(0x1234, timestamps);
        ASSERT_EQ(packet.size(), timestamps ? 76u : 64u);
        EXPECT_EQ(packet[0], 8);
        EXPECT_EQ(packet[1], 0);
        EXPECT_EQ(YICMPQueryLinux::checksum(packet.data(), packet.size()), 0)
            << "a valid checksum sums to zero";
        // Copied out and compared in host order, as the identifier goes into the packet without a
        // byte swap.
        uint16_t identifier;
        std::memcpy(&identifier, &packet[4], 2);
        EXPECT_EQ(identifier, 0x1234);
        EXPECT_EQ(packet[6] | packet[7], 0) << "sequence 0";
        const size_t zeros = timestamps ? 20 : 8;
        EXPECT_EQ(std::count(packet.begin() + zeros, packet.end(), 0), 56);
    }
}

// Three records take the three ways through the scan: answered after one request, never answered,
// and answered only from a foreign address. The clock is moved by hand, so the spacing between
// requests can be checked to the millisecond.
TEST(YNetScannerICMPLinux, AnsweredOnceSilentThriceAndRepliesFromStrangersIgnored)
{
    HALVANE_RUN_IN_NAMESPACES();
    HALVANE_REQUIRE_TOOL("/usr/bin/python3");
    PeerNamespace peer;
    ASSERT_TRUE(peer.entered());
    ASSERT_TRUE(peer.link());
    // Has to come before the scanner opens its socket: the kernel refuses an ICMP datagram socket
    // to a group outside the range.
    ASSERT_TRUE(setPingGroups("0 0"));
    // .2 answers; .3 drops every request; .4 does not answer itself, but the reader answers its
    // requests from .8, which is no record.
    ASSERT_TRUE(peer.sh(
        "ip addr add 10.77.0.3/24 dev hv1 && ip addr add 10.77.0.4/24 dev hv1 && "
        "nft add table ip hv && "
        "nft add chain ip hv in '{ type filter hook input priority 0; }' && "
        "nft add chain ip hv out '{ type filter hook output priority 0; }' && "
        "nft add counter ip hv echo2 && nft add counter ip hv echo3 && nft add counter ip hv echo4 && "
        "nft add rule ip hv in ip daddr 10.77.0.2 icmp type echo-request counter name echo2 && "
        "nft add rule ip hv in ip daddr 10.77.0.3 icmp type echo-request counter name echo3 drop && "
        "nft add rule ip hv in ip daddr 10.77.0.4 icmp type echo-request counter name echo4 && "
        "nft add rule ip hv out ip saddr 10.77.0.4 icmp type echo-reply drop"));
    // The reader must be listening in the peer's namespace before the scan starts, or it would
    // miss the first requests. An empty string from its start means that it runs.
    TestDaemon reader("icmp-reader");
    std::string started;
    peer.run([&] {
        started = startPeer(reader, "icmp_echo_reader.py", {"--answer-as", "10.77.0.4=10.77.0.8"});
    });
    ASSERT_EQ(started, "");

    // Put in place before the scanner runs, so that no time passes between requests except by the
    // advances below.
    FakeClock clock;
    halvane::test::LogCapture log;
    YSmartPtr<YNetScannerICMP> scanner = YNetScannerICMP::create();
    ASSERT_TRUE(scanner);
    ASSERT_TRUE(scanner->isAvailable());
    YSmartPtr<YNetScannerServer> answering = YNetScannerServer::serverWithString(str("10.77.0.2"));
    YSmartPtr<YNetScannerServer> silent = YNetScannerServer::serverWithString(str("10.77.0.3"));
    YSmartPtr<YNetScannerServer> stranger = YNetScannerServer::serverWithString(str("10.77.0.4"));
    YSmartPtr<Reports> reports = YMake<Reports>();
    reports->bind(scanner);
    scanner->setServers(YArray::arrayWithObjects({answering, silent, stranger}));
    const double begin = YNetScannerNow();
    scanner->start();

    ASSERT_TRUE(waitUntil([&] { return reports->count.load() == 1; }));
    EXPECT_EQ(reports->servers().front(), answering);
    EXPECT_TRUE(answering->isAlive());
    // Both first requests must have reached the peer before the clock moves.
    ASSERT_TRUE(waitUntil([&] { return nftCounted(peer, "echo4") == 1 && nftCounted(peer, "echo3") == 1; }));
    // Exactly one second later is not yet more than the spacing.
    clock.advanceSeconds(1.0);
    // The scanner has to look at the advanced clock first; otherwise a count of 1 would only show
    // that it had not come round yet.
    ASSERT_TRUE(waitForClockReads(clock));
    EXPECT_EQ(silent->probeCount(), 1);
    // Now 1.001 seconds have passed since the first request, just over the spacing, so the second
    // one is due.
    clock.advanceSeconds(0.001);
    ASSERT_TRUE(waitUntil([&] { return silent->probeCount() == 2 && stranger->probeCount() == 2; }));
    EXPECT_NEAR(silent->lastProbeTime() - begin, 1.001, 1e-6);
    // Measured from the second request at 1.001, the third falls at 2.002.
    clock.advanceSeconds(1.001);
    // The third request is the last: the run ends right after it, with no more time passing.
    ASSERT_TRUE(reports->waitForFinished());
    EXPECT_NEAR(silent->lastProbeTime() - begin, 2.002, 1e-6);
    EXPECT_EQ(silent->probeCount(), 3);
    EXPECT_EQ(stranger->probeCount(), 3);
    EXPECT_EQ(answering->probeCount(), 1) << "an answered host is asked no more";
    EXPECT_EQ(nftCounted(peer, "echo2"), 1);
    // The rule counts before it drops, so the requests that .3 never sees are counted too.
    EXPECT_EQ(nftCounted(peer, "echo3"), 3);
    // The peer's kernel gets these requests and replies; only its replies are dropped, on the way
    // out.
    EXPECT_EQ(nftCounted(peer, "echo4"), 3);
    EXPECT_FALSE(silent->isAlive());
    EXPECT_FALSE(stranger->isAlive()) << "answers from an address that is no record are dropped";
    EXPECT_TRUE(
        log.contains("YNetScannerICMPLinux", kYLogLevelDebug, "answer from 10.77.0.8, which is no record"));
    EXPECT_EQ(reports->count.load(), 1);

    // What reached the peer, as its raw socket read it: 1 + 3 requests for the two it did not drop.
    ASSERT_TRUE(reader.waitForContent(
        "output.log", [](const std::string& log) { return std::count(log.begin(), log.end(), '\n') >= 4; }));
    // Each line holds the sender's address and the ICMP message in hex, parted by white space.
    std::istringstream lines(reader.output());
    std::string sender, message;
    int requests = 0;
    while (lines >> sender >> message) {
        ++requests;
        EXPECT_TRUE(sender == "10.77.0.1") << sender;
        ASSERT_EQ(message.size(), 128u) << "64 bytes";
        // Two digits stand for one byte, so byte n starts at digit 2n: the sequence (byte 6) at
        // digit 12, the data (byte 8) at digit 16.
        EXPECT_EQ(message.substr(0, 4), "0800") << "type 8, code 0";
        EXPECT_EQ(message.substr(12, 4), "0000") << "sequence 0";
        EXPECT_EQ(message.substr(16), std::string(112, '0')) << "56 zero bytes";
        std::vector<uint8_t> bytes;
        for (size_t i = 0; i < message.size(); i += 2)
            bytes.push_back(static_cast<uint8_t>(std::stoi(message.substr(i, 2), nullptr, 16)));
        // The checksum is taken over the whole message as received. The identifier is not
        // compared, because Linux puts its own into requests sent through a datagram ICMP socket.
        EXPECT_EQ(YICMPQueryLinux::checksum(bytes.data(), bytes.size()), 0) << message;
    }
    EXPECT_EQ(requests, 4);
}

// The first half asks for availability before and after the group is let in; the second keeps a
// run alive with nothing but a record that has no address yet.
TEST(YNetScannerICMPLinux, AvailableOnlyWhereTheGroupMayPingAndARecordStillResolvingWaits)
{
    HALVANE_RUN_IN_NAMESPACES();
    ASSERT_TRUE(halvane::test::sh("ip link set lo up"));
    // A new namespace lets no group ping ("1 0"); only the groups mapped into the test's user
    // namespace (its root group) can be let in.
    YSmartPtr<YNetScannerICMP> forbidden = YNetScannerICMP::create();
    ASSERT_TRUE(forbidden);
    EXPECT_FALSE(forbidden->isAvailable());
    ASSERT_TRUE(setPingGroups("0 0"));
    YSmartPtr<YNetScannerICMP> scanner = YNetScannerICMP::create();
    EXPECT_TRUE(scanner->isAvailable());

    // A name, not an address: the record counts as resolving until the test itself says otherwise
    // below.
    YSmartPtr<YNetScannerServer> pending = YNetScannerServer::serverWithString(str("nas"));
    YSmartPtr<YNetScannerServer> local = YNetScannerServer::serverWithString(str("127.0.0.1"));
    YSmartPtr<Reports> reports = YMake<Reports>();
    reports->bind(scanner);
    scanner->setServers(YArray::arrayWithObjects({pending, local}));
    scanner->start();
    ASSERT_TRUE(waitUntil([&] { return reports->count.load() == 1; }));
    EXPECT_TRUE(local->isAlive());
    // The wait is expected to time out: for 0.3 seconds the unresolved record marks every pass as
    // pending, so the run pauses and goes round again.
    EXPECT_FALSE(waitUntil([&] { return !scanner->isRunning(); }, 0.3)) << "the name may still resolve";
    // With neither an address nor a resolution to wait for, the record no longer marks the pass as
    // pending, and the run can end.
    pending->setResolving(false);
    ASSERT_TRUE(reports->waitForFinished());
    // A record without an address is left before a request is noted, so waiting uses up none of
    // its requests.
    EXPECT_EQ(pending->probeCount(), 0);
}

} // namespace
