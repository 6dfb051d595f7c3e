// The multi-viewer against real VNC servers: Xvnc with VNC authentication on free loopback ports.
// Three items answered at once reach their screens (the server sees the wake-up pointer moves), a
// wrong password reconnects its item and asks again, a stopped server fails its item.

#include "Client/Desktop/Sources/MultiViewer/HVMVCocoaViewer.h"
#include "Client/Desktop/Sources/MultiViewer/MultiViewerFixture.h"
#include "Engine/RemoteConnection/HVRemoteConnection.h"
#include "Engine/ServerList/RFBSettings.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YMutableDictionary.h"
#include "Tests/Support/ExternalTool.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/VNCTestDisplay.h"

#include <memory>

using namespace halvane::test;
using namespace halvane::test::multiviewer;

namespace {

constexpr const char* kPassword = "sesame12";

class XvncTest : public MultiViewerFixture {
protected:
    void SetUp() override
    {
        MultiViewerFixture::SetUp();
        recording().factoryRenderers = true;
    }
    // Starts `count` Xvnc servers with VNC authentication.
    void startServers(size_t count)
    {
        for (const std::string& tool : VNCTestDisplay::missingTools(VNCTestDisplay::Server::Xvnc))
            HALVANE_REQUIRE_TOOL(tool);
        for (size_t i = 0; i < count; ++i) {
            displays_.push_back(std::make_unique<VNCTestDisplay>());
            VNCTestDisplay::Options options;
            options.server = VNCTestDisplay::Server::Xvnc;
            options.password = kPassword;
            ASSERT_TRUE(displays_.back()->start(options)) << displays_.back()->error();
        }
    }
    // A stored entry for the display's port that asks for its security type.
    YSmartPtr<RFBServerSettings> stored(const char* name, int32_t port)
    {
        YSmartPtr<RFBServerSettings> settings = entry("connectionTypeVNC", name, false, "127.0.0.1");
        settings->setPort(port);
        YCastPtr<RFBSettings>(settings.get())->setSecurityType(RFBSettings::kSecurityTypeAsk);
        list_->saveServer(settings);
        return YSmartPtr<RFBServerSettings>(
            YCastPtr<RFBServerSettings>(list_->storedServerWithUID(settings->serverUid()).get()));
    }
    static YSmartPtr<YMutableDictionary> vncAnswer(const char* password, bool forAll)
    {
        YSmartPtr<YMutableDictionary> answer = YMutableDictionary::dictionary();
        answer->setObjectForKey(YNumber::numberWithInt(2), text("selectedSecurityType"));
        answer->setObjectForKey(text(password), text("password"));
        answer->setObjectForKey(YNumber::numberWithBool(forAll), text("useTheseCredentials"));
        return answer;
    }
    bool allConnected() const
    {
        for (uint64_t i = 0; i < controller_->connections()->count(); ++i)
            if (action(int32_t(i)) != HVMultiViewerController::kActionConnected) return false;
        return true;
    }
    std::vector<std::string> subtitles(int32_t index) const
    {
        std::vector<std::string> out;
        for (const std::string& call : recording().starting("subtitle " + std::to_string(index) + " "))
            if (out.empty() || out.back() != call) out.push_back(call.substr(11));
        return out;
    }

    // What each item showed, for failure messages.
    std::string seenText() const
    {
        std::string out;
        for (uint64_t i = 0; i < controller_->connections()->count(); ++i) {
            out += "\nitem " + std::to_string(i) + ":";
            for (const std::string& line : subtitles(int32_t(i))) out += " [" + line + "]";
        }
        return out;
    }

    std::vector<std::unique_ptr<VNCTestDisplay>> displays_;
    YSmartPtr<RFBServerSettings> session0Settings_;
};

} // namespace

