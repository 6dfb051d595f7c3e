// Licensing against a Python peer written from the licensing protocol's description (the peer
// decrypts the premaster secret by pow and checks the platform challenge response), and the
// licensing reader on crafted PDUs that claim more than they hold.

#include "RDP/core/RdpLicense.h"
#include "RDP/update/RdpCertificateTestSupport.h"
#include "RDP/core/RdpInfo.h"
#include "RDP/core/RdpNego.h"
#include "RDP/core/RdpPduBytesForTests.h"
#include "RDP/core/RdpPeerTestSupport.h"

#include "RizuDuvadudova/YLog.h"
#include "Tests/Support/LogCapture.h"
#include "ZoduDideruz/AppServices/YDeviceInfo.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using halvane::test::LogCapture;
using Bytes = std::vector<uint8_t>;
using halvane::test::rdp::joined;
using halvane::test::rdp::putU16;
using halvane::test::rdp::serverPdu;
using halvane::test::rdp::word;

class RdpLicenseTest : public halvane::test::rdp::RdpSecurityPeerTest {
protected:
    void SetUp() override
    {
        HALVANE_REQUIRE_TOOL("python3");
        RdpSecurityPeerTest::SetUp();
        std::free(settings->username);
        settings->username = nullptr;
        std::free(settings->clientComputerName);
        settings->clientComputerName = strdup("HOSTNAME");
        settings->chosenProtocol = kRdpProtocolTls;
    }

    // Sends the Client Info, then hands the peer's PDUs to the licensing state until it is left;
    // the last delivery's result.
    int32_t runLicensing(const std::string& mode)
    {
        YSmartPtr<YDeviceInfo> info = YDeviceInfo::sharedInfo();
        YSmartPtr<YString> uid = info ? info->deviceUID() : nullptr;
        connectToPeer(mode, uid ? uid->UTF8String() : "");
        EXPECT_TRUE(info_send_packet(core));
        core->state = kRdpStateLicensing;
        int32_t result = 0;
        for (int round = 0; round < 5 && core->state == kRdpStateLicensing && result == 0; ++round) {
            wStream* pdu = readPdu();
            if (!pdu) return -2;
            result = rdp_transport_delivery(core->transport, pdu, core);
        }
        rdp_transport_drop_streams(core->transport);
        return result;
    }
};

bool has(const std::string& text, const std::string& line)
{
    return text.find(line + "\n") != std::string::npos;
}

TEST_F(RdpLicenseTest, NewLicenseRequestAndPlatformChallenge)
{
    ASSERT_EQ(runLicensing("license:full"), 0);
    EXPECT_EQ(core->state, kRdpStateCapabilityExchange);
    EXPECT_EQ(core->license->state, kLicensingCompleted);
    const std::string results = peerResults();
    EXPECT_TRUE(has(results, "new license request type 0x13 flags 0x0080 size 210 algorithm 1 platform 0x04010000"))
        << results;
    EXPECT_TRUE(has(results, "premaster type 2 length 136 zero tail True")) << results;
    EXPECT_TRUE(has(results, "user b'username\\x00' machine b'HOSTNAME\\x00'")) << results;
    EXPECT_TRUE(has(results, "response type 0x15")) << results;
    EXPECT_TRUE(has(results, "challenge echoed True hwid type 1 hwid True mac True")) << results;
}

TEST_F(RdpLicenseTest, AnEmptyCertificateTakesTheOneOfTheGccExchange)
{
    ASSERT_EQ(runLicensing("license:emptycert"), 0);
    EXPECT_EQ(core->license->state, kLicensingCompleted);
    EXPECT_EQ(core->license->keyModulusSize, 128u);
    EXPECT_TRUE(has(peerResults(), "premaster type 2 length 136 zero tail True"));
}

