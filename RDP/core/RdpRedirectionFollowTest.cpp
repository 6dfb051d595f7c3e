// Following a server redirection: a Python peer of the whole connection sequence sends the
// redirection PDU (share control form, or SEC_REDIRECTION_PKT under RDP security), and the client
// connects again to the target it names (another loopback address on the same port, the peer or
// xrdp) with the user, domain and routing token of the packet; LB_NOREDIRECT keeps the
// connection; servers that keep redirecting are left after ten redirections, and one that sends
// the client back to itself the second time it does.

#include "RDP/core/RdpConnectionTestSupport.h"
#include "RDP/core/RdpNego.h"
#include "RDP/core/RdpTestPki.h"

#include "Tests/Support/ExternalTool.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/LoopbackPort.h"
#include "Tests/Support/SourcePath.h"
#include "Tests/Support/TestDaemon.h"
#include "Tests/Support/XrdpServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr double kRedirectionFollowTimeout = 30.0;

class RdpRedirectionFollowTest : public halvane::test::rdp::RdpConnectionTest {
protected:
    void SetUp() override
    {
        HALVANE_REQUIRE_TOOL("python3");
        RdpConnectionTest::SetUp();
        useTestCredentials();
        // The peer's servers encrypt nothing: going on in the clear is accepted for each of them.
        ops->certificateAccepted = true;
    }

    // The peer on 127.0.0.1 (and 127.0.0.2 unless told otherwise), each connection taking the
    // next action.
    void startPeer(const std::vector<std::string>& actions, const std::string& hosts = "127.0.0.1,127.0.0.2")
    {
        port = halvane::test::freeLoopbackPort();
        peer = std::make_unique<halvane::test::TestDaemon>("rdp-redirect-peer");
        std::vector<std::string> argv = {"python3", halvane::test::sourcePath("Tests/RDPPeer/rdp_redirect_peer.py").string(),
                                         std::to_string(port), hosts};
        argv.insert(argv.end(), actions.begin(), actions.end());
        ASSERT_EQ(peer->start(argv, port), "");
        aimAt(port);
    }

    // What the peer recorded once the text is there.
    std::string results(const std::string& awaited)
    {
        EXPECT_TRUE(peer->waitForText("results.txt", awaited, kRedirectionFollowTimeout))
            << peer->readFile("results.txt") << peer->output();
        return peer->readFile("results.txt");
    }

    void followsItselfOnce(const char* kind);

    int port = 0;
    std::unique_ptr<halvane::test::TestDaemon> peer;
};

