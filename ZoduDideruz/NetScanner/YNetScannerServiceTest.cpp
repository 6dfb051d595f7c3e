// The service probes against real listeners on loopback: Xvnc and small Python peers for the
// RFB banner, OpenSSH's server for the SSH banner, a Python HTTP peer for WS-Management. Each
// probe is polled by hand as the port scanner would; silence is measured on the test clock.

#include "ZoduDideruz/NetScanner/NetScannerTestSupport.h"
#include "ZoduDideruz/NetScanner/YNetScannerPort.h"
#include "ZoduDideruz/NetScanner/YNetScannerServiceAMT.h"
#include "ZoduDideruz/NetScanner/YNetScannerServiceRFB.h"

#include "RizuDuvadudova/YLog.h"
#include "Tests/Support/ExternalTool.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/VNCTestDisplay.h"
#include "ZoduDideruz/SSH/SSHTestServer.h"

#include <gtest/gtest.h>

#include <string>

using namespace netscanner_test;
using halvane::test::FakeClock;
using halvane::test::LogCapture;
using halvane::test::TestDaemon;

namespace {

std::string receivedText(const YNetScannerService* service)
{
    YSmartPtr<YMutableData> bytes = service->received();
    return std::string(static_cast<const char*>(bytes->bytes()), bytes->length());
}

std::string hexOf(const std::string& bytes)
{
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

TEST(YNetScannerServiceRFB, BannersScanAsTheVersionTheyName)
{
    struct Row {
        const char* banner;
        bool valid;
        int32_t major, minor;
    } rows[] = {
        {"RFB 003.008\n", true, 3, 8},  {"RFB 003.889\n", true, 3, 889}, {"RFB 004.001\n", true, 4, 1},
        {"RFB abc.def\n", false, 0, 0}, {"RFX 003.008\n", false, 0, 0},  {"SSH-2.0-Open", false, 0, 0},
        {"RFB 003.008", false, 0, 0}, // eleven bytes
    };
    for (const Row& row : rows) {
        int32_t major = 0, minor = 0;
        const std::string banner = row.banner;
        EXPECT_EQ(YNetScannerServiceRFB::parseBanner(reinterpret_cast<const uint8_t*>(banner.data()),
                                                     banner.size(), &major, &minor),
                  row.valid)
            << banner;
        EXPECT_EQ(major, row.major) << banner;
        EXPECT_EQ(minor, row.minor) << banner;
    }
}

TEST(YNetScannerServiceRFB, OddBannersFromAPeer)
{
    HALVANE_REQUIRE_TOOL("/usr/bin/python3");
    struct Row {
        const char* what;
        std::string send;
        const char* then;
        bool valid;
        int32_t major, minor;
        const char* log; // what the probe logged, empty for nothing
    } rows[] = {
        {"a three-digit minor", "RFB 003.889\n", "hold", true, 3, 889, ""},
        {"twelve other bytes", "HTTP/1.1 400", "hold", false, 0, 0, ""},
        {"no digits", "RFB abc.def\n", "hold", false, 0, 0, ""},
        {"five bytes, then the end", "RFB 0", "close", false, 0, 0, "error -103 reading from 127.0.0.1:"},
        {"five bytes, then a reset", "RFB 0", "reset", false, 0, 0, "error -106 reading from 127.0.0.1:"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        TestDaemon peer("rfb-banner");
        ASSERT_EQ(startPeer(peer, "banner_peer.py", {"--send", hexOf(row.send), "--then", row.then}), "");
        YSmartPtr<YNetScannerService> service = connectedService(YNetScannerService::kRFB, peer.port());
        ASSERT_TRUE(service);
        if (std::string(row.then) == "reset") {
            uint64_t written = 0;
            ASSERT_EQ(service->connection()->write("!", 1, &written, nullptr), kYResultOK);
        }
        LogCapture log;
        ASSERT_TRUE(drive(service));
        EXPECT_EQ(service->isValid(), row.valid);
        auto* rfb = YCastPtr<YNetScannerServiceRFB>(service.get());
        EXPECT_EQ(rfb->majorVersion(), row.major);
        EXPECT_EQ(rfb->minorVersion(), row.minor);
        EXPECT_EQ(receivedText(service), row.send.substr(0, 12));
        if (*row.log) EXPECT_TRUE(log.contains("YNetScannerService", kYLogLevelDebug, row.log));
    }
}

TEST(YNetScannerServiceRFB, ASilentPeerEndsAfterFiveSecondsOfSilence)
{
    HALVANE_REQUIRE_TOOL("/usr/bin/python3");
    TestDaemon peer("rfb-silent");
    ASSERT_EQ(startPeer(peer, "banner_peer.py"), "");
    FakeClock clock;
    YSmartPtr<YNetScannerService> service = connectedService(YNetScannerService::kRFB, peer.port());
    ASSERT_TRUE(service);
    LogCapture log;
    EXPECT_FALSE(service->poll(5.0));
    EXPECT_EQ(service->state(), YNetScannerService::kReading);
    clock.advanceSeconds(5.0);
    EXPECT_FALSE(service->poll(5.0));
    EXPECT_EQ(service->state(), YNetScannerService::kReading) << "five seconds exactly are not yet too long";
    clock.advanceSeconds(0.001);
    EXPECT_FALSE(service->poll(5.0));
    EXPECT_EQ(service->state(), YNetScannerService::kFinished);
    EXPECT_FALSE(service->isValid());
    const std::string expected = "timeout reading from 127.0.0.1:" + std::to_string(peer.port());
    EXPECT_TRUE(log.contains("YNetScannerService", kYLogLevelDebug, expected));
}

TEST(YNetScannerServiceRFB, XvncThroughThePortScannerIsVersion3Point8)
{
    using halvane::test::VNCTestDisplay;
    const std::vector<std::string> missing = VNCTestDisplay::missingTools(VNCTestDisplay::Server::Xvnc);
    HALVANE_REQUIRE(missing.empty(), "tool missing: " << (missing.empty() ? "" : missing.front()));
    VNCTestDisplay display;
    VNCTestDisplay::Options options;
    options.server = VNCTestDisplay::Server::Xvnc;
    ASSERT_TRUE(display.start(options)) << display.error();

    YSmartPtr<YNetScannerServer> server = record("127.0.0.1", {{YNetScannerService::kRFB, display.port()}});
    YSmartPtr<YNetScannerPort> scanner = YMake<YNetScannerPort>(false);
    YSmartPtr<Reports> reports = YMake<Reports>();
    reports->bind(scanner);
    scanner->setServers(YArray::arrayWithObject(server));
    scanner->start();
    ASSERT_TRUE(reports->waitForFinished());
    ASSERT_EQ(reports->count.load(), 1);
    auto* rfb = YCastPtr<YNetScannerServiceRFB>(server->services()->objectAtIndex(0));
    EXPECT_TRUE(rfb->isValid());
    EXPECT_EQ(rfb->majorVersion(), 3);
    EXPECT_EQ(rfb->minorVersion(), 8);
    EXPECT_EQ(rfb->state(), YNetScannerService::kClosed);
    EXPECT_FALSE(rfb->connection()) << "the scanner closed the probe's connection";
}

TEST(YNetScannerServiceSSH, OpenSSHPassesOnItsFirstFourBytes)
{
    HALVANE_REQUIRE_TOOL("sshd");
    halvane::test::ssh::SSHServer sshd;
    const std::string failure = sshd.start();
    ASSERT_EQ(failure, "");
    YSmartPtr<YNetScannerService> service = connectedService(YNetScannerService::kSSH, sshd.port());
    ASSERT_TRUE(service);
    ASSERT_TRUE(drive(service));
    EXPECT_TRUE(service->isValid());
    EXPECT_EQ(receivedText(service), "SSH-");
    // The rest of the banner ("2.0-OpenSSH_..." and its line end) waits unread.
    EXPECT_GT(service->connection()->bytesAvailable(), 4);
}

TEST(YNetScannerService, APlainPortIsValidOnceConnected)
{
    YSmartPtr<YNetScannerService> service =
        YNetScannerService::create(YNetScannerService::kPlainPort, 3389, false);
    service->setState(YNetScannerService::kConnected);
    EXPECT_FALSE(service->poll(5.0)) << "no I/O";
    EXPECT_TRUE(service->isValid());
    EXPECT_EQ(service->state(), YNetScannerService::kFinished);
}

TEST(YNetScannerServiceAMT, TheRequestIsTheGetOfWSManAndOnlyIntelsUnauthorizedConfirms)
{
    HALVANE_REQUIRE_TOOL("/usr/bin/python3");
    struct Row {
        const char* answer;
        bool valid;
        const char* version;
        bool endsAtOnce; // by the reply itself; else only by the silence time-out
    } rows[] = {
        {"amt", true, "11.8.50", true}, {"trailing", true, "11.8.50", true}, {"other401", false, "", false},
        {"ok", false, "", false},       {"noserver", false, "", false},      {"chatty", false, "", false},
        {"endless", false, "", true},   {"badstatus", false, "", true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.answer);
        TestDaemon peer("wsman");
        ASSERT_EQ(startPeer(peer, "wsman_peer.py", {"--answer", row.answer}), "");
        FakeClock clock;
        LogCapture log;
        YSmartPtr<YNetScannerService> service = connectedService(YNetScannerService::kAMT, peer.port());
        ASSERT_TRUE(service);
        auto* amt = YCastPtr<YNetScannerServiceAMT>(service.get());
        ASSERT_TRUE(amt);
        ASSERT_TRUE(drive(service, [&] { return amt->response() && amt->response()->isComplete(); }));
        if (!row.endsAtOnce) {
            // A reply that confirms nothing leaves the probe reading until the silence ends it.
            for (int i = 0; i < 20; ++i)
                service->poll(5.0);
            EXPECT_EQ(service->state(), YNetScannerService::kReading);
            clock.advanceSeconds(5.001);
            ASSERT_TRUE(drive(service));
            EXPECT_TRUE(
                log.contains("YNetScannerServiceAMT", kYLogLevelDebug, "timeout reading from 127.0.0.1:"));
        }
        EXPECT_EQ(service->state(), YNetScannerService::kFinished);
        EXPECT_EQ(service->isValid(), row.valid);
        EXPECT_EQ(text(amt->amtVersion()), *row.version ? row.version : "<none>");

        ASSERT_TRUE(peer.waitForText("requests", "----"));
        const std::string request = peer.readFile("requests");
        EXPECT_EQ(request.rfind("GET /wsman HTTP/1.1\r\n", 0), 0u) << request;
        EXPECT_NE(request.find("\r\nHost: 127.0.0.1:" + std::to_string(peer.port()) + "\r\n"),
                  std::string::npos)
            << request;
    }
}

TEST(YNetScannerServiceAMT, RequestTextForEachFamily)
{
    const uint8_t loopback6[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
    YSmartPtr<YData> v6 =
        YNetScannerServiceAMT::requestBytes(YSocketEndpoint::endpointWithIPv6(loopback6, 16992));
    ASSERT_TRUE(v6);
    const std::string bytes(static_cast<const char*>(v6->bytes()), v6->length());
    EXPECT_EQ(bytes.rfind("GET /wsman HTTP/1.1\r\n", 0), 0u) << bytes;
    EXPECT_NE(bytes.find("Host: [::0001]:16992\r\n"), std::string::npos) << bytes;
    EXPECT_FALSE(YNetScannerServiceAMT::requestBytes(nullptr));
}

} // namespace
