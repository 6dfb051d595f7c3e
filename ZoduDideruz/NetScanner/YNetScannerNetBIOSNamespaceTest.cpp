// The NetBIOS name scanner inside network namespaces made for the test: nmbd of Samba answers in
// the peer's namespace, a raw-socket reader there records the requests as they arrive, and
// nftables counts what the scanner's side sends and receives. Spacings and cycle waits run on
// the test clock.

#include "ZoduDideruz/NetScanner/NetScannerTestSupport.h"
#include "ZoduDideruz/NetScanner/YNetScannerNetBIOS.h"

#include "RizuDuvadudova/YLog.h"
#include "Tests/Support/ExternalTool.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/NetworkNamespace.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace netscanner_test;
using halvane::test::FakeClock;
using halvane::test::LogCapture;
using halvane::test::PeerNamespace;
using halvane::test::TestDaemon;

namespace {

constexpr const char* kTag = "YNetScannerNetBIOS";

bool waitForCount(const std::string& counter, int count)
{
    return waitUntil([&] { return nftCounted(counter) == count; });
}

bool waitForLog(const LogCapture& log, const std::string& text)
{
    return waitUntil([&] { return log.contains(kTag, kYLogLevelDebug, text); });
}

struct Request {
    std::string port;
    std::string payload;
};

// The reader's lines from the scanner's address (nmbd's own broadcasts reach it too): source
// port and payload in hex.
std::vector<Request> requests(const TestDaemon& reader)
{
    std::vector<Request> result;
    std::istringstream lines(reader.output());
    std::string sender, port, payload;
    while (lines >> sender >> port >> payload)
        if (sender == "10.77.0.1") result.push_back({port, payload});
    return result;
}

std::string hex(const YData* data)
{
    if (!data) return "<none>";
    static const char digits[] = "0123456789abcdef";
    std::string result;
    for (uint64_t i = 0; i < data->length(); ++i) {
        const uint8_t byte = static_cast<const uint8_t*>(data->bytes())[i];
        result += digits[byte >> 4];
        result += digits[byte & 15];
    }
    return result;
}

// A reply naming "OTHER", as a second answer or one from a stranger would be: header, question,
// one unique name with suffix 0x00, a unit id and empty statistics.
std::string otherReply()
{
    std::string reply = "00fa84000000000100000000"
                        "20434b";
    for (int i = 0; i < 30; ++i)
        reply += "41";
    reply += "0000210001"
             "00000000"
             "0041"
             "01"
             "4f54484552";
    for (int i = 0; i < 10; ++i)
        reply += "20";
    reply += "00"
             "0400"
             "112233445566";
    return reply + std::string(80, '0');
}

std::string peerScript(const char* name)
{
    return (halvane::test::sourceFolder(__FILE__) / "../../Tests/NetScanner" / name).string();
}

TEST(YNetScannerNetBIOSNamespace, NmbdsNamesAreTakenOnceAndLaterRepliesIgnored)
{
    HALVANE_RUN_IN_NAMESPACES();
    HALVANE_REQUIRE_TOOL("/usr/sbin/nmbd");
    HALVANE_REQUIRE_TOOL("/usr/bin/python3");
    PeerNamespace peer;
    ASSERT_TRUE(peer.entered());
    ASSERT_TRUE(peer.link());
    // A stranger's address, off the veth so that nmbd serves only 10.77.0.2.
    ASSERT_TRUE(peer.sh("ip addr add 10.77.0.3/32 dev lo"));
    // Unicast datagrams to the scanner's own (unprivileged) port, and the requests to a host that
    // is not there.
    ASSERT_TRUE(halvane::test::sh(
        "nft add table ip hv && nft add chain ip hv in '{ type filter hook input priority 0; }' && "
        "nft add chain ip hv out '{ type filter hook output priority 0; }' && "
        "nft add counter ip hv answers && nft add counter ip hv absent && "
        "nft add rule ip hv in ip daddr 10.77.0.1 udp dport '>= 1024' counter name answers && "
        "nft add rule ip hv out ip daddr 10.77.0.4 udp dport 137 counter name absent"));
    TestDaemon reader("netbios-reader");
    std::string started;
    peer.run([&] { started = startPeer(reader, "udp_reader.py", {"--port", "137"}); });
    ASSERT_EQ(started, "");
    TestDaemon nmbd("nmbd");
    ASSERT_EQ(startNmbd(peer, nmbd), "");

    // A quarter second into a whole second: the first request's id is 250.
    FakeClock clock(1000250000);
    LogCapture log;
    YSmartPtr<YNetScannerServer> named = YNetScannerServer::serverWithString(str("10.77.0.2"));
    YSmartPtr<YNetScannerServer> absent = YNetScannerServer::serverWithString(str("10.77.0.4"));
    YSmartPtr<YNetScannerNetBIOS> scanner = YMake<YNetScannerNetBIOS>();
    ASSERT_TRUE(scanner->isAvailable());
    YSmartPtr<Reports> reports = YMake<Reports>();
    reports->bind(scanner);
    scanner->setServers(YArray::arrayWithObjects({named, absent}));
    scanner->start();

    // nmbd answers at once; the answer is read while the second request waits for more than a
    // millisecond to pass.
    ASSERT_TRUE(reader.waitForText("output.log", "10.77.0.1 "));
    ASSERT_TRUE(waitUntil([&] { return reports->count.load() == 1; }));
    EXPECT_EQ(reports->servers().front(), named);
    EXPECT_TRUE(named->isNamed());
    EXPECT_EQ(text(named->netbiosName()), "WORKSTATION") << "the unique name, not the workgroup's";
    EXPECT_EQ(text(named->netbiosMessengerName()), "WORKSTATION    ");
    EXPECT_EQ(hex(named->macAddress()), "000000000000") << "nmbd reports no hardware address";
    EXPECT_EQ(nftCounted("absent"), 0);
    clock.advanceSeconds(0.002);
    // The answer came 0.25 s after the start second: the first wait shrinks from 3 to 2 s.
    ASSERT_TRUE(waitForLog(log, "cycle 1 sent, waiting 2 s"));
    EXPECT_EQ(nftCounted("absent"), 1);

    // A second answer from the named host and one from an address that is no record wait in the
    // socket until the next cycle reads them.
    ASSERT_FALSE(requests(reader).empty());
    const std::string port = requests(reader).front().port;
    for (const char* source : {"10.77.0.2", "10.77.0.3"})
        ASSERT_TRUE(peer.sh("/usr/bin/python3 " + peerScript("udp_send.py") + " " + source +
                            ":0 10.77.0.1:" + port + " " + otherReply()));
    ASSERT_TRUE(waitForCount("answers", 3)) << nftCounted("answers") << " to port " << port;
    clock.advanceSeconds(2.0);
    ASSERT_TRUE(waitForLog(log, "cycle 2 sent, waiting 5 s"));
    EXPECT_EQ(nftCounted("absent"), 2);
    clock.advanceSeconds(5.5);
    ASSERT_TRUE(waitForLog(log, "cycle 3 sent, waiting 7 s"));
    EXPECT_EQ(reports->finishedCount.load(), 0);
    clock.advanceSeconds(7.5);
    ASSERT_TRUE(reports->waitForFinished());
    EXPECT_EQ(reports->count.load(), 1) << "later answers are ignored";
    EXPECT_EQ(text(named->netbiosName()), "WORKSTATION");
    EXPECT_EQ(hex(named->macAddress()), "000000000000");
    EXPECT_FALSE(absent->isNamed());
    EXPECT_EQ(nftCounted("absent"), 3) << "asked once a cycle";

    const std::vector<Request> seen = requests(reader);
    ASSERT_EQ(seen.size(), 1u) << "a named host is asked no more: " << reader.output();
    std::string letters;
    for (int i = 0; i < 30; ++i)
        letters += "41";
    EXPECT_EQ(seen[0].payload, "00fa0010000100000000000020434b" + letters + "0000210001");
    scanner->stop();
}

TEST(YNetScannerNetBIOSNamespace, ASilentNetworkIsAskedThreeTimesWithGrowingWaits)
{
    HALVANE_RUN_IN_NAMESPACES();
    PeerNamespace peer;
    ASSERT_TRUE(peer.entered());
    ASSERT_TRUE(peer.link());
    ASSERT_TRUE(halvane::test::sh(
        "nft add table ip hv && nft add chain ip hv out '{ type filter hook output priority 0; }' && "
        "nft add counter ip hv requests && "
        "nft add rule ip hv out udp dport 137 counter name requests"));
    FakeClock clock;
    LogCapture log;
    YSmartPtr<YMutableArray> list = YMutableArray::array();
    for (int host = 1; host <= 254; ++host)
        list->addObject(YNetScannerServer::serverWithString(str("10.77.0." + std::to_string(host))));
    YSmartPtr<YNetScannerNetBIOS> scanner = YMake<YNetScannerNetBIOS>();
    YSmartPtr<Reports> reports = YMake<Reports>();
    reports->bind(scanner);
    scanner->setServers(list);
    const double begin = YNetScannerNow();
    scanner->start();

    double cycleStart = begin;
    for (int cycle = 1; cycle <= 3; ++cycle) {
        SCOPED_TRACE(cycle);
        // The first request of a cycle goes at once, each further one after more than 1 ms.
        ASSERT_TRUE(waitForCount("requests", 254 * (cycle - 1) + 1));
        const int wait = 3 * cycle;
        const std::string sent =
            "cycle " + std::to_string(cycle) + " sent, waiting " + std::to_string(wait) + " s";
        // Each step lets one more request go; a step that lands after the last one only brings
        // the end of the wait nearer, which the check below measures from the clock itself.
        for (int step = 0; step < 1000 && !log.contains(kTag, kYLogLevelDebug, sent); ++step) {
            clock.advanceSeconds(0.002);
            ASSERT_TRUE(waitForClockReads(clock, 2));
        }
        ASSERT_TRUE(waitForLog(log, sent));
        ASSERT_TRUE(waitForCount("requests", 254 * cycle));
        // Just before the wait is over nothing more goes out.
        clock.advanceSeconds(cycleStart + wait - 0.001 - YNetScannerNow());
        ASSERT_TRUE(waitForClockReads(clock));
        EXPECT_EQ(nftCounted("requests"), 254 * cycle);
        EXPECT_EQ(reports->finishedCount.load(), 0);
        clock.advanceSeconds(0.001);
        cycleStart += wait;
    }
    ASSERT_TRUE(reports->waitForFinished());
    EXPECT_EQ(nftCounted("requests"), 762);
    EXPECT_EQ(reports->count.load(), 0);
    EXPECT_FALSE(scanner->isRunning());
}

TEST(YNetScannerNetBIOS, StopDuringACyclesWaitEndsTheRunWithoutFinishing)
{
    FakeClock clock;
    LogCapture log;
    // Nothing listens on the loopback's port 137: the request goes unanswered.
    YSmartPtr<YNetScannerServer> local = YNetScannerServer::serverWithString(str("127.0.0.1"));
    YSmartPtr<YNetScannerNetBIOS> scanner = YMake<YNetScannerNetBIOS>();
    ASSERT_TRUE(scanner->isAvailable());
    YSmartPtr<Reports> reports = YMake<Reports>();
    reports->bind(scanner);
    scanner->setServers(YArray::arrayWithObject(local));
    scanner->start();
    ASSERT_TRUE(waitForLog(log, "cycle 1 sent, waiting 3 s"));
    // The test clock never reaches the end of the wait: only the cancel can end it.
    scanner->stop();
    EXPECT_FALSE(scanner->isRunning());
    EXPECT_TRUE(log.contains(kTag, kYLogLevelDebug, "Stopped NetBIOS "));
    EXPECT_EQ(reports->finishedCount.load(), 0);
    EXPECT_FALSE(local->isNamed());
}

} // namespace
