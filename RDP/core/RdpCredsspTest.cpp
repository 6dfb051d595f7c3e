// NLA against the CredSSP acceptor of the Python RDP peer (Python's ssl for TLS, the MS-CSSP
// structures in pyasn1, NTLM through python-gssapi over gss-ntlmssp): the three legs, the public
// key echo, the credentials the acceptor unwraps, the server's error codes and what they give,
// a version-2 acceptor, an echo of another key and an echo of the wrong size, and credentials
// asked of the session. The TSRequest reader on malformed input, as a table.

#include "RDP/core/RdpCredssp.h"
#include "RDP/core/RdpConnectionTestSupport.h"
#include "RDP/core/RdpNego.h"
#include "RDP/core/RdpTestPki.h"

#include "RizuDuvadudova/YLog.h"
#include "Tests/Support/ExternalTool.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/LoopbackPort.h"
#include "Tests/Support/SourcePath.h"
#include "Tests/Support/TestDaemon.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using halvane::test::LogCapture;
using halvane::test::TestDaemon;
using halvane::test::rdp::rdpPki;

constexpr double kTimeout = 20.0;

class RdpCredsspTest : public halvane::test::rdp::RdpConnectionTest {
protected:
    // The tool and key folder checks come before the base SetUp, so nothing of the connection is
    // built when they stop the test.
    void SetUp() override
    {
        HALVANE_REQUIRE_TOOL("python3");
        HALVANE_REQUIRE_TOOL("openssl");
        ASSERT_FALSE(halvane::test::rdp::rdpPkiFolder().empty());
        RdpConnectionTest::SetUp();
    }
    void TearDown() override
    {
        // The negotiation object was created over core->transport, so this reference is dropped
        // before the base fixture tears down.
        nego = nullptr;
        RdpConnectionTest::TearDown();
    }

    // The acceptor knows TESTDOM\alice with "Secret-1".
    void startAcceptor(const std::string& variant)
    {
        // The port is chosen here and handed both to the peer and to aimAt, so the two ends agree
        // on it. The function must stay void because ASSERT_EQ returns from it without a value.
        const int port = halvane::test::freeLoopbackPort();
        peer = std::make_unique<TestDaemon>("rdp-credssp-peer");
        // The users file is written before start, since its path is one of the peer's arguments.
        peer->writeFile("users", "TESTDOM:alice:Secret-1\n");
        // An empty variant gives plain "credssp"; "error:0xC000006D" gives
        // "credssp:error:0xC000006D".
        const std::string mode = variant.empty() ? "credssp" : "credssp:" + variant;
        ASSERT_EQ(peer->start({"/usr/bin/python3", halvane::test::sourcePath("Tests/RDPPeer/rdp_peer.py"),
                               std::to_string(port), mode, rdpPki("server.pem"), rdpPki("server.key"),
                               peer->path("users")},
                              port),
                  "");
        aimAt(port);
        // The peer presents the test PKI's certificate, so certificate checking is turned off; the
        // public key echo is still exercised.
        settings->ignoreCert = true;
        settings->nlaEnabled = true;
        setText(&settings->username, "alice");
        setText(&settings->domain, "TESTDOM");
        setText(&settings->password, "Secret-1");
    }

    // The field owns a malloc'd string: the old one is freed and a strdup copy takes its place, or
    // null when text is null. The text must not point into the field's own string, which is gone
    // before the copy is made.
    static void setText(char** field, const char* text)
    {
        std::free(*field);
        *field = text ? strdup(text) : nullptr;
    }

    // Needs startAcceptor first, because the target is built from settings->port. Each call stores
    // a new negotiation object in nego, and the result is returned unjudged so that tests can
    // expect failures too.
    YResult connect()
    {
        nego = rdp_nego_create(core->transport);
        YSmartPtr<YString> host = YString::stringWithUTF8String("127.0.0.1");
        rdp_nego_set_target(
            nego.get(), YHostEndpoint::endpointWithHost(host.get(), int32_t(settings->port)).get(), nullptr);
        rdp_nego_set_negotiation_enabled(nego.get(), true);
        rdp_nego_enable_nla(nego.get(), true);
        return rdp_nego_connect(nego.get(), kTimeout);
    }

    // The newline ties the match to the end of a line, so "client version 3" is not satisfied by
    // "client version 30". It waits because the peer writes the file from its own process.
    bool recorded(const std::string& line) { return peer->waitForText("requests.txt", line + "\n"); }

