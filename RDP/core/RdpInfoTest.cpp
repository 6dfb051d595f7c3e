// The Client Info PDU decoded field by field by a Python reader of the protocol's layout, with the
// auto-reconnect verifier checked by Python's hmac; the time zone from a zone registered for the
// test; the Save Session Info PDU's lengths; and what goes out when nothing protects the password.

#include "RDP/core/RdpInfo.h"
#include "RDP/core/RdpConnectionTestSupport.h"
#include "RDP/core/RdpNego.h"
#include "RDP/core/RdpTimeZone.h"

#include "RizuDuvadudova/YClassFactory.h"
#include "RizuDuvadudova/YLog.h"
#include "Tests/Support/ExternalCommand.h"
#include "Tests/Support/ExternalTool.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/SourcePath.h"
#include "ZoduDideruz/AppServices/YTimeZone.h"
#include "ZoduDideruz/Sockets/Platform/Linux/YSocketPosix.h"
#include "ZoduDideruz/Sockets/YSocketOutputStream.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using halvane::test::hex;
using halvane::test::LogCapture;
using Bytes = std::vector<uint8_t>;

// Nine characters longer than the 31 the packet keeps, so a missing cut shows up in the
// comparison.
const char kStandardName[] = "Standard Time Zone Name Of Forty Letters";
const char kDaylightName[] = "Daylight Time Zone Name Of Forty Letters";

// A zone whose names are 40 characters long.
class RdpTestTimeZone : public YTimeZone {
public:
    static YObject* create() { return new RdpTestTimeZone; }
    void getTimeZoneInformation(YTimeZoneRecord* record) override
    {
        *record = {};
        // Negative on purpose: the packet carries it as an unsigned 32-bit value, which the reader
        // prints as 4294967236, that is 2^32 - 60.
        record->Bias = -60;
        std::strcpy(record->StandardName, kStandardName);
        std::strcpy(record->DaylightName, kDaylightName);
        record->StandardDate = {0, 10, 0, 5, 3, 0, 0, 0};
        record->DaylightDate = {0, 3, 0, 5, 2, 0, 0, 0};
        record->DaylightBias = uint32_t(-60);
    }
    YSmartPtr<YString> name() override { return YString::stringWithUTF8String("Test/Zone"); }
    YSmartPtr<YString> displayName() override { return name(); }
    YSmartPtr<YString> standardName() override { return YString::stringWithUTF8String(kStandardName); }
    YSmartPtr<YString> daylightName() override { return YString::stringWithUTF8String(kDaylightName); }
    int32_t bias() override { return -60; }
};

const YClassName kTestZoneName = "RdpTestTimeZone";

class RdpInfoTest : public halvane::test::rdp::RdpConnectionTest {
protected:
    static void SetUpTestSuite()
    {
        // Done once, before the first test, so the packets carry this zone's names and bias
        // whatever zone the machine is set to.
        YClassFactory::sharedFactory()->registerImplementation(kTestZoneName, YTimeZone::kClassName,
                                                               &RdpTestTimeZone::create, -1000);
    }

    void SetUp() override
    {
        // The base has to run first, since the settings changed below come from it.
        RdpConnectionTest::SetUp();
        // The settings hold a heap string, so the old one is freed before strdup replaces it.
        std::free(settings->username);
        settings->username = strdup("u");
        // 5 is the lowest revision for which info_put_packet adds the extended part.
        settings->rdpRevision = 5;
    }

    // Returns a copy of just the bytes written, up to the stream's position, so the result
    // outlives the stream and a decoder can notice surplus bytes at the end.
    Bytes packet(bool credentials = true)
    {
        YSmartPtr<wStream> s = YMake<wStream>();
        EXPECT_TRUE(s->initWithCapacity(2048));
        info_put_packet(s.get(), settings, credentials);
        return Bytes(s->data, s->data + ws_position(s.get()));
    }

    // Runs the Python reader on the bytes and returns what it prints, one field to a line. The
    // arguments pass the key and data from which it recomputes the reconnect verifier.
    std::string decoded(const Bytes& bytes, const std::string& arguments = "")
    {
        const std::string script = halvane::test::sourcePath("Tests/RDPPeer/client_info.py").string();
        return halvane::test::runOnBytes("/usr/bin/python3 " + script + " " + arguments, bytes);
    }

