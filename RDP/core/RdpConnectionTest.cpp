// The connection sequence against xrdp, under standard RDP security at each encryption level and
// under TLS: negotiation, MCS, the channel joins in their order, the security exchange whose keys
// xrdp accepts, the Client Info, licensing as xrdp runs it, the capability exchange and
// finalization to the active state.

#include "RDP/core/RdpConnectionTestSupport.h"
#include "RDP/core/RdpLicense.h"
#include "RDP/core/RdpMcs.h"
#include "RDP/core/RdpNego.h"
#include "RDP/core/RdpSecurity.h"
#include "RDP/core/RdpTestPki.h"
#include "RDP/update/RdpUpdate.h"

#include "RizuDuvadudova/YLog.h"
#include "Tests/Support/ExternalTool.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/XrdpServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using halvane::test::LogCapture;
using halvane::test::rdp::logRecordsText;
using halvane::test::rdp::rdpPki;

constexpr double kTimeout = 20.0;
// The whole login window, a few hundred PDUs, takes seconds alone and much longer on a machine
// busy with parallel builds; the wait ends as soon as it is covered.
constexpr int kLoginScreenSeconds = 90;

class RdpConnectionSequenceTest : public halvane::test::rdp::RdpConnectionTest {
protected:
    void SetUp() override
    {
        HALVANE_REQUIRE_TOOL("xrdp");
        HALVANE_REQUIRE_TOOL("openssl");
        ASSERT_FALSE(halvane::test::rdp::rdpPkiFolder().empty());
        RdpConnectionTest::SetUp();
        useTestCredentials();
        for (const char* name : {"cliprdr", "rdpsnd", "drdynvc"}) {
            rdpChannelEntry& entry = settings->staticChannels[settings->staticChannelCount++];
            std::memset(&entry, 0, sizeof entry);
            std::strncpy(entry.name, name, sizeof entry.name);
        }
    }

    // The sessions xrdp's login window offers follow the channels.
    void startXrdp(const std::string& globals, const std::string& sessions = "")
    {
        xrdp = std::make_unique<halvane::test::XrdpServer>();
        ASSERT_EQ(xrdp->start("certificate=" + rdpPki("server.pem") + "\nkey_file=" + rdpPki("server.key") + "\n" +
                              globals + (globals.find("use_fastpath") == std::string::npos ? "\nuse_fastpath=both" : "") + "\nallow_channels=true\n[Channels]\ncliprdr=true\nrdpsnd=true\ndrdynvc=true" + sessions),
                  "");
        aimAt(xrdp->port());
    }

    // The "rdp -> N" transitions in order.
    static std::vector<int> states(const LogCapture& logs)
    {
        std::vector<int> seen;
        for (const auto& record : logs.records())
            if (record.tag == "rdp" && record.message.rfind("rdp -> ", 0) == 0)
                seen.push_back(std::stoi(record.message.substr(7)));
        return seen;
    }

    static std::vector<std::string> joins(const LogCapture& logs)
    {
        std::vector<std::string> seen;
        for (const auto& record : logs.records())
            if (record.tag == "mcs" && record.message.find("joined") != std::string::npos) seen.push_back(record.message);
        return seen;
    }


    std::unique_ptr<halvane::test::XrdpServer> xrdp;
};

TEST_F(RdpConnectionSequenceTest, ToTheActiveStateAtEachLevel)
{
    struct Case {
        const char* globals;
        uint32_t protocol;
        uint32_t method;
    } cases[] = {
        {"security_layer=rdp\ncrypt_level=low", kRdpProtocolRdp, kEncryptionMethod40Bit},
        {"security_layer=rdp\ncrypt_level=medium", kRdpProtocolRdp, kEncryptionMethod40Bit},
        {"security_layer=rdp\ncrypt_level=high", kRdpProtocolRdp, kEncryptionMethod128Bit},
        {"security_layer=rdp\ncrypt_level=fips", kRdpProtocolRdp, kEncryptionMethodFips},
        {"security_layer=tls", kRdpProtocolTls, kEncryptionMethodNone},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.globals);
        TearDown();
        SetUp();
        startXrdp(c.globals);
        LogCapture logs;
        EXPECT_EQ(rdp_run_connection(core, nullptr, kTimeout), 0) << xrdp->daemon().readFile("xrdp.log") << logRecordsText(logs);
        EXPECT_EQ(states(logs), (std::vector<int>{1, 4, 5, 7, 8, 9, 10}));
        EXPECT_EQ(joins(logs), (std::vector<std::string>{"user channel joined", "global channel joined",
                                                          "channel cliprdr joined", "channel rdpsnd joined",
                                                          "channel drdynvc joined"}));
        EXPECT_EQ(settings->chosenProtocol, c.protocol);
        EXPECT_EQ(core->license->state, kLicensingCompleted);
        EXPECT_EQ(core->security.encryptionOn, c.protocol == kRdpProtocolRdp);
        if (c.protocol == kRdpProtocolRdp) EXPECT_EQ(settings->encryptionMethod, c.method);
        EXPECT_EQ(settings->fastPathInputOn, c.method != kEncryptionMethodFips);
        rdp_core_disconnect(core);
    }
}

