// The server's data under standard RDP security at an encryption level that enciphers it
// (client compatible, here with 128-bit RC4): a Python peer of the whole connection sequence sends
// its Demand Active without the encryption flag, and the client ends the connection with a clear
// reason instead of taking the PDU.

#include "RDP/core/RdpConnectionTestSupport.h"

#include "Tests/Support/ExternalTool.h"
#include "Tests/Support/LoopbackPort.h"
#include "Tests/Support/SourcePath.h"
#include "Tests/Support/TestDaemon.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

class RdpEncryptionLevelTest : public halvane::test::rdp::RdpConnectionTest {
protected:
    void SetUp() override
    {
        HALVANE_REQUIRE_TOOL("python3");
        RdpConnectionTest::SetUp();
        useTestCredentials();
    }

    int port = 0;
    std::unique_ptr<halvane::test::TestDaemon> peer;
};

TEST_F(RdpEncryptionLevelTest, APlainServerPduWhereTheLevelEnciphersItEndsTheConnection)
{
    port = halvane::test::freeLoopbackPort();
    peer = std::make_unique<halvane::test::TestDaemon>("rdp-redirect-peer");
    ASSERT_EQ(peer->start({"python3", halvane::test::sourcePath("Tests/RDPPeer/rdp_redirect_peer.py").string(),
                           std::to_string(port), "127.0.0.1", "rc4,activate,plain"},
                          port),
              "");
    aimAt(port);
    EXPECT_LT(rdp_run_connection(core, nullptr, 30.0), 0);
    EXPECT_TRUE(peer->waitForText("results.txt", "plain\n", 30.0)) << peer->readFile("results.txt");
    ASSERT_TRUE(core->result.lastResultText);
    EXPECT_STREQ(core->result.lastResultText->UTF8String(),
                 "the server sent data without the encryption the connection agreed on");
    EXPECT_NE(core->state, kRdpStateActive);
}

} // namespace