    // Version, logon id and verifier bytes all differ, so a field written in the wrong place would
    // be seen. The version and id come back in the line "client cookie 28 1 5".
    void setServerCookie()
    {
        rdpReconnectCookie* cookie = settings->serverReconnectCookie;
        cookie->cbLen = 28;
        cookie->version = 1;
        cookie->logonId = 5;
        for (int i = 0; i < 16; ++i)
            cookie->securityVerifier[i] = uint8_t(0xC0 + i);
    }
};

Bytes operator+(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The newline pins the end of the line, so "cookie 2" does not match "cookie 28". The start is not
// pinned.
bool has(const std::string& text, const std::string& line)
{
    return text.find(line + "\n") != std::string::npos;
}

TEST_F(RdpInfoTest, FieldsAsAReaderOfTheLayoutSeesThem)
{
    HALVANE_REQUIRE_TOOL("python3");
    std::string out = decoded(packet());
    // The seven fixed flags add up to 0x00010173, and 0x00080000 joins them because playback is
    // off.
    EXPECT_TRUE(has(out, "flags 0x00090173")) << out;
    // Lengths in the order domain, user, password, shell, directory; "u" is one UTF-16 unit, hence
    // 2.
    EXPECT_TRUE(has(out, "sizes 0 2 0 0 0")) << out;
    EXPECT_TRUE(has(out, "domain '' nul True")) << out;
    EXPECT_TRUE(has(out, "user 'u' nul True")) << out;
    // The path has 31 characters. With the NUL that is 32 units, or 64 bytes, because this length
    // counts the terminator.
    EXPECT_TRUE(has(out, "clientdir 64 'C:\\\\Windows\\\\System32\\\\mstscax.dll\\x00'")) << out;
    EXPECT_TRUE(has(out, "cookie 0")) << out;
    EXPECT_TRUE(has(out, "rest 0")) << out << "no cookie, no reserved words";

    // Only the no-playback bit should go, which takes 0x00090173 to 0x00010173.
    settings->soundPlayback = true;
    out = decoded(packet());
    EXPECT_TRUE(has(out, "flags 0x00010173")) << out;

    // A redirection cookie takes the password's place, less its last two bytes.
    std::free(settings->password);
    // A real password is set beside the cookie: 12 in the sizes would mean the password won, 32
    // means the cookie did.
    settings->password = strdup("secret");
    settings->redirectPasswordCookie = static_cast<uint8_t*>(std::malloc(34));
    // Each byte differs from its neighbours, so a shifted or wrongly cut copy cannot compare
    // equal. Bytes 33 and 34 are the ones expected to be missing.
    for (int i = 0; i < 34; ++i)
        settings->redirectPasswordCookie[i] = uint8_t(i + 1);
    settings->redirectPasswordCookieSize = 34;
    out = decoded(packet());
    EXPECT_TRUE(has(out, "sizes 0 2 32 0 0")) << out;
    Bytes first32;
    for (int i = 0; i < 32; ++i)
        first32.push_back(uint8_t(i + 1));
    EXPECT_TRUE(has(out, "password '" + hex(first32.data(), 32) + "' nul True")) << out;

    // The highest revision without the extended part. "rest 0" shows that nothing follows the last
    // of the five texts.
    settings->rdpRevision = 4;
    out = decoded(packet());
    EXPECT_EQ(out.find("family"), std::string::npos) << out;
    EXPECT_TRUE(has(out, "rest 0")) << out;
}

TEST_F(RdpInfoTest, ReconnectVerifierOverZerosOrTheClientRandom)
{
    HALVANE_REQUIRE_TOOL("python3");
    setServerCookie();
    const std::string key = hex(settings->serverReconnectCookie->securityVerifier, 16);
    struct Case {
        const char* name;
        uint32_t protocol;
        // The HMAC input expected for the case, in hex: 64 zero digits stand for 32 zero bytes.
        std::string data;
    } cases[] = {{"TLS", kRdpProtocolTls, std::string(64, '0')},
                 {"standard security", kRdpProtocolRdp, std::string()}};
    // The random is present in both cases, so the TLS case also shows that it is ignored there.
    settings->clientRandomBytes = static_cast<uint8_t*>(std::malloc(32));
    for (int i = 0; i < 32; ++i)
        settings->clientRandomBytes[i] = uint8_t(0x40 + i);
    settings->clientRandomSize = 32;
    // Filled in late because the random does not exist yet when the table is built.
    cases[1].data = hex(settings->clientRandomBytes, 32);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        settings->chosenProtocol = c.protocol;
        // Python computes the HMAC on its own from this key and data, so the check does not lean
        // on the code under test.
        const std::string out = decoded(packet(), key + " " + c.data);
        EXPECT_TRUE(has(out, "cookie 28")) << out;
        EXPECT_TRUE(has(out, "client cookie 28 1 5")) << out;
        EXPECT_TRUE(has(out, "verifier ok")) << out;
        EXPECT_TRUE(has(out, "reserved 0 0")) << out;
        EXPECT_TRUE(has(out, "rest 0")) << out;
    }
}