TEST_F(RdpConnectionSequenceTest, AServerCertificateRefusedEndsItBeforeTheClientInfo)
{
    settings->ignoreCert = false;
    startXrdp("security_layer=rdp\ncrypt_level=high");
    struct Case {
        bool accepted;
        YResult result;
    } cases[] = {{false, kYResultFail}, {true, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.accepted);
        ops->calls.clear();
        ops->certificateAccepted = c.accepted;
        LogCapture logs;
        EXPECT_EQ(rdp_run_connection(core, nullptr, kTimeout), c.result);
        EXPECT_EQ(ops->calls, std::vector<std::string>{"acceptServerCertificate 0"});
        EXPECT_EQ(core->state, c.accepted ? 10u : 5u);
        EXPECT_EQ(logs.contains("rdp", kYLogLevelDebug, "rdp -> 7"), c.accepted) << "no Client Info when refused";
        rdp_core_disconnect(core);
        TearDown();
        SetUp();
        settings->ignoreCert = false;
        aimAt(xrdp->port());
    }
}

// xrdp's own login screen, with every order and xrdp's bitmap compression off, arrives as bitmap
// updates: each rectangle's rows fill it exactly, together they cover the desktop, and every PDU
// is bracketed by paint begin and end; on the fast path and, with xrdp's fast-path output off, on
// the slow path, at 16 and 32 bits per pixel.
TEST_F(RdpConnectionSequenceTest, TheLoginScreenArrivesAsBitmapUpdates)
{
    struct Case {
        const char* fastPath;
        uint32_t depth;
    } cases[] = {{"both", 16}, {"both", 32}, {"input", 16}, {"input", 32}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.fastPath << " " << c.depth);
        TearDown();
        SetUp();
        std::memset(settings->drawingOrderSupport, 0, kRdpOrderSupportSize);
        // Without credentials xrdp shows its login window rather than trying a session.
        std::free(settings->password);
        settings->password = nullptr;
        settings->colorDepth = c.depth;
        settings->fastPathOutputOn = true;
        startXrdp(std::string("security_layer=tls\nbitmap_compression=false\nbitmap_cache=false\nmax_bpp=32\n") +
                  "use_fastpath=" + c.fastPath, "\n[Xvnc]\nname=Xvnc\nlib=libvnc.so\nusername=ask\npassword=ask\nip=127.0.0.1\nport=-1");
        LogCapture logs;
        int begins = 0, ends = 0, open = 0, misplaced = 0, badSizes = 0;
        std::vector<uint8_t> covered(size_t(1024) * 768);
        core->update->onPaintBegin.add([&] { ++begins, ++open; });
        core->update->onPaintEnd.add([&] { ++ends, --open; });
        core->update->onBitmapUpdate.add([&](const rdpBitmapUpdate& u) {
            if (open != 1) ++misplaced;
            for (uint32_t i = 0; i < u.numberRectangles; ++i) {
                const rdpBitmapData& r = u.rectangles[i];
                const uint32_t rowBytes = (r.width * ((r.bitsPerPixel + 7) / 8) + 3) & ~3u;
                if (r.compressed || r.bitsPerPixel != c.depth || r.bitmapLength != rowBytes * r.height) ++badSizes;
                for (uint32_t y = r.destTop; y <= r.destBottom && y < 768; ++y)
                    for (uint32_t x = r.destLeft; x <= r.destRight && x < 1024; ++x)
                        covered[y * 1024 + x] = 1;
            }
        });
        ASSERT_EQ(rdp_run_connection(core, nullptr, kTimeout), 0) << xrdp->daemon().readFile("xrdp.log");
        EXPECT_EQ(settings->fastPathOutputOn, std::string(c.fastPath) == "both");
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kLoginScreenSeconds);
        auto coveredAll = [&] { return std::count(covered.begin(), covered.end(), 1) == long(covered.size()); };
        while (!coveredAll() && std::chrono::steady_clock::now() < deadline) {
            bool arrived = false;
            ASSERT_GE(rdp_instance_check_fds(core, &arrived), 0) << logRecordsText(logs);
            if (!arrived) rdp_transport_wait(core->transport, 1.0);
        }
        EXPECT_TRUE(coveredAll()) << std::count(covered.begin(), covered.end(), 1) << " pixels covered\n"
                                  << xrdp->daemon().readFile("xrdp.log");
        EXPECT_GT(begins, 0);
        EXPECT_EQ(misplaced, 0);
        EXPECT_EQ(badSizes, 0);
        EXPECT_LE(begins - ends, 1);
        rdp_core_disconnect(core);
    }
}

} // namespace
