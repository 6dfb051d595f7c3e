// The multi-viewer against real VNC servers: Xvnc with VNC authentication on free loopback ports.
// Three items answered at once reach their screens (the server sees the wake-up pointer moves), a
// wrong password reconnects its item and asks again, a stopped server fails its item, and a
// keyring that never answers holds neither the tiles nor the end.

#include "Client/Desktop/Sources/Models/MultiViewer/HVMVCocoaViewer.h"
#include "Client/Desktop/Sources/Models/MultiViewer/MultiViewerFixture.h"
#include "Engine/RemoteConnection/HVRemoteConnection.h"
#include "Engine/ServerList/RFBSettings.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YMutableDictionary.h"
#include "Tests/Support/ExternalTool.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/PrivateSessionBus.h"
#include "Tests/Support/SourcePath.h"
#include "Tests/Support/VNCTestDisplay.h"
#include "ZoduDideruz/Keychain/Platform/Linux/YKeychainLinux.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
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

    // Two computers whose password is typed once and kept as asked, with the list's keychain on a
    // Secret Service that takes every call and never answers (on a bus of the process's own).
    // 0 when both tiles connect without the keychain's answer and the list with its keychain
    // ends within two seconds; what went wrong is printed.
    int againstSilentKeyring()
    {
        PrivateSessionBus bus;
        if (std::string failed = bus.start(); !failed.empty()) return said("bus: " + failed);
        std::string script = sourceFolder(__FILE__) / "../../../../../Tests/Support/silent_secret_service.py";
        FILE* service = popen(("exec /usr/bin/python3 '" + script + "'").c_str(), "r");
        char line[64] = {};
        if (!service || !std::fgets(line, sizeof line, service) || std::string(line) != "ready\n")
            return said("the silent Secret Service did not start");
        startServers(2);
        if (displays_.size() != 2) return said("Xvnc did not start");
        YSmartPtr<YKeychainLinux> keyring = YMake<YKeychainLinux>();
        const std::string data = testHome() + "/silent-keyring";
        for (const char* folder : {"servers", "screenshots", "sshKeys", "deviceSettings"})
            std::filesystem::create_directories(data + "/" + folder);
        list_ = YMake<HVServerList>(text((data + "/servers").c_str()), nullptr, text((data + "/screenshots").c_str()),
                                    text((data + "/sshKeys").c_str()), text((data + "/deviceSettings").c_str()),
                                    nullptr, nullptr, nullptr, nullptr, keyring.get());
        list_->start();
        std::vector<YSmartPtr<RFBServerSettings>> entries;
        for (size_t i = 0; i < displays_.size(); ++i) {
            YSmartPtr<RFBServerSettings> settings =
                entry("connectionTypeVNC", ("Desk " + std::to_string(i)).c_str(), false, "127.0.0.1");
            settings->setCredentialStore(list_->credentialStore());
            settings->setPort(displays_[i]->port());
            YCastPtr<RFBSettings>(settings.get())->setSecurityType(RFBSettings::kSecurityTypeAsk);
            list_->saveServer(settings);
            entries.push_back(YCastPtr<RFBServerSettings>(list_->storedServerWithUID(settings->serverUid()).get()));
        }
        auto started = std::chrono::steady_clock::now();
        open(entries);
        if (!pumpUntil([&] { return controller_->pendingRequests()->count() == 2; }, 30))
            return said("no password asked for" + seenText());
        YSmartPtr<YMutableDictionary> answer = vncAnswer(kPassword, true);
        answer->setObjectForKey(YNumber::numberTrue(), text("storeAuth"));
        controller_->viewer()->sheetSecurityDataReady(answer);
        bool connected = pumpUntil([&] { return allConnected(); }, 60);
        bool quick = std::chrono::steady_clock::now() - started < std::chrono::seconds(20);
        // Nothing above waited for the keyring: it has not answered once, the writes are queued.
        bool unanswered = !keyring->isLoaded() && !keyring->isIdle();
        // The end, as at quitting: once the last holder lets the keychain go, its queued writes
        // are given up (and said so) within two seconds.
        LogCapture log;
        auto ending = std::chrono::steady_clock::now();
        controller_->viewerWantsToClose();
        controller_ = nullptr;
        entries.clear();
        // The recorded prompts hold the entries (and through them the keychain) in tests only.
        recording().requests.clear();
        list_ = nullptr;
        keyring = nullptr;
        bool ended = pumpUntil([&] { return log.contains("YKeychainLinux", kYLogLevelWarn, "given up at the end"); }, 5) &&
                     std::chrono::steady_clock::now() - ending < std::chrono::seconds(2);
        std::fprintf(stderr, "connected=%d quick=%d unanswered=%d ended=%d%s\n", connected, quick, unanswered, ended,
                     connected ? "" : seenText().c_str());
        return connected && quick && unanswered && ended ? 0 : 1;
    }
    static int said(const std::string& what)
    {
        std::fprintf(stderr, "%s\n", what.c_str());
        return 2;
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

// In a process of its own: a process keeps its first session bus connection.
TEST_F(XvncTest, AKeyringThatNeverAnswersHoldsNeitherTheTilesNorTheEnd)
{
    for (const std::string& tool : VNCTestDisplay::missingTools(VNCTestDisplay::Server::Xvnc))
        HALVANE_REQUIRE_TOOL(tool);
    HALVANE_REQUIRE_TOOL("dbus-daemon");
    HALVANE_REQUIRE_TOOL("python3");
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::_Exit(againstSilentKeyring()), testing::ExitedWithCode(0),
                "connected=1 quick=1 unanswered=1 ended=1");
}