TEST_F(RdpInfoTest, TimeZoneNamesAreCutTo31Units)
{
    HALVANE_REQUIRE_TOOL("python3");
    YSmartPtr<wStream> s = YMake<wStream>();
    ASSERT_TRUE(s->initWithCapacity(256));
    ASSERT_TRUE(rdp_put_client_time_zone(s.get(), settings));
    EXPECT_EQ(ws_position(s.get()), kRdpTimeZoneLength);
    // Standard name: 31 UTF-16 units, then zeros to 64 bytes.
    std::string units;
    for (int i = 0; i < 31; ++i) {
        // The names are plain ASCII, so each little-endian UTF-16 unit is the letter followed by a
        // zero byte.
        const uint8_t unit[2] = {uint8_t(kStandardName[i]), 0};
        units += hex(unit, 2);
    }
    // 31 units take 62 bytes, and one zero unit fills the field to 64.
    units += std::string(2, '0') + std::string(2, '0');
    // The name starts after the 4-byte bias.
    EXPECT_EQ(hex(s->data + 4, 64), units);
    // The cut names are also stored in the settings, not just written to the stream.
    EXPECT_EQ(std::string(settings->timeZoneInfo->standardName), std::string(kStandardName, 31));
    EXPECT_EQ(std::string(settings->timeZoneInfo->daylightName), std::string(kDaylightName, 31));

    const std::string out = decoded(packet());
    EXPECT_TRUE(has(out, "timezone bias 4294967236 standard '" + std::string(kStandardName, 31) + "' daylight '" +
                             std::string(kDaylightName, 31) + "'"))
        << out;
}

TEST_F(RdpInfoTest, SaveSessionInfoLengths)
{
    // Puts the 32-bit little-endian type in front of a body; one byte of it is enough for the
    // types used here.
    auto typed = [](uint32_t type, Bytes body) {
        Bytes b = {uint8_t(type), 0, 0, 0};
        b.insert(b.end(), body.begin(), body.end());
        return b;
    };
    // cbLen 28, version 2 and logon id 9 make 12 bytes, and the resize adds the 16 verifier bytes
    // as 0xAB.
    Bytes cookie28 = {28, 0, 0, 0, 2, 0, 0, 0, 9, 0, 0, 0};
    cookie28.resize(28, 0xAB);
    Bytes cookie20 = cookie28;
    // Still 28 bytes long, so the length check passes and only the cbLen comparison can reject it.
    cookie20[0] = 20;
    auto extended = [&](const Bytes& cookie, size_t pad) {
        // A 2-byte length, the field bits with just the cookie's set, and the cookie's own 4-byte
        // length. The errors part is therefore never read here.
        Bytes b = {0x1C, 0, 1, 0, 0, 0, 28, 0, 0, 0};
        b.insert(b.end(), cookie.begin(), cookie.end());
        b.resize(b.size() + pad, 0);
        return b;
    };
    Bytes logonV2(576, 0);
    // Name lengths of 4 and 6 bytes at the offsets takeLogonV2 reads, so 10 bytes must follow the
    // fixed 576.
    logonV2[10] = 4;
    logonV2[14] = 6;
    struct Case {
        const char* name;
        Bytes pdu;
        bool read;
        // Many cases come in pairs one byte apart, with the exact length accepted and one byte
        // less refused. A null log means that no message is checked.
        const char* log;
    } cases[] = {
        {"logon version 1 of 576 bytes", typed(0, Bytes(576, 0)), true, nullptr},
        {"logon version 1 of 575 bytes", typed(0, Bytes(575, 0)), false, nullptr},
        {"logon version 2 with its names", typed(1, logonV2 + Bytes(10, 0)), true, nullptr},
        {"logon version 2 without all of its names", typed(1, logonV2 + Bytes(9, 0)), false, nullptr},
        {"plain notify", typed(2, Bytes(576, 0)), true, nullptr},
        {"extended with a cookie", typed(3, extended(cookie28, 570)), true, nullptr},
        {"extended without its padding", typed(3, extended(cookie28, 569)), false, nullptr},
        {"extended with a cookie of cbLen 20", typed(3, extended(cookie20, 570)), false,
         "ServerAutoReconnectCookie.cbLen != 28"},
        {"extended cut in its header", typed(3, Bytes(5, 0)), false, nullptr},
        {"no type", Bytes{3, 0}, false, nullptr},
        {"another type", typed(9, Bytes{}), true, nullptr},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        YSmartPtr<wStream> s = YMake<wStream>();
        s->initWithBuffer(c.pdu.data(), c.pdu.size(), false);
        LogCapture logs;
        EXPECT_EQ(info_take_save_session(core, s.get()), c.read);
        if (c.log) EXPECT_TRUE(logs.contains("infocpp", kYLogLevelDebug, c.log));
    }
    // The loop has already filled this cookie, so cbLen is cleared: the 28 below can come only
    // from this read.
    settings->serverReconnectCookie->cbLen = 0;
    Bytes pdu = typed(3, extended(cookie28, 570));
    YSmartPtr<wStream> s = YMake<wStream>();
    s->initWithBuffer(pdu.data(), pdu.size(), false);
    ASSERT_TRUE(info_take_save_session(core, s.get()));
    EXPECT_EQ(settings->serverReconnectCookie->cbLen, 28u);
    EXPECT_EQ(settings->serverReconnectCookie->version, 2u);
    EXPECT_EQ(settings->serverReconnectCookie->logonId, 9u);
    EXPECT_EQ(hex(settings->serverReconnectCookie->securityVerifier, 16), "abababababababababababababababab");
}

