// The RDP session through an RD gateway entry: the test's own gateway over HTTP
// (Tests/RDGateway/rdg_gateway.py, NTLM through gss-ntlmssp, a certificate of the test CA) relays
// the session to xrdp, whose login window becomes the session's first frame; the gateway sees the
// credentials the user interface gave when asked, and the connection information names the
// gateway's transport.

#include "RDP/client/RDPConnectionTestSupport.h"
#include "RDP/core/RdpTestPki.h"
#include "RDP/portability/sspi/NtlmPeerForTests.h"

#include "Engine/ServerList/RDGServerSettings.h"
#include "RizuDuvadudova/YDictionary.h"
#include "Tests/Support/ExternalTool.h"
#include "RDP/core/RdpConnectionTestSupport.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/LoopbackPort.h"
#include "Tests/Support/SourcePath.h"
#include "Tests/Support/TestDaemon.h"
#include "Tests/Support/XrdpServer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using halvane::test::rdp::rdpPki;
using halvane::test::rdp::RDPTestSession;

// Bound for each single wait on the recorder, not for the test as a whole.
constexpr double kRDPConnectionGatewayBound = 60.0;

// Control alternates between the session and the test: start, the gateway's question, the answer,
// "auth 0", continueWithInit, "validated". Each wait must pass before the next call, because that
// call answers the step just reported.
TEST(RDPConnectionGatewayTest, ThroughTheGatewayWithTheCredentialsAskedFor)
{
    HALVANE_REQUIRE_TOOL("xrdp");
    HALVANE_REQUIRE_TOOL("openssl");
    HALVANE_REQUIRE(ntlm_test::peerAvailable(), "gss-ntlmssp or python3-gssapi missing");
    ASSERT_FALSE(halvane::test::rdp::rdpPkiFolder().empty());
    // Stays in scope for the whole test. With the test CA trusted, no certificate question is
    // expected here, and the test goes from the credentials straight to waiting for "auth 0".
    halvane::test::rdp::TrustTestCa trust;

    halvane::test::XrdpServer xrdp;
    // The same certificate and key serve xrdp and the gateway. TLS is fixed as the security layer,
    // which the encryption check at the end relies on.
    ASSERT_EQ(xrdp.start("certificate=" + rdpPki("server.pem") + "\nkey_file=" + rdpPki("server.key") +
                         "\nsecurity_layer=tls\nmax_bpp=32\nuse_fastpath=both\n[Xvnc]\nname=Xvnc\nlib=libvnc.so\n"
                         "username=ask\npassword=ask\nip=127.0.0.1\nport=-1"),
              "");
    halvane::test::TestDaemon gateway("rdg-gateway");
    // The line holds domain, user and password in that order, whereas setGatewayCredentials below
    // takes user, password and domain. The values must agree or the NTLM check fails.
    gateway.writeFile("users", "HALVANE:gwuser:Gw-Secret-1\n");
    // The port is picked before the daemon runs because it is needed three times: on the gateway's
    // command line, in start() and in the entry's gateway settings.
    const int gatewayPort = halvane::test::freeLoopbackPort();
    ASSERT_EQ(gateway.start({"/usr/bin/python3", halvane::test::sourcePath("Tests/RDGateway/rdg_gateway.py").string(),
                             "--port", std::to_string(gatewayPort), "--cert", rdpPki("server.pem"), "--key",
                             rdpPki("server.key"), "--users", gateway.path("users")},
                            gatewayPort),
              "");

    // The gateway has credentials of its own and none stored: the session asks for them.
    YSmartPtr<RDGServerSettings> rdGateway = YMake<RDGServerSettings>(nullptr);
    rdGateway->setValueForKey(YStr("127.0.0.1").get(), YStr("rdp.tsgHost").get());
    rdGateway->setInt(gatewayPort, YStr("rdp.tsgPort").get());
    // With this off and no user name or password stored, the session has to ask for the gateway's
    // credentials, which is the path under test.
    rdGateway->setBool(false, YStr("rdp.tsgUseSameCredentials").get());
    // The target is a loopback address, yet the checks below need the session to go through the
    // gateway, so the bypass is turned off.
    rdGateway->setBool(false, YStr("rdp.tsgBypassLocal").get());
    halvane::test::LogCapture logs;
    // The address is xrdp's own; the gateway reaches the session only as the last argument.
    RDPTestSession session("rdp://127.0.0.1:" + std::to_string(xrdp.port()), {}, 0, rdGateway.get());
    ASSERT_NE(session.rdp, nullptr);
    ASSERT_EQ(session.connection->start(), 0);
    ASSERT_TRUE(session.recorder->waitFor("gateway credentials", kRDPConnectionGatewayBound)) << session.recorder->all();
    session.rdp->setGatewayCredentials(YStr("gwuser").get(), YStr("Gw-Secret-1").get(), YStr("HALVANE").get());
    // On failure the text joins three views of the handshake: the recorded session events, the
    // gateway's own checks and the captured log records.
    ASSERT_TRUE(session.recorder->waitFor("auth 0", kRDPConnectionGatewayBound))
        << session.recorder->all() << gateway.readFile("checks.log") << halvane::test::rdp::logRecordsText(logs);
    session.connection->continueWithInit();
    ASSERT_TRUE(session.recorder->waitFor("validated", kRDPConnectionGatewayBound))
        << session.recorder->all() << xrdp.daemon().readFile("xrdp.log");

    // Read only after "validated", when the session is up and its transport and encryption are
    // settled.
    YSmartPtr<YDictionary> info = session.connection->connectionInfo();
    ASSERT_NE(info, nullptr);
    EXPECT_STREQ(YUTF8OrEmpty(info->stringForKey(YStr("kRemoteConnectionRDPTransportLayer").get()).get()), "RDG HTTP");
    EXPECT_STREQ(YUTF8OrEmpty(info->stringForKey(YStr("kRemoteConnectionEncryption").get()).get()), "TLS");
    // The gateway's log is the independent witness: it must show NTLM completed with channel
    // bindings and a channel opened to xrdp's own port, which a direct connection would not leave
    // there.
    const std::string checks = gateway.readFile("checks.log");
    EXPECT_NE(checks.find("ok out NTLM with channel bindings complete"), std::string::npos) << checks;
    EXPECT_NE(checks.find("channel-create 127.0.0.1 " + std::to_string(xrdp.port())), std::string::npos) << checks;
    // One question in all: the credentials given were used without asking again.
    EXPECT_EQ(session.recorder->countOf("gateway credentials"), 1u);
    session.connection->continueWithInit();
}

} // namespace