TEST_F(XvncTest, ThreeServersAnsweredAtOnceReachTheirScreens)
{
    ASSERT_NO_FATAL_FAILURE(startServers(3));
    if (testing::Test::IsSkipped()) return;
    YAppSettings::setBoolForKey(app_, true, text("multiViewerMoveMouseOnConnect"));
    YAppSettings::setIntForKey(app_, 0, text("multiViewerImageQuality"));
    std::vector<YSmartPtr<RFBServerSettings>> entries;
    for (size_t i = 0; i < displays_.size(); ++i) {
        // The pointer starts away from the corner the wake-up moves it to.
        ASSERT_EQ(displays_[i]->run("xdotool mousemove 40 30"), 0);
        entries.push_back(stored(("Desk " + std::to_string(i)).c_str(), displays_[i]->port()));
    }
    const int32_t ownDepth = YCastPtr<RFBSettings>(entries[0].get())->preferredBppValue();
    ASSERT_NE(ownDepth, 8);
    open(entries);
    session0Settings_ = connection(0)->remoteConnection()->settingsCopy();
    for (int32_t i = 0; i < 3; ++i) {
        ASSERT_TRUE(connection(i)->remoteConnection());
        EXPECT_EQ(connection(i)->remoteConnection()->flags(), 0x4008u);
    }
    ASSERT_TRUE(pumpUntil([&] { return controller_->pendingRequests()->count() == 3; }))
        << displays_[0]->serverOutput();
    EXPECT_EQ(recording().starting("sheet"), std::vector<std::string>{"sheet security 0"});
    auto* offered = YCastPtr<YArray>(recording().requests.back()->objectForKey(text("availableTypes")));
    ASSERT_TRUE(offered);
    EXPECT_TRUE(offered->containsObject(YNumber::numberWithInt(2)));

    controller_->viewer()->sheetSecurityDataReady(vncAnswer(kPassword, true));
    EXPECT_EQ(controller_->pendingRequests()->count(), 0u);
    ASSERT_TRUE(pumpUntil([&] { return allConnected(); })) << displays_[0]->serverOutput() << seenText();
    for (int32_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        std::vector<std::string> seen = subtitles(i);
        ASSERT_GE(seen.size(), 5u);
        EXPECT_EQ(std::vector<std::string>(seen.begin(), seen.begin() + 4),
                  (std::vector<std::string>{"Connecting...", "Waiting for authentication", "Authenticating...",
                                            "Receiving screen"}));
        for (size_t s = 4; s + 1 < seen.size(); ++s) EXPECT_EQ(seen[s].rfind("Receiving: ", 0), 0u) << seen[s];
        // Xvnc tells no user name: the connected item shows none.
        EXPECT_EQ(status(i), "- 0 0");
        // The server saw the two wake-up moves: its pointer ends in the corner.
        std::string location;
        EXPECT_TRUE(pumpUntil([&] {
            location.clear();
            return displays_[size_t(i)]->run("xdotool getmouselocation", 10, &location) == 0 &&
                   location.rfind("x:0 y:0 ", 0) == 0;
        }, 20)) << location;
    }
    // The thumbnails ran at 8 bits; the save after the first screen kept the stored entry's own depth.
    EXPECT_EQ(YCastPtr<RFBSettings>(session0Settings_.get())->preferredBppValue(), 8);
    YSmartPtr<HVCommonSettings> saved = list_->storedServerWithUID(entries[0]->serverUid());
    auto* savedEntry = YCastPtr<RFBSettings>(saved.get());
    ASSERT_TRUE(savedEntry);
    EXPECT_EQ(savedEntry->preferredBppValue(), ownDepth);
}

// A wrong password: the server refuses, the item reconnects at its index without stored
// credentials and asks again; the right password then reaches the screen.
TEST_F(XvncTest, AWrongPasswordReconnectsTheItem)
{
    ASSERT_NO_FATAL_FAILURE(startServers(1));
    if (testing::Test::IsSkipped()) return;
    open({stored("Desk", displays_[0]->port())});
    ASSERT_TRUE(pumpUntil([&] { return controller_->currentRequest() == 0; })) << displays_[0]->serverOutput();
    HVMultiViewerConnection* first = connection(0);
    controller_->viewer()->sheetSecurityDataReady(vncAnswer("wrong-pw", false));
    ASSERT_TRUE(pumpUntil([&] { return connection(0) != first; })) << displays_[0]->serverOutput();
    EXPECT_EQ(controller_->connections()->count(), 1u);
    EXPECT_TRUE(recording().has("subtitle 0 Reconnecting..."));
    auto* settings = YCastPtr<RFBSettings>(connection(0)->settings());
    ASSERT_TRUE(settings);
    EXPECT_FALSE(settings->vncPassword());
    ASSERT_TRUE(pumpUntil([&] { return controller_->currentRequest() == 0; })) << displays_[0]->serverOutput();
    controller_->viewer()->sheetSecurityDataReady(vncAnswer(kPassword, false));
    ASSERT_TRUE(pumpUntil([&] { return allConnected(); })) << displays_[0]->serverOutput();
}

// A server that is gone: the item shows the error text on one line with the error icon.
TEST_F(XvncTest, AStoppedServerFailsItsItem)
{
    ASSERT_NO_FATAL_FAILURE(startServers(1));
    if (testing::Test::IsSkipped()) return;
    const int32_t port = displays_[0]->port();
    displays_[0]->stop();
    open({stored("Desk", port)});
    ASSERT_TRUE(pumpUntil([&] { return action(0) == HVMultiViewerController::kActionFailed; }));
    const std::string shown = status(0);
    EXPECT_EQ(shown.substr(shown.size() - 4), " 0 1");
    EXPECT_EQ(shown.find('\n'), std::string::npos);
    EXPECT_EQ(shown.find('\r'), std::string::npos);
    EXPECT_GT(shown.size(), 5u);
    // A double-click tries again.
    HVMultiViewerConnection* failed = connection(0);
    controller_->itemDoubleClicked(0);
    EXPECT_NE(connection(0), failed);
}
