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

#include "RizuDuvadudova/YLog.h"
#include "Tests/Support/ExternalTool.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/XrdpServer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using halvane::test::LogCapture;
using halvane::test::rdp::rdpPki;

constexpr double kTimeout = 20.0;

class RdpConnectionSequenceTest : public halvane::test::rdp::RdpConnectionTest {
protected:
    void SetUp() override
    {
        HALVANE_REQUIRE_TOOL("xrdp");
        HALVANE_REQUIRE_TOOL("openssl");
        ASSERT_FALSE(halvane::test::rdp::rdpPkiFolder().empty());
        RdpConnectionTest::SetUp();
        std::free(settings->username);
        settings->username = strdup("tester");
        std::free(settings->password);
        settings->password = strdup("not-a-real-password");
        settings->negotiateSecurity = true;
        settings->allowRdpSecurity = true;
        settings->allowTlsSecurity = true;
        settings->allowNlaSecurity = false;
        settings->ignoreCert = true;
        for (const char* name : {"cliprdr", "rdpsnd", "drdynvc"}) {
            rdpChannelEntry& entry = settings->staticChannels[settings->staticChannelCount++];
            std::memset(&entry, 0, sizeof entry);
            std::strncpy(entry.name, name, sizeof entry.name);
        }
    }

    void startXrdp(const std::string& globals)
    {
        xrdp = std::make_unique<halvane::test::XrdpServer>();
        ASSERT_EQ(xrdp->start("certificate=" + rdpPki("server.pem") + "\nkey_file=" + rdpPki("server.key") + "\n" +
                              globals + "\nuse_fastpath=both\nallow_channels=true\n[Channels]\ncliprdr=true\nrdpsnd=true\ndrdynvc=true"),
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

    static std::string text(const LogCapture& logs)
    {
        std::string all;
        for (const auto& record : logs.records())
            all += record.tag + ": " + record.message + "\n";
        return all;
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
        EXPECT_EQ(rdp_run_connection(core, nullptr, kTimeout), 0) << xrdp->daemon().readFile("xrdp.log") << text(logs);
        EXPECT_EQ(states(logs), (std::vector<int>{1, 4, 5, 7, 8, 9, 10}));
        EXPECT_EQ(joins(logs), (std::vector<std::string>{"user channel joined", "global channel joined",
                                                          "channel cliprdr joined", "channel rdpsnd joined",
                                                          "channel drdynvc joined"}));
        EXPECT_EQ(settings->chosenProtocol, c.protocol);
        EXPECT_EQ(core->license->state, kLicensingCompleted);
        EXPECT_EQ(core->encryptionOn, c.protocol == kRdpProtocolRdp);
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

} // namespace
