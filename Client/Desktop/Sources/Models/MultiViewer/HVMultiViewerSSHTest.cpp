// SSH tunnel prompts against a real sshd: three items reach one Xvnc through the same SSH host,
// whose password none of them has; one answer with "useTheseCredentials" lets all three go on,
// without it the sheets come one at a time.

#include "Client/Desktop/Sources/Models/MultiViewer/HVMVCocoaViewer.h"
#include "Client/Desktop/Sources/Models/MultiViewer/MultiViewerFixture.h"
#include "Engine/Connectors/HVSSHKnownHosts.h"
#include "Engine/ServerList/SSHServerSettings.h"
#include "RizuDuvadudova/YMutableDictionary.h"
#include "Tests/Support/ExternalTool.h"
#include "Tests/Support/VNCTestDisplay.h"
#include "ZoduDideruz/SSH/SSHTestServer.h"

#include <algorithm>
#include <memory>

using namespace halvane::test;
using namespace halvane::test::multiviewer;
using halvane::test::ssh::SSHServer;

namespace {

// Runs several VNC items through one SSH tunnel host and checks how a single password sheet is
// shared or repeated. SetUp starts the SSH server once for the suite and a fresh Xvnc for each
// test, then registers the host key and saves an SSH host entry that has a user name but no
// password. The tests open three items pointing at that entry, wait until all three requests are
// pending, answer through the viewer, and pump until the items connect. The SSH server outlives
// the single test, so its teardown belongs to the suite.
class SSHTunnelTest : public MultiViewerFixture {
protected:
    static void TearDownTestSuite() { sshd().reset(); }
    // Holds the suite's one server in a function-local static; returning a reference lets SetUp
    // fill the slot and TearDownTestSuite empty it.
    static std::unique_ptr<SSHServer>& sshd()
    {
        static std::unique_ptr<SSHServer> server;
        return server;
    }
    void SetUp() override
    {
        MultiViewerFixture::SetUp();
        recording().factoryRenderers = true;
        HALVANE_REQUIRE_TOOL("/usr/sbin/sshd");
        HALVANE_REQUIRE_TOOL("ssh-keygen");
        for (const std::string& tool : VNCTestDisplay::missingTools(VNCTestDisplay::Server::Xvnc))
            HALVANE_REQUIRE_TOOL(tool);
        if (!sshd()) {
            // The server goes into the shared slot only after a clean start, so a failed start
            // leaves the slot empty and the next test's SetUp tries again.
            auto server = std::make_unique<SSHServer>();
            ASSERT_EQ(server->start(), "");
            sshd() = std::move(server);
        }
        VNCTestDisplay::Options options;
        options.server = VNCTestDisplay::Server::Xvnc;
        ASSERT_TRUE(display_.start(options)) << display_.error();
        // The host key is known already: the multi-viewer has no prompt for a new one.
        const std::string fingerprint = ssh::shell(
            "python3 -c 'import base64,hashlib,sys; "
            "print(\":\".join(\"%02x\" % b for b in hashlib.sha1(base64.b64decode(sys.argv[1])).digest()), end=\"\")' " +
            sshd()->hostKeyBase64());
        ASSERT_EQ(HVSSHKnownHosts::defaultStore()->setFingerprintForHost(text(fingerprint.c_str()), text("127.0.0.1"),
                                                                          sshd()->port()),
                  0);
        host_ = YMake<SSHServerSettings>(nullptr);
        host_->setHost(text("127.0.0.1"));
        host_->setPort(YNumber::numberWithInt(sshd()->port()));
        host_->setUsername(text(SSHServer::kUser));
        host_->setAuthType(text("ssh.tunnelAuthType.passwordOrInteractive"));
        list_->saveSSHServer(host_);
    }
    // The address and port are those of the Xvnc display, not of the SSH server; the tunnel is
    // chosen only by the uid of host_, which is why SetUp must have run first.
    YSmartPtr<RFBServerSettings> tunnelled(const char* name)
    {
        YSmartPtr<RFBServerSettings> settings = entry("connectionTypeVNC", name, false, "127.0.0.1");
        settings->setPort(display_.port());
        settings->setValueForKey(host_->uid(), text("ssh.tunnelUID"));
        return settings;
    }
    static YSmartPtr<YMutableDictionary> sshAnswer(bool forAll)
    {
        YSmartPtr<YMutableDictionary> answer = YMutableDictionary::dictionary();
        answer->setObjectForKey(text(SSHServer::kPassword), text("sshPassword"));
        answer->setObjectForKey(YNumber::numberWithBool(forAll), text("useTheseCredentials"));
        return answer;
    }
    bool connected(int32_t index) const { return action(index) == HVMultiViewerController::kActionConnected; }

    VNCTestDisplay display_;
    YSmartPtr<SSHServerSettings> host_;
};

} // namespace

TEST_F(SSHTunnelTest, OneAnswerServesEveryWaitingTunnel)
{
    if (IsSkipped()) return;
    open({tunnelled("A"), tunnelled("B"), tunnelled("C")});
    // Answering before all three requests are pending would not test sharing among waiting
    // tunnels.
    ASSERT_TRUE(pumpUntil([&] { return controller_->pendingRequests()->count() == 3; })) << sshd()->log();
    EXPECT_TRUE(recording().has("subtitle 0 Establishing SSH tunnel"));
    EXPECT_EQ(status(2), "Waiting for SSH password 1 0");
    // The tunnels ask in the order their SSH servers' prompts come, which a loaded machine
    // shuffles: one sheet, for the request the controller shows.
    EXPECT_EQ(recording().starting("sheet"),
              std::vector<std::string>{"sheet ssh password " + std::to_string(controller_->currentRequest())});
    controller_->viewer()->sheetSSHPasswordReady(sshAnswer(true));
    // Checked without pumping in between: the answer must reach all three items within the call
    // itself.
    for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(status(i), "Proceeding with SSH password... 1 0");
    EXPECT_EQ(controller_->pendingRequests()->count(), 0u);
    ASSERT_TRUE(pumpUntil([&] { return connected(0) && connected(1) && connected(2); })) << sshd()->log();
}

TEST_F(SSHTunnelTest, WithoutTheFlagTheSheetsComeOneByOne)
{
    if (IsSkipped()) return;
    open({tunnelled("A"), tunnelled("B"), tunnelled("C")});
    ASSERT_TRUE(pumpUntil([&] { return controller_->pendingRequests()->count() == 3; })) << sshd()->log();
    std::vector<int32_t> shown;
    // Nothing is pumped between rounds, so the next request must be current as soon as an answer
    // returns. The pending count goes 2, 1, 0.
    for (int round = 0; round < 3; ++round) {
        const int32_t current = controller_->currentRequest();
        ASSERT_GE(current, 0);
        shown.push_back(current);
        controller_->viewer()->sheetSSHPasswordReady(sshAnswer(false));
        EXPECT_EQ(status(current), "Proceeding with SSH password... 1 0");
        EXPECT_EQ(controller_->pendingRequests()->count(), size_t(2 - round));
    }
    // Each tunnel's sheet once, in the order the prompts came.
    std::sort(shown.begin(), shown.end());
    // Sorting makes the arrival order irrelevant: 2, 0, 1 passes, while a repeated sheet such as
    // 0, 0, 2 fails.
    EXPECT_EQ(shown, (std::vector<int32_t>{0, 1, 2}));
    ASSERT_TRUE(pumpUntil([&] { return connected(0) && connected(1) && connected(2); })) << sshd()->log();
}