std::string followHexOf(const std::string& text)
{
    return halvane::test::rdp::hexOfBytes(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

TEST_F(RdpRedirectionFollowTest, TheClientConnectsToTheTargetWithTheRedirectedUser)
{
    struct Case {
        const char* name;
        const char* redirect;
        const char* secondHost;
    } cases[] = {
        {"share control form", "none,redirect,addr=127.0.0.2,user=alice,domain=FARM,session=7", "127.0.0.2"},
        {"SEC_REDIRECTION_PKT form under RDP security", "rc4,redirect,addr=127.0.0.2,user=alice,domain=FARM,session=7",
         "127.0.0.2"},
        {"by name when there is no address", "none,redirect,fqdn=127.0.0.2,user=alice,domain=FARM,session=7",
         "127.0.0.2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        startPeer({c.redirect, "none,activate"});
        halvane::test::LogCapture logs;
        EXPECT_EQ(rdp_run_connection(core, nullptr, kRedirectionFollowTimeout), 0)
            << peer->readFile("results.txt") << halvane::test::rdp::logRecordsText(logs);
        EXPECT_EQ(core->state, kRdpStateActive);
        EXPECT_STREQ(settings->serverHost, c.secondHost);
        EXPECT_EQ(settings->redirectionSessionId, 7u);
        const std::string recorded = results("active\n");
        EXPECT_EQ(recorded.rfind("connection 1 127.0.0.1\nrequest ", 0), 0u) << recorded;
        EXPECT_NE(recorded.find("info user=tester domain="), std::string::npos) << recorded;
        EXPECT_NE(recorded.find("redirected\nclosed\nconnection 2 " + std::string(c.secondHost) + "\n"),
                  std::string::npos)
            << "the first connection is closed before the second starts\n"
            << recorded;
        EXPECT_NE(recorded.find("info user=alice domain=FARM"), std::string::npos) << recorded;
        EXPECT_EQ(recorded.find("error"), std::string::npos) << recorded;
        EXPECT_EQ(recorded.find("unexpected"), std::string::npos) << recorded;
    }
}

TEST_F(RdpRedirectionFollowTest, LoadBalanceInfoBecomesTheRoutingTokenToTheSameHost)
{
    const std::string token = "Cookie: msts=3640205228.15629.0000\r\n";
    startPeer({"none,redirect,lb=" + followHexOf(token), "none,activate"});
    EXPECT_EQ(rdp_run_connection(core, nullptr, kRedirectionFollowTimeout), 0) << peer->readFile("results.txt");
    const std::string recorded = results("active\n");
    const size_t second = recorded.find("connection 2 127.0.0.1\nrequest ");
    ASSERT_NE(second, std::string::npos) << recorded;
    const std::string request = recorded.substr(second, recorded.find('\n', second + 24) - second);
    EXPECT_NE(request.find(followHexOf(token)), std::string::npos) << request;
    EXPECT_EQ(request.find(followHexOf("mstshash")), std::string::npos) << "the token replaces the cookie: " << request;
}

TEST_F(RdpRedirectionFollowTest, NoRedirectKeepsTheConnection)
{
    startPeer({"none,redirect,noredirect,addr=127.0.0.2,user=alice"});
    EXPECT_EQ(rdp_run_connection(core, nullptr, kRedirectionFollowTimeout), 0) << peer->readFile("results.txt");
    EXPECT_STREQ(settings->serverHost, "127.0.0.1");
    EXPECT_STREQ(settings->username, "tester");
    const std::string recorded = results("active\n");
    EXPECT_NE(recorded.find("connection 1 127.0.0.1\n"), std::string::npos) << recorded;
    EXPECT_NE(recorded.find("redirected\nactive\n"), std::string::npos) << recorded;
    EXPECT_EQ(recorded.find("connection 2"), std::string::npos) << recorded;
}

// The session's own pump, once the connection is active, follows a redirection too.
TEST_F(RdpRedirectionFollowTest, AnActiveSessionMovesToTheTarget)
{
    startPeer({"none,activate-redirect,addr=127.0.0.2,user=alice", "none,activate"});
    ASSERT_EQ(rdp_run_connection(core, nullptr, kRedirectionFollowTimeout), 0) << peer->readFile("results.txt");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::string(settings->serverHost) != "127.0.0.2" && std::chrono::steady_clock::now() < deadline) {
        bool arrived = false;
        ASSERT_GE(rdp_instance_check_fds(core, &arrived), 0) << peer->readFile("results.txt");
        if (!arrived) rdp_transport_wait(core->transport, 1.0);
    }
    EXPECT_EQ(core->state, kRdpStateActive);
    const std::string recorded = results("connection 2 127.0.0.2\n");
    EXPECT_TRUE(peer->waitForText("results.txt", "info user=alice", kRedirectionFollowTimeout)) << recorded;
}

TEST_F(RdpRedirectionFollowTest, TenRedirectionsAtMostThenAClearFailure)
{
    // Each server sends the client to the other one.
    std::vector<std::string> actions;
    for (int i = 0; i < 12; ++i) actions.push_back(i % 2 ? "none,redirect,addr=127.0.0.1" : "none,redirect,addr=127.0.0.2");
    startPeer(actions);
    halvane::test::LogCapture logs;
    EXPECT_LT(rdp_run_connection(core, nullptr, kRedirectionFollowTimeout), 0);
    ASSERT_TRUE(core->result.lastResultText);
    EXPECT_STREQ(core->result.lastResultText->UTF8String(),
                 "the servers redirected the connection too many times");
    const std::string recorded = results("connection 11 127.0.0.1\n");
    EXPECT_EQ(recorded.find("connection 12"), std::string::npos) << recorded;
    EXPECT_TRUE(logs.contains("rdpConnection", kYLogLevelDebug, "following redirection 10 to 127.0.0.1"));
}

// A server that sends the client back to itself is followed once: the second time ends the
// connection, whether it comes before the connection is active or from the active session.
void RdpRedirectionFollowTest::followsItselfOnce(const char* kind)
{
    const std::string action = std::string("none,") + kind + ",addr=127.0.0.1";
    startPeer({action, action, action}, "127.0.0.1");
    YResult result = rdp_run_connection(core, nullptr, kRedirectionFollowTimeout);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (result >= 0 && std::chrono::steady_clock::now() < deadline) {
        bool arrived = false;
        result = rdp_instance_check_fds(core, &arrived);
        if (result >= 0 && !arrived) rdp_transport_wait(core->transport, 1.0);
    }
    EXPECT_LT(result, 0);
    ASSERT_TRUE(core->result.lastResultText);
    EXPECT_STREQ(core->result.lastResultText->UTF8String(),
                 "the server redirected the connection to itself again");
    const std::string recorded = results("connection 2 127.0.0.1\n");
    EXPECT_EQ(recorded.find("connection 3"), std::string::npos) << recorded;
}

TEST_F(RdpRedirectionFollowTest, ARedirectionToItselfIsFollowedOnce)
{
    followsItselfOnce("redirect");
}

TEST_F(RdpRedirectionFollowTest, AnActiveSessionRedirectedToItselfIsFollowedOnce)
{
    followsItselfOnce("activate-redirect");
}

// The target is a real server: xrdp on the other loopback address, reached over TLS.
TEST_F(RdpRedirectionFollowTest, TheTargetCanBeXrdp)
{
    HALVANE_REQUIRE_TOOL("xrdp");
    HALVANE_REQUIRE_TOOL("openssl");
    ASSERT_FALSE(halvane::test::rdp::rdpPkiFolder().empty());
    startPeer({"none,redirect,addr=127.0.0.2,user=tester"}, "127.0.0.1");
    halvane::test::XrdpServer xrdp;
    ASSERT_EQ(xrdp.start("security_layer=tls\ncertificate=" + halvane::test::rdp::rdpPki("server.pem") +
                             "\nkey_file=" + halvane::test::rdp::rdpPki("server.key"),
                         "127.0.0.2", port),
              "");
    EXPECT_EQ(rdp_run_connection(core, nullptr, kRedirectionFollowTimeout), 0) << xrdp.daemon().readFile("xrdp.log");
    EXPECT_EQ(core->state, kRdpStateActive);
    EXPECT_EQ(settings->chosenProtocol, kRdpProtocolTls);
    EXPECT_STREQ(settings->serverHost, "127.0.0.2");
}

} // namespace