TEST_F(RdpLicenseTest, ErrorAlerts)
{
    struct Case {
        const char* mode;
        int32_t result;
        uint32_t state;
    } cases[] = {{"license:alert:7:2", 0, kRdpStateCapabilityExchange},
                 {"license:alert:3:1", -1, kRdpStateLicensing}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        TearDown();
        SetUp();
        LogCapture logs;
        EXPECT_EQ(runLicensing(c.mode), c.result);
        EXPECT_EQ(core->state, c.state);
        EXPECT_EQ(logs.contains("rdpConnection", kYLogLevelDebug, "license connection sequence aborted.\n"),
                  c.result < 0);
        EXPECT_TRUE(has(peerResults(), "client sent 0 bytes"));
    }
}

// Licensing PDUs made by hand; the answers would go to a transport without streams.
class RdpLicenseReaderTest : public halvane::test::rdp::RdpConnectionTest {};

Bytes blob(uint16_t type, const Bytes& data, int length = -1)
{
    Bytes b;
    putU16(b, type);
    putU16(b, length < 0 ? uint32_t(data.size()) : uint32_t(length));
    return joined({b, data});
}

Bytes licensePdu(uint8_t type, const Bytes& body)
{
    Bytes preamble = {type, 3};
    putU16(preamble, uint32_t(4 + body.size()));
    return serverPdu(joined({preamble, body}), 1003, 0x0080);
}

Bytes productInfo(uint32_t companyLength = 4)
{
    return joined({word(0x60000), word(companyLength), Bytes{'P', 0, 0, 0}, word(2), Bytes{'A', 0}});
}

Bytes request(const Bytes& info, const Bytes& certificate, const Bytes& scopes)
{
    return licensePdu(1, joined({Bytes(32, 0x11), info, blob(13, word(1)), blob(3, certificate), scopes}));
}

TEST_F(RdpLicenseReaderTest, ClaimsBeyondThePdu)
{
    halvane::test::rdp::ProprietaryCertificate small;
    small.modulusLength = 32;
    const Bytes smallKey = small.bytes();
    const Bytes oneScope = joined({word(1), blob(14, Bytes{'s', 0})});
    Bytes flow = {0x00, 0x80, 0x00, 0x41, 0x01, 0x00, 0xEA, 0x03};
    struct Case {
        const char* name;
        Bytes pdu;
        bool taken;
        const char* log;
    } cases[] = {
        {"unknown message type", licensePdu(7, Bytes{}), false, "invalid bMsgType:7\n"},
        {"company name beyond the PDU", request(productInfo(0xFFFFFFF0), {}, oneScope), false, nullptr},
        {"certificate blob beyond the PDU",
         licensePdu(1, joined({Bytes(32, 0x11), productInfo(), blob(13, word(1)), blob(3, Bytes(4, 0), 300)})), false,
         nullptr},
        {"scope count beyond the PDU", request(productInfo(), {}, joined({word(0x40000000), blob(14, Bytes{'s'})})), false,
         nullptr},
        {"license server key below the bounds", request(productInfo(), smallKey, oneScope), false,
         "license server"},
        {"no certificate anywhere", request(productInfo(), {}, oneScope), false, nullptr},
        {"error alert cut short", licensePdu(0xFF, word(7)), false, nullptr},
        {"platform challenge blob beyond the PDU", licensePdu(2, joined({word(0), blob(9, Bytes(2, 0), 40)})), false,
         nullptr},
        {"new license", licensePdu(3, Bytes{}), true, nullptr},
        {"flow PDU in the licensing state", serverPdu(flow), true, nullptr},
        {"unknown share control type in the licensing state", serverPdu(Bytes{6, 0, 0x15, 0, 0xEA, 0x03}), false,
         "Unexpected license packet.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        core->license->state = kLicensingAwaiting;
        Bytes bytes = c.pdu;
        YSmartPtr<wStream> s = YMake<wStream>();
        s->initWithBuffer(bytes.data(), bytes.size(), false);
        LogCapture logs;
        EXPECT_EQ(licensing_take_pdu(core->license, s.get()), c.taken);
        if (c.log) EXPECT_TRUE(logs.contains("license", kYLogLevelDebug, c.log));
    }
}

} // namespace