TEST(RDPConnectionGatewayTest, AGatewayNobodyAnswersOnIsNamedAsTheOneUnreached)
{
    // Nothing listens on the gateway's port; the server itself would answer, but is never reached.
    const int gatewayPort = halvane::test::freeLoopbackPort();
    YSmartPtr<RDGServerSettings> rdGateway = YMake<RDGServerSettings>(nullptr);
    rdGateway->setValueForKey(YStr("127.0.0.1").get(), YStr("rdp.tsgHost").get());
    rdGateway->setInt(gatewayPort, YStr("rdp.tsgPort").get());
    // Stored credentials keep the question out of the way, so the failure to connect is the first
    // thing to wait for.
    rdGateway->setValueForKey(YStr("gwuser").get(), YStr("rdp.tsgUsername").get());
    rdGateway->setValueForKey(YStr("Gw-Secret-1").get(), YStr("rdp.tsgPassword").get());
    rdGateway->setBool(false, YStr("rdp.tsgUseSameCredentials").get());
    rdGateway->setBool(false, YStr("rdp.tsgBypassLocal").get());
    RDPTestSession session("rdp://127.0.0.1:3389", {}, 0, rdGateway.get());
    ASSERT_NE(session.rdp, nullptr);
    // Null before the start, so the name found at the end must come from this attempt.
    EXPECT_EQ(session.rdp->unreachedGateway(), nullptr);
    ASSERT_EQ(session.connection->start(), 0);
    ASSERT_TRUE(session.recorder->waitFor("error -104", kRDPConnectionGatewayBound)) << session.recorder->all();
    // The port tells the two apart, as gateway and server share the host: the text must carry the
    // gateway's port and not the server's 3389.
    EXPECT_STREQ(YUTF8OrEmpty(session.rdp->unreachedGateway().get()), ("127.0.0.1:" + std::to_string(gatewayPort)).c_str());
}