    std::unique_ptr<TestDaemon> peer;
    YSmartPtr<rdpNego> nego;
};

TEST_F(RdpCredsspTest, ThreeLegsEchoAndCredentials)
{
    startAcceptor("");
    ASSERT_EQ(connect(), 0);
    EXPECT_EQ(settings->chosenProtocol, kRdpProtocolNla);
    EXPECT_TRUE(recorded("client version 3"));
    EXPECT_TRUE(recorded("public key matches"));
    EXPECT_TRUE(recorded("creds 1 TESTDOM|alice|Secret-1"));
}

TEST_F(RdpCredsspTest, ServerErrorCodes)
{
    // Each refusal of the credentials names itself; other codes leave the text to the caller.
    struct Case {
        const char* code;
        YResult result;
        // True in exactly the rows that end in kRdpNlaAuthenticationFailed; the two other results
        // must not log the general failure line.
        bool failureLog;
        // Null means that lastResultText must still be unset after the attempt.
        const char* text;
    } cases[] = {
        {"0xC000006D", kRdpNlaAuthenticationFailed, true, "the server refused the user name or password"},
        {"0xC0000224", kRdpNlaPasswordMustChange, false, "the account's password has expired and must be changed"},
        {"0xC0000071", kRdpNlaAuthenticationFailed, true, "the account's password has expired and must be changed"},
        {"0xC0000234", kRdpNlaAuthenticationFailed, true, "the account is locked"},
        {"0xC0000072", kRdpNlaAuthenticationFailed, true, "the account is disabled"},
        {"0xC000006F", kRdpNlaAuthenticationFailed, true, "the account may not log on at this time or from this computer"},
        {"0xC000005E", kRdpNlaNoLogonServers, false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        startAcceptor(std::string("error:") + c.code);
        LogCapture logs;
        // The core outlives the round, so a text left by the previous code would otherwise satisfy
        // or break the checks below.
        core->result.lastResultText = nullptr;
        EXPECT_EQ(connect(), c.result);
        if (c.text) {
            ASSERT_TRUE(core->result.lastResultText);
            EXPECT_STREQ(core->result.lastResultText->UTF8String(), c.text);
        } else {
            EXPECT_FALSE(core->result.lastResultText);
        }
        EXPECT_EQ(
            logs.contains("rdpTransport", kYLogLevelDebug, "Authentication failure, check credentials."),
            c.failureLog);
        // The log prints the code without its prefix, so + 2 skips "0x": "0xC000006D" is looked
        // for as "C000006D".
        EXPECT_TRUE(logs.contains("nla", kYLogLevelDebug,
                                  std::string("SPNEGO failed with NTSTATUS: ") + (c.code + 2)));
        rdp_nego_disconnect(nego.get());
    }
}

// The peer's record shows that the exchange completes at the lower version. The ignored field is
// pinned down by the reader table below, where the same bytes FF FF in [4] give 0 for version 2
// and -1 for version 3.
TEST_F(RdpCredsspTest, VersionTwoAcceptorLowersTheVersionAndItsErrorFieldIsNotRead)
{
    startAcceptor("v2");
    ASSERT_EQ(connect(), 0);
    EXPECT_TRUE(recorded("creds 1 TESTDOM|alice|Secret-1"));
}

TEST_F(RdpCredsspTest, EchoOfAnotherKeyOrOfTheWrongSizeSendsNoCredentials)
{
    struct Case {
        const char* variant;
        const char* log;
        bool decrypted;
    } cases[] = {
        {"otherkey", "Could not verify server's public key echo", true},
        {"long", "unexpected pubKeyAuth buffer size:", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.variant);
        startAcceptor(c.variant);
        LogCapture logs;
        EXPECT_EQ(connect(), kRdpNlaAuthenticationFailed);
        EXPECT_TRUE(logs.contains("nla", kYLogLevelDebug, c.log));
        EXPECT_TRUE(logs.contains("nla", kYLogLevelDebug, "Could not verify public key echo!"));
        // Shows that the refusal came from the size or key comparison and not from a failed
        // decryption.
        EXPECT_FALSE(logs.contains("nla", kYLogLevelDebug, "DecryptMessage failure"));
        // That no credentials came can be told only once the connection is over, so the disconnect
        // precedes the wait.
        rdp_nego_disconnect(nego.get());
        EXPECT_TRUE(recorded("no credentials"));
    }
}

TEST_F(RdpCredsspTest, MissingPasswordIsAskedOfTheSession)
{
    startAcceptor("");
    // Must follow startAcceptor, which fills in the password.
    setText(&settings->password, nullptr);
    ops->credentialsGiven = true;
    ops->passwordAnswer = "Secret-1";
    LogCapture logs;
    ASSERT_EQ(connect(), 0);
    EXPECT_TRUE(logs.contains("nla", kYLogLevelDebug, "username or password is required"));
    // Comparing the whole call list also proves that the session was asked just once and for
    // nothing else.
    EXPECT_EQ(ops->calls, std::vector<std::string>{"askCredentials"});
    // The answer is stored back into the settings, not only used for this logon.
    EXPECT_STREQ(settings->password, "Secret-1");
    EXPECT_TRUE(recorded("creds 1 TESTDOM|alice|Secret-1"));
}

TEST(RdpTSRequest, ReaderOnGoodAndMalformedInput)
{
    struct Case {
        const char* name;
        // Nested tag, length, value. In the first row 0x30 0x11 announces 17 bytes: 5 for the
        // version (A0 03 02 01 03) and 12 for the token (A1 0A and its 10 bytes), which end in the
        // octet string AB CD.
        std::vector<uint8_t> bytes;
        int32_t result;
        // A new object starts at kCredsspVersion, so rows that fail without a version having been
        // read still expect 3.
        uint32_t version;
        // The value C000006D has its top bit set, so DER puts a zero byte before it and the
        // integer is five bytes long; the reader must accept that and still yield 32 bits.
        uint32_t errorCode;
    } cases[] = {
        {"version and token",
         {0x30, 0x11, 0xA0, 0x03, 0x02, 0x01, 0x03, 0xA1, 0x0A, 0x30, 0x08, 0x30, 0x06, 0xA0, 0x04, 0x04,
          0x02, 0xAB, 0xCD},
         0,
         3,
         0},
        {"error code with its leading zero",
         {0x30, 0x0E, 0xA0, 0x03, 0x02, 0x01, 0x03, 0xA4, 0x07, 0x02, 0x05, 0x00, 0xC0, 0x00, 0x00, 0x6D},
         0,
         3,
         0xC000006D},
        {"version 2: [4] is not read",
         {0x30, 0x09, 0xA0, 0x03, 0x02, 0x01, 0x02, 0xA4, 0x02, 0xFF, 0xFF},
         0,
         2,
         0},
        {"version 3: malformed [4]",
         {0x30, 0x09, 0xA0, 0x03, 0x02, 0x01, 0x03, 0xA4, 0x02, 0xFF, 0xFF},
         -1,
         3,
         0},
        {"octet string longer than the data",
         {0x30, 0x0B, 0xA0, 0x03, 0x02, 0x01, 0x03, 0xA3, 0x04, 0x04, 0x09, 0x01, 0x02},
         -1,
         3,
         0},
        {"sequence longer than the data", {0x30, 0x20, 0xA0, 0x03, 0x02, 0x01, 0x03}, -1, 3, 0},
        {"no version", {0x30, 0x04, 0xA1, 0x02, 0x30, 0x00}, -1, 3, 0},
        {"a length of four bytes",
         {0x30, 0x84, 0x00, 0x00, 0x00, 0x05, 0xA0, 0x03, 0x02, 0x01, 0x03},
         -1,
         3,
         0},
        {"nego token of another shape",
         {0x30, 0x09, 0xA0, 0x03, 0x02, 0x01, 0x03, 0xA1, 0x02, 0x04, 0x00},
         -1,
         3,
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Null transport and settings suffice, as the reader works on the given bytes and the
        // object's fields alone.
        YSmartPtr<rdpCredssp> credssp = credssp_create(nullptr, nullptr);
        std::vector<uint8_t> exact(c.bytes);
        EXPECT_EQ(credssp_read_ts_request(credssp.get(), exact.data(), exact.size()), c.result);
        EXPECT_EQ(credssp->version, c.version);
        EXPECT_EQ(credssp->errorCode, c.errorCode);
        // Only the "version and token" row passes all three conditions.
        if (c.result == 0 && c.name[0] == 'v' && c.version == 3) {
            EXPECT_EQ(credssp->negoToken, (std::vector<uint8_t>{0xAB, 0xCD}));
        }
    }
}

} // namespace