// Without TLS and without RDP encryption the Client Info leaves without the password.
TEST_F(RdpInfoTest, NoPasswordWhereNothingProtectsIt)
{
    HALVANE_REQUIRE_TOOL("python3");
    // What the connection writes to ends[0] is read back from ends[1], so the test sees the bytes
    // as they leave.
    int ends[2] = {-1, -1};
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0);
    YSmartPtr<YSocketPosix> socket = YMake<YSocketPosix>(ends[0], nullptr, 0);
    core->transport->output = YSocketOutputStream::streamWithSocket(socket.get());
    std::free(settings->password);
    settings->password = strdup("secret");
    // Turns the auto-logon bit into a second witness: 0x8 shows in the TLS flags and must vanish
    // together with the password.
    settings->autoLogon = true;
    struct Case {
        const char* name;
        uint32_t protocol;
        const char* sizes;
        const char* flags;
    } cases[] = {{"TLS", kRdpProtocolTls, "sizes 0 2 12 0 0", "flags 0x0009017b"},
                 {"standard security without encryption", kRdpProtocolRdp, "sizes 0 2 0 0 0", "flags 0x00090173"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        settings->chosenProtocol = c.protocol;
        LogCapture logs;
        ASSERT_TRUE(info_send_packet(core));
        uint8_t head[4];
        ASSERT_EQ(recv(ends[1], head, 4, MSG_WAITALL), 4);
        // Bytes 2 and 3 of the TPKT header give the whole packet's length, high byte first and
        // header included, so 4 bytes less remain to be read.
        Bytes pdu((head[2] << 8) | head[3]);
        std::memcpy(pdu.data(), head, 4);
        ASSERT_EQ(recv(ends[1], pdu.data() + 4, pdu.size() - 4, MSG_WAITALL), ssize_t(pdu.size() - 4));
        // 4 bytes of TPKT, 3 of X.224 and 8 of MCS come first. The security flags start at 15 and
        // the Client Info body at 19.
        EXPECT_EQ(hex(pdu.data() + 15, 4), "40000000") << "SEC_INFO_PKT";
        const std::string out = decoded(Bytes(pdu.begin() + 19, pdu.end()));
        EXPECT_TRUE(has(out, c.sizes)) << out;
        EXPECT_TRUE(has(out, c.flags)) << out;
        // The warning must appear without protection and must be absent under TLS, so both
        // directions are checked.
        EXPECT_EQ(logs.contains("infocpp", kYLogLevelDebug, "no password is sent"), c.protocol == kRdpProtocolRdp);
    }
    // Detaches the stream from the shared connection before its socket goes out of scope. ends[0]
    // was handed to YSocketPosix, so only the other end is closed here.
    core->transport->output = nullptr;
    close(ends[1]);
}

} // namespace
