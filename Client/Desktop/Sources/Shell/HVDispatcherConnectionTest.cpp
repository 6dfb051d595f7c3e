// The dispatcher's sessions: opening a stored entry against x11vnc to the first framebuffer and
// dropping it (what is saved and when), a second open while connecting and once connected, file
// transfer beside a normal session, the session flags from the default mode, quick connect, the
// error paths, the dialog's requests and answers against Xvnc with VNC authentication, and the
// SSH tunnel's host key question (sshd in front of x11vnc) with a changed key refused.

#include "Client/Desktop/Sources/Shell/HVConnection.h"
#include "Client/Desktop/Sources/Shell/HVDispatcher.h"
#include "Client/Desktop/Sources/Shell/HVPlatformHelper.h"
#include "Client/Desktop/Sources/Shell/HVServerConnection.h"
#include "Client/Desktop/Sources/Shell/ShellTestSupport.h"
#include "Client/Desktop/Sources/Models/UI/Fake/HVFakeBackend.h"
#include "Client/Desktop/Sources/Models/Viewer/HVInitDialogController.h"
#include "Client/Desktop/Sources/Models/Viewer/HVViewerWithActions.h"
#include "Client/Desktop/Sources/Models/Viewer/StandIns/HVRecordingInitDialogWindow.h"
#include "Engine/HVP/Client/HVPClientAuthCredentials.h"
#include "Engine/HVP/MHVRemoteConnectionHVP.h"
#include "Engine/ViewerScene/Framebuffer/RFBFramebuffer.h"
#include "Engine/RemoteConnection/HVRemoteConnection.h"
#include "Engine/Connectors/HVSSHKnownHosts.h"
#include "Engine/RemoteConnection/MHVRemoteConnectionMSRDP.h"
#include "Engine/RemoteConnection/RemoteConnectionTestSupport.h"
#include "Engine/RemoteConnection/Windows/WindowOperationsTestSupport.h"
#include "Engine/NetScanner/HVServerInfoConnection.h"
#include "Engine/ViewerScene/Layers/HVGLRenderer.h"
#include "Engine/ServerList/HVServerList.h"
#include "Engine/ServerList/HVSettingsFromURL.h"
#include "Engine/ServerList/RDPSettings.h"
#include "Engine/ServerList/RFBSettings.h"
#include "Engine/ServerList/ServerListTestSupport.h"
#include "Engine/RemoteConnection/MHVDesktopSize.h"
#include "Engine/RemoteConnection/MHVRemoteConnectionRDP.h"
#include "RDP/client/RDPCertStore.h"
#include "RDP/client/RDPConnection.h"
#include "RDP/core/RdpTestPki.h"
#include "RizuDuvadudova/YClassFactory.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YMutableDictionary.h"
#include "RizuDuvadudova/YNumber.h"
#include "RizuDuvadudova/YURL.h"
#include "Tests/Support/ExternalCommand.h"
#include "Tests/Support/ExternalTool.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/LoopbackPort.h"
#include "Tests/Support/TestDaemon.h"
#include "Tests/Support/RunLoopPump.h"
#include "Tests/Support/TestHome.h"
#include "Tests/Support/VNCTestDisplay.h"
#include "Tests/Support/XrdpServer.h"
#include "ZoduDideruz/AppServices/YAppSettings.h"
#include "ZoduDideruz/Keychain/MKeychainVNCStuff.h"
#include "ZoduDideruz/ProxyClients/YProxySettings.h"
#include "ZoduDideruz/Bitmap/YBitmapGeneric.h"
#include "ZoduDideruz/SSH/SSHTestServer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace halvane::test;
using halvane::test::shell::SwitchablePolicy;

namespace {

YSmartPtr<YString> str(const char* text)
{
    return YString::stringWithUTF8String(text);
}
std::string utf8(const YString* text)
{
    return text ? std::string(text->UTF8String()) : std::string("<null>");
}

// The viewer the dispatcher makes in these tests: it records its calls, closes like a window
// (handing its window state back) and captures a small picture.
class RecordingViewer : public HVViewerWithActions {
public:
    explicit RecordingViewer(HVServerConnection* connection) : HVViewerWithActions(connection) {}
    void initViewer(bool observe) override
    {
        calls.push_back(observe ? "init observe" : "init");
        delegate()->attachViewer(this);
    }
    void close() override
    {
        calls.push_back("close");
        YSmartPtr<YMutableDictionary> state = YMutableDictionary::dictionary();
        state->setObjectForKey(YNumber::numberWithDouble(800), str("contentWidth").get());
        state->setObjectForKey(YNumber::numberWithDouble(600), str("contentHeight").get());
        delegate()->viewerClosed(state.get());
    }
    void cleanup() override
    {
        calls.push_back("cleanup");
        delegate()->detachViewer();
    }
    YSmartPtr<YBitmap> captureScreenshot(YIntSize maximum) override
    {
        calls.push_back("capture " + std::to_string(maximum.width) + "x" + std::to_string(maximum.height));
        YSmartPtr<YBitmapGeneric> picture = YBitmapGeneric::bitmapWithFormat(kYBitmapFormatRGBA32);
        picture->setSize(4, 4);
        return YSmartPtr<YBitmap>(picture.get());
    }
    void bringToFront() override { calls.push_back("front"); }
    void activate() override { calls.push_back("activate"); }
    void updateCursor(YBitmap*, YIntPoint, double, YIntPoint) override {}
    void appSettingsChanged() override {}
    void updateConnectionInfo() override {}
    std::vector<std::string> calls;
};

// A keychain in memory that also keeps the system's screen-sharing (internet password) items, as
// the macOS one does; it counts the look-ups of those items.
class ScreenSharingKeychain : public server_list_test::RecordingKeychain, public MKeychainVNCStuff {
    Y_IMPLEMENTS_INTERFACES()
public:
    void* cast(YClassName name) const override
    {
        if (name == MKeychainVNCStuff::kClassName)
            return const_cast<MKeychainVNCStuff*>(static_cast<const MKeychainVNCStuff*>(this));
        return RecordingKeychain::cast(name);
    }
    YSmartPtr<YDictionary> internetPasswordAttributes(const YString* server) override
    {
        ++lookups;
        auto found = accounts.find(utf8(server));
        if (found == accounts.end()) return nullptr;
        YSmartPtr<YMutableDictionary> attributes = YMutableDictionary::dictionary();
        attributes->setObjectForKey(str(found->second.c_str()).get(), str("acct").get());
        return attributes;
    }
    YSmartPtr<YData> internetPassword(const YString* account, const YString* server) override
    {
        auto found = passwords.find(utf8(account) + "@" + utf8(server));
        return found == passwords.end() ? nullptr : YData::dataWithBytes(found->second.data(), found->second.size());
    }
    std::map<std::string, std::string> accounts, passwords;
    int lookups = 0;
};

// A VNC server that only gets as far as offering its security types, then waits for the client to
// go (bounded by the waits of the test).
class SecurityTypesServer {
public:
    explicit SecurityTypesServer(std::vector<uint8_t> types) : types_(std::move(types))
    {
        listener_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && listen(listener_, 1) == 0 &&
            getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) == 0)
            port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { serve(); });
    }
    ~SecurityTypesServer()
    {
        shutdown(listener_, SHUT_RDWR);
        thread_.join();
        close(listener_);
    }
    int port() const { return port_; }

private:
    static bool readable(int fd)
    {
        pollfd wait{fd, POLLIN, 0};
        return poll(&wait, 1, 20000) == 1;
    }
    void serve()
    {
        if (!port_ || !readable(listener_)) return;
        const int client = accept(listener_, nullptr, nullptr);
        if (client < 0) return;
        char version[12];
        std::vector<uint8_t> offer{uint8_t(types_.size())};
        offer.insert(offer.end(), types_.begin(), types_.end());
        if (write(client, "RFB 003.008\n", 12) == 12 && readable(client) && read(client, version, sizeof version) == 12 &&
            write(client, offer.data(), offer.size()) == ssize_t(offer.size()))
            while (readable(client) && read(client, version, sizeof version) > 0) {
            }
        close(client);
    }
    std::vector<uint8_t> types_;
    int listener_ = -1;
    int port_ = 0;
    std::thread thread_;
};

// The connection dialog's answer to the security type question: VNC authentication with the
// password.
YSmartPtr<YMutableDictionary> vncAuthenticationAnswer(const char* password)
{
    YSmartPtr<YMutableDictionary> dictionary = YMutableDictionary::dictionary();
    dictionary->setObjectForKey(YNumber::numberWithInt(1), str("action").get());
    dictionary->setObjectForKey(YNumber::numberWithInt(2), str("selectedSecurityType").get());
    dictionary->setObjectForKey(str(password).get(), str("password").get());
    return dictionary;
}

class DispatcherConnectionTest : public testing::Test {
protected:
    void SetUp() override
    {
        SwitchablePolicy::install();
        fake_ = HVFakeBackend::install();
        app_ = YAppSettings::sharedSettings();
        for (const char* key : {"kHVSettingsKeyDefaultConnectionMode", "qcHistory"})
            app_->removeObjectForKey(str(key));
        YAppSettings::setIntForKey(app_, 1, str("kHVSettingsKeyDefaultConnectionMode"));
        dispatcher_->setKeychain(keychain_);
        const char* argv[] = {"halvane"};
        dispatcher_->init(1, argv);
        HVDispatcher::setViewerCreator([this](HVServerConnection* connection, bool) {
            YSmartPtr<RecordingViewer> viewer = YMake<RecordingViewer>(connection);
            viewers_.push_back(viewer);
            return YSmartPtr<HVViewerWithActions>(viewer.get());
        });
    }
    void TearDown() override
    {
        dispatcher_->terminate();
        HVDispatcher::setViewerCreator(nullptr);
    }

    // A stored VNC entry for the loopback port.
    YSmartPtr<RFBServerSettings> storedEntry(int32_t port, int32_t securityType = RFBSettings::kSecurityTypeNone)
    {
        std::string url = "vnc://127.0.0.1:" + std::to_string(port);
        YSmartPtr<YError> error;
        YSmartPtr<RFBServerSettings> settings = HVSettingsFromURL::settingsFromURL(
            YURL::URLWithString(str(url.c_str())).get(), &error, nullptr, nullptr);
        settings->setCredentialStore(keychain_);
        settings->setName(str("Desk"));
        YCastPtr<RFBSettings>(settings.get())->setSecurityType(securityType);
        settings->setStoreThumbnail(true);
        dispatcher_->serverList()->saveServer(settings);
        return YSmartPtr<RFBServerSettings>(YCastPtr<RFBServerSettings>(
            dispatcher_->serverList()->storedServerWithUID(settings->serverUid()).get()));
    }
    HVConnection* record(uint64_t index = 0) const { return dispatcher_->connectionAtIndex(index); }
    HVRecordingInitDialogWindow* window(HVConnection* connection) const
    {
        return connection && connection->initDialog()
                   ? YCastPtr<HVRecordingInitDialogWindow>(connection->initDialog()->window())
                   : nullptr;
    }
    bool waitForState(HVConnection* connection, int32_t state, double seconds = 20.0)
    {
        return pumpUntil([&] { return connection->serverConnection()->state() == state; }, seconds);
    }
    std::string dataFolder() const { return testHome() + "/.local/share/Halvane Zull"; }
    // xrdp with TLS and the tests' server certificate, its login screen on Xvnc; `extra` holds
    // further lines of its global section.
    static std::string startTLSXrdp(XrdpServer& xrdp, const std::string& extra = "")
    {
        using halvane::test::rdp::rdpPki;
        return xrdp.start("certificate=" + rdpPki("server.pem") + "\nkey_file=" + rdpPki("server.key") +
                          "\nsecurity_layer=tls\nmax_bpp=32\n" + extra +
                          "\n[Xvnc]\nname=Xvnc\nlib=libvnc.so\nusername=ask\npassword=ask\nip=127.0.0.1\nport=-1");
    }
    // An entry named Tunnelled for the URL with its SSH tunnel, as a link the user accepted.
    YSmartPtr<RFBServerSettings> tunnelEntry(const std::string& url) const
    {
        YSmartPtr<YError> error;
        YSmartPtr<YDictionary> heldBack;
        YSmartPtr<RFBServerSettings> entry =
            HVSettingsFromURL::settingsFromURL(YURL::URLWithString(str(url.c_str())).get(), &error, nullptr, &heldBack);
        if (!entry) return nullptr;
        if (heldBack) entry->applyURLParameters(heldBack);
        entry->setName(str("Tunnelled"));
        entry->setCredentialStore(keychain_);
        return entry;
    }
    // An entry named Win for the address, its credentials in the test's keychain.
    YSmartPtr<RFBServerSettings> rdpEntry(const std::string& address) const
    {
        YSmartPtr<YError> error;
        YSmartPtr<RFBServerSettings> entry =
            HVSettingsFromURL::settingsFromURL(YURL::URLWithString(str(address.c_str())).get(), &error, nullptr, nullptr);
        if (!entry) return nullptr;
        entry->setName(str("Win"));
        entry->setCredentialStore(keychain_);
        return entry;
    }

    // An RDP entry's whole login, so that its session starts without asking for it; other kinds
    // are left alone.
    static void giveRDPLogin(RFBServerSettings* entry)
    {
        if (!YCastPtr<RDPSettings>(entry)) return;
        entry->setValueForKey(str("u").get(), str("rdp.username").get());
        entry->setValueForKey(str("p").get(), str("rdp.password").get());
    }
    // Whether the dialog's last request is the RDP login (it may have been brought forward since);
    // answered then with the user name and password given.
    static bool answerRDPLogin(HVConnection* session, const char* user, const char* password = nullptr)
    {
        auto* dialog = session && session->initDialog()
                           ? YCastPtr<HVRecordingInitDialogWindow>(session->initDialog()->window())
                           : nullptr;
        if (!dialog) return false;
        std::vector<std::string> requests = dialog->messages();
        while (!requests.empty() && requests.back() == "makeKeyAndOrderFront") requests.pop_back();
        if (requests.empty() || requests.back().rfind("requestRDPAuth ", 0) != 0) return false;
        YSmartPtr<YMutableDictionary> answer = YMutableDictionary::dictionary();
        answer->setObjectForKey(YNumber::numberWithInt(HVInitDialogController::kActionRDPAuth), str("action").get());
        if (user) answer->setObjectForKey(str(user).get(), str("username").get());
        if (password) answer->setObjectForKey(str(password).get(), str("password").get());
        session->initDialog()->dialogAction(answer);
        return true;
    }

    // x11vnc started and a stored entry for it opened in the default mode (observing); defined
    // beside the tests that use it.
    void openStoredOnX11vnc(VNCTestDisplay& display, YSmartPtr<RFBServerSettings>* entry, HVConnection** session);

    YSmartPtr<HVFakeBackend> fake_;
    YSmartPtr<YAppSettings> app_;
    YSmartPtr<ScreenSharingKeychain> keychain_ = YMake<ScreenSharingKeychain>();
    YSmartPtr<HVDispatcher> dispatcher_ = YMake<HVDispatcher>();
    std::vector<YSmartPtr<RecordingViewer>> viewers_;
};

// An entry for x11vnc behind the test sshd, logging in to the SSH host with its password; the
// host key's SHA-256 fingerprint as ssh-keygen gives it.
std::string tunnelURL(const VNCTestDisplay& display, const halvane::test::ssh::SSHServer& sshd)
{
    std::string password = halvane::test::ssh::SSHServer::kPassword;
    for (size_t at = password.find(' '); at != std::string::npos; at = password.find(' ', at)) password.replace(at, 1, "%20");
    return "vnc://127.0.0.1:" + std::to_string(display.port()) + "?sshTunnelHost=127.0.0.1&sshTunnelPort=" +
           std::to_string(sshd.port()) + "&sshTunnelUsername=" + halvane::test::ssh::SSHServer::kUser +
           "&sshTunnelPassword=" + password;
}
std::string hostKeyFingerprint(const halvane::test::ssh::SSHServer& sshd)
{
    const std::string line = trimmed(commandOutput("ssh-keygen -lf '" + sshd.path("host_ed25519.pub") + "'"));
    const size_t first = line.find(' ');
    return line.substr(first + 1, line.find(' ', first + 1) - first - 1);
}
// What SSHKnownHosts.plist holds for the host and port, as plistlib reads it; "none" without.
std::string knownHostKey(const std::string& folder, int32_t port)
{
    const std::string input = folder + "/SSHKnownHosts.plist\n[127.0.0.1]:" + std::to_string(port) + "\n";
    return trimmed(runPython("import os, plistlib, sys\npath, key = open(sys.argv[1]).read().split(\"\\n\")[:2]\n"
                             "print(plistlib.load(open(path, \"rb\")).get(key, \"none\") if os.path.exists(path) "
                             "else \"none\")\n",
                             std::vector<uint8_t>(input.begin(), input.end())));
}

void startDisplay(VNCTestDisplay& display, VNCTestDisplay::Server server, const std::string& password = "")
{
    for (const std::string& tool : VNCTestDisplay::missingTools(server))
        HALVANE_REQUIRE_TOOL(tool);
    VNCTestDisplay::Options options;
    options.server = server;
    options.password = password;
    ASSERT_TRUE(display.start(options)) << display.error();
}

} // namespace

void DispatcherConnectionTest::openStoredOnX11vnc(VNCTestDisplay& display, YSmartPtr<RFBServerSettings>* entry,
                                                  HVConnection** session)
{
    ASSERT_NO_FATAL_FAILURE(startDisplay(display, VNCTestDisplay::Server::X11vnc));
    if (testing::Test::IsSkipped()) return;
    *entry = storedEntry(display.port());
    YAppSettings::setIntForKey(app_, 0, str("kHVSettingsKeyDefaultConnectionMode"));
    dispatcher_->connectToServer(*entry, false, false);
    ASSERT_EQ(dispatcher_->connections()->count(), 1u);
    *session = record();
}

TEST_F(DispatcherConnectionTest, AStoredEntryOpensFollowsToItsFramebufferAndIsSavedWhenDropped)
{
    VNCTestDisplay display;
    YSmartPtr<RFBServerSettings> entry;
    HVConnection* session = nullptr;
    LogCapture log;
    ASSERT_NO_FATAL_FAILURE(openStoredOnX11vnc(display, &entry, &session));
    if (testing::Test::IsSkipped()) return;
    EXPECT_EQ(session->flags(), HVConnection::kFlagObserve);
    EXPECT_TRUE(log.contains("ServerConnection", kYLogLevelInfo, "******** ESTABLISH ********"));
    EXPECT_EQ(session->serverConnection()->state(), HVServerConnection::kHVServerConnectionEstablishing);
    EXPECT_EQ(window(session)->lastMessage(), "showConnectingMessage");
    EXPECT_EQ(utf8(YCastPtr<YString>(dispatcher_->serverList()->recentServers()->objectAtIndex(0))),
              utf8(entry->serverUid()));

    // Opened again while connecting: the dialog comes forward, nothing else opens.
    dispatcher_->connectToServer(entry, false, false);
    EXPECT_TRUE(log.contains("Dispatcher", kYLogLevelDebug, "already connecting."));
    EXPECT_EQ(window(session)->lastMessage(), "makeKeyAndOrderFront");
    EXPECT_EQ(dispatcher_->connections()->count(), 1u);

    ASSERT_TRUE(waitForState(session, HVServerConnection::kHVServerConnectionFramebufferFetched))
        << session->serverConnection()->state() << display.serverOutput();
    ASSERT_EQ(viewers_.size(), 1u);
    RecordingViewer* viewer = viewers_[0];
    EXPECT_EQ(viewer->calls[0], "init observe");
    EXPECT_EQ(viewer->calls[1], "activate");
    EXPECT_EQ(window(session)->lastMessage(), "close");
    EXPECT_TRUE(log.contains("Dispatcher", kYLogLevelDebug, "closing initDialog."));

    // Once connected: the viewer comes forward.
    dispatcher_->connectToServer(entry, false, false);
    EXPECT_TRUE(log.contains("Dispatcher", kYLogLevelDebug, "already connected."));
    EXPECT_EQ(viewer->calls.back(), "front");

    // Closing the viewer drops the session at once, the thumbnail taken before; the thumbnail,
    // window state and entry are written on the main loop's next turn.
    HVServerConnection* serverConnection = session->serverConnection();
    YSmartPtr<HVServerConnection> keep(serverConnection);
    viewer->close();
    EXPECT_EQ(dispatcher_->connections()->count(), 0u);
    EXPECT_EQ(serverConnection->state(), HVServerConnection::kHVServerConnectionDeactivated);
    EXPECT_TRUE(log.contains("Dispatcher", kYLogLevelInfo, "connections now active."));
    EXPECT_NE(std::find(viewer->calls.begin(), viewer->calls.end(), "capture 290x290"), viewer->calls.end());
    const std::string thumbnail = dataFolder() + "/screenshots/thumb_" + utf8(entry->serverUid()) + ".png";
    EXPECT_FALSE(std::filesystem::exists(thumbnail));
    ASSERT_TRUE(pumpUntil([&] { return log.contains("Dispatcher", kYLogLevelDebug, "kept what the session of"); }));
    EXPECT_TRUE(std::filesystem::exists(thumbnail));
    YSmartPtr<RFBServerSettings> saved = YSmartPtr<RFBServerSettings>(YCastPtr<RFBServerSettings>(
        dispatcher_->serverList()->storedServerWithUID(entry->serverUid()).get()));
    YSmartPtr<YDictionary> app = saved->appSpecificSettings();
    ASSERT_TRUE(app);
    YSmartPtr<YDictionary> windowState = app->dictionaryForKey(str("windowState").get());
    ASSERT_TRUE(windowState);
    EXPECT_EQ(windowState->intForKey(str("contentWidth").get()), 800);
    EXPECT_EQ(HVViewerWithActions::initialSize(saved), (YIntSize{800, 600}));
}

// A program that ends before its loop turns again still keeps what a session closed just before
// left: the thumbnail and the entry are written as it ends.
TEST_F(DispatcherConnectionTest, WhatADroppedSessionLeavesIsKeptWhenTheProgramEndsBeforeTheLoopTurns)
{
    VNCTestDisplay display;
    YSmartPtr<RFBServerSettings> entry;
    HVConnection* session = nullptr;
    LogCapture log;
    ASSERT_NO_FATAL_FAILURE(openStoredOnX11vnc(display, &entry, &session));
    if (testing::Test::IsSkipped()) return;
    ASSERT_TRUE(waitForState(session, HVServerConnection::kHVServerConnectionFramebufferFetched))
        << session->serverConnection()->state() << display.serverOutput();
    ASSERT_EQ(viewers_.size(), 1u);
    YSmartPtr<HVServerConnection> keep(session->serverConnection());
    viewers_[0]->close();
    const std::string thumbnail = dataFolder() + "/screenshots/thumb_" + utf8(entry->serverUid()) + ".png";
    EXPECT_FALSE(std::filesystem::exists(thumbnail));
    dispatcher_->terminate();
    EXPECT_TRUE(log.contains("Dispatcher", kYLogLevelDebug, "kept what the session of"));
    EXPECT_TRUE(std::filesystem::exists(thumbnail));
}

// A server offering Apple authentication to a host that was never stored: the system's
// screen-sharing password of that host fills the entry's Apple log-in before the dialog asks. A
// list without Apple authentication looks nothing up.
TEST_F(DispatcherConnectionTest, AppleAuthenticationTakesTheSystemsScreenSharingPasswordOfAnUnstoredHost)
{
    keychain_->accounts["127.0.0.1"] = "alice";
    keychain_->passwords["alice@127.0.0.1"] = "s3cret";
    auto ask = [&](std::vector<uint8_t> types) {
        SecurityTypesServer server(std::move(types));
        EXPECT_NE(server.port(), 0);
        YSmartPtr<YError> error;
        YSmartPtr<RFBServerSettings> entry = HVSettingsFromURL::settingsFromURL(
            YURL::URLWithString(str(("vnc://127.0.0.1:" + std::to_string(server.port())).c_str())).get(), &error,
            nullptr, nullptr);
        YCastPtr<RFBSettings>(entry.get())->setSecurityType(RFBSettings::kSecurityTypeAsk);
        dispatcher_->connectToServer(entry, false, false);
        HVConnection* session = record();
        EXPECT_TRUE(session && pumpUntil([&] { return window(session)->lastMessage().rfind("requestSecurityType", 0) == 0; }));
        YSmartPtr<RFBSettings> asked(session ? YCastPtr<RFBSettings>(session->serverConnection()->settings()) : nullptr);
        if (session) dispatcher_->disconnect(entry);
        EXPECT_TRUE(pumpUntil([&] { return record() == nullptr; }));
        return asked;
    };

    YSmartPtr<RFBSettings> plain = ask({2});
    ASSERT_TRUE(plain);
    EXPECT_EQ(keychain_->lookups, 0);
    EXPECT_FALSE(plain->appleUsername());

    YSmartPtr<RFBSettings> apple = ask({2, 30});
    ASSERT_TRUE(apple);
    EXPECT_EQ(utf8(apple->appleUsername()), "alice");
    EXPECT_EQ(utf8(apple->applePassword()), "s3cret");
}

TEST_F(DispatcherConnectionTest, XvncWithVNCAuthenticationAsksAndTheAnswerAuthenticates)
{
    VNCTestDisplay display;
    ASSERT_NO_FATAL_FAILURE(startDisplay(display, VNCTestDisplay::Server::Xvnc, "sesame12"));
    if (testing::Test::IsSkipped()) return;
    YSmartPtr<RFBServerSettings> entry = storedEntry(display.port(), RFBSettings::kSecurityTypeAsk);

    dispatcher_->connectToServer(entry, false, false);
    HVConnection* session = record();
    ASSERT_TRUE(waitForState(session, HVServerConnection::kHVServerConnectionSecurityTypeRequested));
    ASSERT_TRUE(pumpUntil([&] { return window(session)->lastMessage().rfind("requestSecurityType", 0) == 0; }));
    EXPECT_NE(window(session)->lastMessage().find(" 2"), std::string::npos) << window(session)->lastMessage();

    // A wrong password: the server's refusal with its text.
    auto answer = [](const char* password) { return vncAuthenticationAnswer(password); };
    LogCapture log;
    session->initDialog()->dialogAction(answer("wrong-pw"));
    auto authError = [&] {
        for (const std::string& message : window(session)->messages())
            if (message.rfind("showAuthError", 0) == 0) return message;
        return std::string();
    };
    ASSERT_TRUE(pumpUntil([&] { return !authError().empty(); }, 20.0)) << display.serverOutput();
    // The server's own text comes with the code.
    EXPECT_EQ(authError().find("(null)"), std::string::npos) << authError();
    for (const LogRecord& line : log.records())
        EXPECT_EQ(line.message.find("wrong-pw"), std::string::npos) << line.message;

    // Reconnect asks again; the right password gets to the framebuffer.
    session->initDialog()->dialogAction(YMutableDictionary::dictionary());
    EXPECT_EQ(session->flags() & HVConnection::kFlagReconnect, HVConnection::kFlagReconnect);
    ASSERT_TRUE(pumpUntil([&] {
        return window(session)->lastMessage().rfind("requestSecurityType", 0) == 0 &&
               session->serverConnection()->state() == HVServerConnection::kHVServerConnectionSecurityTypeRequested;
    }));
    session->initDialog()->dialogAction(answer("sesame12"));
    ASSERT_TRUE(waitForState(session, HVServerConnection::kHVServerConnectionFramebufferFetched))
        << display.serverOutput();
}

// A password typed with "save" is the entry's once the server took it, before the session's
// first picture: whatever ends the session then (an error, a quit, a kill) cannot lose it.
TEST_F(DispatcherConnectionTest, APasswordChosenToBeSavedIsKeptWhenTheServerTookItWhateverFollows)
{
    VNCTestDisplay display;
    ASSERT_NO_FATAL_FAILURE(startDisplay(display, VNCTestDisplay::Server::Xvnc, "sesame12"));
    if (testing::Test::IsSkipped()) return;
    YSmartPtr<RFBServerSettings> entry = storedEntry(display.port(), RFBSettings::kSecurityTypeAsk);
    dispatcher_->connectToServer(entry, false, false);
    HVConnection* session = record();
    ASSERT_TRUE(session);
    ASSERT_TRUE(pumpUntil([&] { return window(session)->lastMessage().rfind("requestSecurityType", 0) == 0; }));
    YSmartPtr<YMutableDictionary> answer = vncAuthenticationAnswer("sesame12");
    answer->setObjectForKey(YNumber::numberTrue(), str("storeAuth").get());
    LogCapture log;
    session->initDialog()->dialogAction(answer);
    ASSERT_TRUE(pumpUntil([&] {
        return log.contains("Dispatcher", kYLogLevelDebug, "saving the credentials the user chose to keep.");
    }, 30.0)) << display.serverOutput();
    // Kept before anything ended the session, and not before the server took them.
    EXPECT_NE(session->serverConnection()->state(), HVServerConnection::kHVServerConnectionError);
    YSmartPtr<HVCommonSettings> stored = dispatcher_->serverList()->storedServerWithUID(entry->serverUid());
    auto* kept = YCastPtr<RFBSettings>(stored.get());
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->securityType(), RFBSettings::kSecurityTypeVNC);
    EXPECT_TRUE(kept->needStoreAuth());
    EXPECT_EQ(utf8(kept->vncPassword()), "sesame12");
}

TEST_F(DispatcherConnectionTest, SessionFlagsFollowTheDefaultModeAndTheEntry)
{
    struct Case {
        const char* type;
        int32_t mode;
        bool observe, curtain;
        uint32_t flags;
    };
    const Case cases[] = {
        {"connectionTypeRDP", 0, false, false, 0},
        {"connectionTypeVNC", 0, false, false, HVConnection::kFlagObserve},
        {"connectionTypeVNC", 1, true, false, HVConnection::kFlagObserve},
        {"connectionTypeRDP", 2, false, false, HVConnection::kFlagCurtain},
        {"connectionTypeVNC", 1, false, true, HVConnection::kFlagCurtain},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " mode " + std::to_string(c.mode));
        YAppSettings::setIntForKey(app_, c.mode, str("kHVSettingsKeyDefaultConnectionMode"));
        // Port 9 on loopback: nothing listens, the session only has to be opened.
        YSmartPtr<RFBServerSettings> entry = dispatcher_->createServerSettings(str(c.type), str("E"), str("127.0.0.1:9"));
        giveRDPLogin(entry);
        dispatcher_->connectToServer(entry, c.observe, c.curtain);
        HVConnection* session = dispatcher_->connectionForServerUid(entry->serverUid());
        ASSERT_NE(session, nullptr);
        EXPECT_EQ(session->flags(), c.flags);
        dispatcher_->disconnect(entry);
        EXPECT_FALSE(dispatcher_->connectionForServerUid(entry->serverUid()));
    }
    EXPECT_FALSE(dispatcher_->supportsObserve(dispatcher_->createServerSettings(str("connectionTypeRDP"), nullptr,
                                                                                nullptr)));
}

TEST_F(DispatcherConnectionTest, AnEntryNoSessionTakesShowsTheErrorWithReconnect)
{
    YSmartPtr<RFBServerSettings> entry =
        dispatcher_->createServerSettings(str("connectionTypeUnknown"), str("Odd"), str("127.0.0.1"));
    dispatcher_->connectToServer(entry, false, false);
    HVConnection* session = record();
    ASSERT_NE(session, nullptr);
    EXPECT_EQ(session->serverConnection()->state(), HVServerConnection::kHVServerConnectionError);
    EXPECT_EQ(window(session)->lastMessage().rfind("showError ", 0), 0u) << window(session)->lastMessage();
    EXPECT_EQ(window(session)->lastMessage().back(), '1');

    // Reconnect tries again; close drops the record, detaching the dialog first.
    session->initDialog()->dialogAction(YMutableDictionary::dictionary());
    EXPECT_EQ(session->serverConnection()->state(), HVServerConnection::kHVServerConnectionError);
    YSmartPtr<HVInitDialogController> dialog(session->initDialog());
    dialog->close();
    EXPECT_EQ(dispatcher_->connections()->count(), 0u);
    // Answers of a dropped session change nothing.
    dialog->dialogAction(YMutableDictionary::dictionary());
    EXPECT_EQ(dispatcher_->connections()->count(), 0u);
}

TEST_F(DispatcherConnectionTest, ErrorsCloseTheViewerAndOfferReconnectButForTheirExceptions)
{
    struct Case {
        YResult code;
        bool recordStays;
        char reconnect;
    };
    const Case cases[] = {{0, false, 0}, {-5, true, '1'}, {-10117, true, '0'}, {-10014, true, '0'}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        YSmartPtr<RFBServerSettings> entry =
            dispatcher_->createServerSettings(str("connectionTypeVNC"), str("E"), str("127.0.0.1:9"));
        dispatcher_->connectToServer(entry, false, false);
        HVConnection* session = dispatcher_->connectionForServerUid(entry->serverUid());
        ASSERT_NE(session, nullptr);
        HVServerConnection* serverConnection = session->serverConnection();
        YSmartPtr<HVServerConnection> keep(serverConnection);
        dispatcher_->connectionInitialized(serverConnection);
        ASSERT_TRUE(session->viewer());
        RecordingViewer* viewer = viewers_.back();
        // The session reports the error as its own event does.
        serverConnection->onError(serverConnection->remoteConnection(), c.code);
        EXPECT_EQ(viewer->calls.back(), "cleanup");
        HVConnection* after = dispatcher_->connectionForServerUid(entry->serverUid());
        EXPECT_EQ(after != nullptr, c.recordStays);
        if (after) {
            EXPECT_FALSE(after->viewer());
            EXPECT_EQ(window(after)->lastMessage().back(), c.reconnect) << window(after)->lastMessage();
            after->initDialog()->cancel();
        }
        EXPECT_FALSE(dispatcher_->connectionForServerUid(entry->serverUid()));
    }
}

TEST_F(DispatcherConnectionTest, FileTransferLivesBesideANormalSession)
{
    YSmartPtr<RFBServerSettings> entry =
        dispatcher_->createServerSettings(str("connectionTypeVNC"), str("E"), str("127.0.0.1:9"));
    dispatcher_->connectToServer(entry, false, false);
    dispatcher_->connectFileTransfer(entry);
    ASSERT_EQ(dispatcher_->connections()->count(), 2u);
    EXPECT_EQ(record(1)->flags(), HVConnection::kFlagFileTransferOnly);
    LogCapture log;
    dispatcher_->connectFileTransfer(entry);
    EXPECT_EQ(dispatcher_->connections()->count(), 2u);
    EXPECT_TRUE(log.contains("Dispatcher", kYLogLevelDebug, "already connected."));
}

TEST_F(DispatcherConnectionTest, QuickConnectStoresNothingButItsHistory)
{
    uint64_t stored = dispatcher_->serverList()->serverCount();
    dispatcher_->quickConnect(str("machine-1"), false);
    dispatcher_->quickConnect(str("machine-2"), false);
    dispatcher_->quickConnect(str("machine-1"), false);
    EXPECT_EQ(dispatcher_->serverList()->serverCount(), stored);
    YSmartPtr<YMutableArray> history = dispatcher_->serverList()->quickConnectHistory();
    ASSERT_EQ(history->count(), 2u);
    EXPECT_EQ(utf8(YCastPtr<YString>(history->objectAtIndex(0))), "machine-1");
    HVConnection* session = record();
    ASSERT_NE(session, nullptr);
    EXPECT_TRUE(
        YCastPtr<RFBServerSettings>(session->serverConnection()->settings())->boolForKey(str("settings.doNotSaveSettings")));
}

TEST_F(DispatcherConnectionTest, EventsSetTheirStatesAndRequestsLogNoPassword)
{
    YSmartPtr<RFBServerSettings> entry =
        dispatcher_->createServerSettings(str("connectionTypeVNC"), str("E"), str("127.0.0.1:9"));
    dispatcher_->connectToServer(entry, false, false);
    HVServerConnection* serverConnection = record()->serverConnection();
    serverConnection->onSessionSelectConfirmed(serverConnection->remoteConnection());
    EXPECT_EQ(serverConnection->state(), HVServerConnection::kHVServerConnectionSessionSelectConfirmed);

    LogCapture log;
    serverConnection->onRDPAuthRequest(str("bob"), str("pa55word"), str("CORP"));
    serverConnection->onRDPGatewayAuthRequest(str("gw"), str("gw-pa55"), nullptr);
    EXPECT_TRUE(log.contains("ServerConnection", kYLogLevelDebug,
                             "CALLBACK: request RDP auth, username bob, password ***, domain CORP."));
    EXPECT_TRUE(log.contains("ServerConnection", kYLogLevelDebug,
                             "CALLBACK: request RDP gateway auth, username gw, password ***, domain NULL."));
    // The dialog gets the entry's store choice and the gateway mark.
    const std::string& shown = window(record())->lastMessage();
    EXPECT_EQ(shown.rfind("requestRDPAuth gw *** (null) ", 0), 0u) << shown;
    EXPECT_EQ(shown.back(), '1') << shown;
    for (const LogRecord& line : log.records())
        EXPECT_EQ(line.message.find("pa55"), std::string::npos) << line.message;
}

TEST_F(DispatcherConnectionTest, AViewerClosedDuringShutDownDropsASessionInError)
{
    YSmartPtr<RFBServerSettings> entry =
        dispatcher_->createServerSettings(str("connectionTypeVNC"), str("E"), str("127.0.0.1:9"));
    dispatcher_->connectToServer(entry, false, false);
    HVServerConnection* serverConnection = record()->serverConnection();
    YSmartPtr<HVServerConnection> keep(serverConnection);
    dispatcher_->connectionInitialized(serverConnection);
    serverConnection->onError(serverConnection->remoteConnection(), -5);
    // The error kept the record with its dialog; a new viewer closed while terminating drops it.
    ASSERT_EQ(dispatcher_->connections()->count(), 1u);
    dispatcher_->connectionInitialized(serverConnection);
    dispatcher_->terminate();
    EXPECT_EQ(dispatcher_->connections()->count(), 0u);
    EXPECT_EQ(serverConnection->state(), HVServerConnection::kHVServerConnectionDeactivated);
}

TEST_F(DispatcherConnectionTest, AScannedEntryOpensTheStoredOneItMatchesOrAUniqueCopy)
{
    YSmartPtr<RFBServerSettings> desk = storedEntry(9);
    auto scanned = [&](const YString* linked) {
        YSmartPtr<RFBServerSettings> found =
            RFBServerSettings::settingsWithType(str("connectionTypeVNC"), str("Desk"), str("127.0.0.1:9"));
        YSmartPtr<HVServerInfoConnection> offer = YMake<HVServerInfoConnection>(str("connectionTypeVNC"), 9, 0, 0);
        offer->setLinkedServerUID(linked);
        found->setScannedServerInfoConnection(offer);
        return found;
    };
    dispatcher_->connectToServer(scanned(desk->serverUid()), false, false);
    ASSERT_EQ(dispatcher_->connections()->count(), 1u);
    EXPECT_EQ(utf8(record()->serverConnection()->settings()->serverUid()), utf8(desk->serverUid()));
    EXPECT_EQ(utf8(YCastPtr<YString>(dispatcher_->serverList()->recentServers()->objectAtIndex(0))),
              utf8(desk->serverUid()));

    YSmartPtr<RFBServerSettings> stranger = scanned(nullptr);
    dispatcher_->connectToServer(stranger, false, false);
    ASSERT_EQ(dispatcher_->connections()->count(), 2u);
    EXPECT_NE(utf8(record(1)->serverConnection()->settings()->name()), "Desk");
    EXPECT_EQ(dispatcher_->serverList()->recentServers()->count(), 1u);
}

// An RDP entry against xrdp over TLS with a certificate of its own: the certificate question
// reaches the dialog and its answer goes on to the session; the session's question for the
// desktop size is answered with the viewer's first content size of the entry (800 by 600 from its
// stored window state), which the server's framebuffer then has; the keyboard profile is "winRDP".
// The credential and gateway questions of the session's interface reach the dialog (the password
// as "***") and their answers the session's settings; storing the gateway's marks the session.
TEST_F(DispatcherConnectionTest, AnRDPEntryAgainstXrdpIsAskedItsCertificateAndGetsTheViewersSize)
{
    HALVANE_REQUIRE_TOOL("xrdp");
    HALVANE_REQUIRE_TOOL("openssl");
    ASSERT_FALSE(halvane::test::rdp::rdpPkiFolder().empty());
    XrdpServer xrdp;
    ASSERT_EQ(startTLSXrdp(xrdp, "use_fastpath=both\n"), "");
    const std::string url = "rdp://127.0.0.1:" + std::to_string(xrdp.port());
    YSmartPtr<RFBServerSettings> entry = rdpEntry(url);
    ASSERT_TRUE(entry);
    YSmartPtr<YMutableDictionary> state = YMutableDictionary::dictionary();
    state->setObjectForKey(YNumber::numberWithDouble(800), str("contentWidth").get());
    state->setObjectForKey(YNumber::numberWithDouble(600), str("contentHeight").get());
    YSmartPtr<YMutableDictionary> app = YMutableDictionary::dictionary();
    app->setObjectForKey(state.get(), str("windowState").get());
    entry->setAppSpecificSettings(app);
    dispatcher_->serverList()->saveServer(entry);

    LogCapture log;
    dispatcher_->connectToServer(entry, false, false);
    HVConnection* session = record();
    ASSERT_TRUE(session);
    // The entry has no login: a user name without a password logs nobody on, and xrdp shows its
    // login screen.
    ASSERT_TRUE(answerRDPLogin(session, "guest")) << window(session)->lastMessage();
    ASSERT_TRUE(pumpUntil([&] {
        return window(session) && window(session)->lastMessage().rfind("requestRDPCertificateAcceptance", 0) == 0;
    }, 30.0)) << (window(session) ? window(session)->lastMessage() : std::string());
    EXPECT_NE(window(session)->lastMessage().find("127.0.0.1"), std::string::npos) << window(session)->lastMessage();
    YSmartPtr<YMutableDictionary> accept = YMutableDictionary::dictionary();
    accept->setObjectForKey(YNumber::numberWithInt(HVInitDialogController::kActionRDPCertificateAccepted),
                            str("action").get());
    session->initDialog()->dialogAction(accept);
    ASSERT_TRUE(waitForState(session, HVServerConnection::kHVServerConnectionFramebufferFetched, 30.0))
        << window(session)->lastMessage();
    HVServerConnection* serverConnection = session->serverConnection();
    EXPECT_TRUE(log.contains("ServerConnection", kYLogLevelDebug, "CALLBACK: desktopSize: current desktop size request."));
    bool answered = false;
    for (const LogRecord& line : log.records()) answered |= line.message.rfind("returning size: 800x600, scale: ", 0) == 0;
    EXPECT_TRUE(answered);
    auto* rdp = YCastPtr<RDPConnection>(serverConnection->remoteConnection());
    ASSERT_TRUE(rdp && rdp->framebuffer());
    EXPECT_EQ(rdp->framebuffer()->size(), (YIntSize{800, 600}));
    EXPECT_EQ(utf8(serverConnection->keyboardProfile()), "winRDP");
    ASSERT_FALSE(viewers_.empty());
    EXPECT_EQ(viewers_.back()->calls.front(), "init");

    // The session's own credential question, and its answer into the session's settings.
    MHVRemoteConnectionRDP* questions = serverConnection->rdpConnection();
    ASSERT_TRUE(questions);
    questions->onCredentialsRequest.call(serverConnection->remoteConnection(), str("bob").get(), str("old-pa55").get(),
                                         str("CORP").get());
    ASSERT_TRUE(pumpUntil([&] { return window(session)->lastMessage().rfind("requestRDPAuth bob *** CORP", 0) == 0; }))
        << window(session)->lastMessage();
    auto credentials = [](int32_t action, const char* user, const char* password, const char* domain, bool store) {
        YSmartPtr<YMutableDictionary> answer = YMutableDictionary::dictionary();
        answer->setObjectForKey(YNumber::numberWithInt(action), str("action").get());
        answer->setObjectForKey(str(user).get(), str("username").get());
        answer->setObjectForKey(str(password).get(), str("password").get());
        answer->setObjectForKey(str(domain).get(), str("domain").get());
        answer->setObjectForKey(YNumber::numberWithBool(store), str("storeAuth").get());
        return answer;
    };
    session->initDialog()->dialogAction(credentials(HVInitDialogController::kActionRDPAuth, "alice", "new-pa55", "LAB", true));
    YSmartPtr<RFBServerSettings> copy = serverConnection->remoteConnection()->settingsCopy();
    EXPECT_EQ(utf8(copy->stringForKey(str("rdp.username")).get()), "alice");
    EXPECT_EQ(utf8(copy->stringForKey(str("rdp.domain")).get()), "LAB");
    // Server credentials never mark the session for saving its gateways.
    EXPECT_EQ(session->flags() & HVConnection::kFlagSaveGateways, 0u);

    questions->onGatewayCredentialsRequest.call(serverConnection->remoteConnection(), str("gw").get(), nullptr, nullptr);
    ASSERT_TRUE(pumpUntil([&] { return window(session)->lastMessage().rfind("requestRDPAuth gw ", 0) == 0; }))
        << window(session)->lastMessage();
    session->initDialog()->dialogAction(credentials(HVInitDialogController::kActionRDPGatewayAuth, "gw", "gw-pa55", "", true));
    copy = serverConnection->remoteConnection()->settingsCopy();
    EXPECT_EQ(utf8(copy->stringForKey(str("rdp.tsgUsername")).get()), "gw");
    EXPECT_EQ(session->flags() & HVConnection::kFlagSaveGateways, HVConnection::kFlagSaveGateways);
    for (const LogRecord& line : log.records()) EXPECT_EQ(line.message.find("pa55"), std::string::npos) << line.message;

    // A full-screen desktop gets the main screen's size, whatever the orientation; RemoteApp's
    // work area the main screen's visible frame.
    YSmartPtr<HVPlatformHelper> helper = HVPlatformHelper::instance();
    ASSERT_TRUE(helper);
    const HVIntegerSize screen = helper->mainScreenSize();
    MHVDesktopSize* sizes = serverConnection->desktopSize();
    ASSERT_TRUE(sizes);
    const std::string fullscreen = "returning size: " + std::to_string(screen.width) + "x" + std::to_string(screen.height) + ".";
    for (bool landscape : {true, false}) {
        LogCapture asked;
        sizes->onFullscreenSizeRequest.call(serverConnection->remoteConnection(), landscape);
        ASSERT_TRUE(pumpUntil([&] { return asked.contains("ServerConnection", kYLogLevelDebug, fullscreen); })) << landscape;
        copy = serverConnection->remoteConnection()->settingsCopy();
        EXPECT_EQ(copy->intForKey(str("rdp.desktopWidth")), screen.width);
        EXPECT_EQ(copy->intForKey(str("rdp.desktopHeight")), screen.height);
    }
    const HVIntegerRect area = helper->mainScreenVisibleFrame();
    sizes->onWorkAreaRequest.call(serverConnection->remoteConnection());
    const std::string workArea = "returning workarea: " + std::to_string(area.x) + "x" + std::to_string(area.y) + " " +
                                 std::to_string(area.width) + "x" + std::to_string(area.height) + ".";
    EXPECT_TRUE(pumpUntil([&] { return log.contains("ServerConnection", kYLogLevelDebug, workArea); })) << workArea;

    // Once the session is dropped, its size questions are not answered. The renderer gives up its
    // scene first, as the viewer window's renderer view has it do when the window closes.
    YSmartPtr<HVServerConnection> dropped(serverConnection);
    if (auto* renderer = YCastPtr<HVGLRenderer>(serverConnection->remoteConnection()->rendererObject().get()))
        renderer->cleanup();
    dispatcher_->disconnect(entry);
    ASSERT_FALSE(dropped->remoteConnection());
    LogCapture late;
    dropped->onDesktopSizeRequest(nullptr);
    dropped->onFullscreenSizeRequest(nullptr, true);
    dropped->onWorkAreaRequest(nullptr);
    EXPECT_TRUE(late.records().empty());
}

// An RDP entry that lacks its user name or password (one made by a link, one imported from an
// .rdp file, which never carries a password) starts no session until the dialog has asked for the
// login: the answer is the first session's login, whatever the entry held; Cancel drops the
// connection without a session. An entry with its whole login starts at once.
TEST_F(DispatcherConnectionTest, AnRDPEntryWithoutItsWholeLoginAsksForItBeforeItsSessionStarts)
{
    const std::string address = "127.0.0.1:" + std::to_string(freeLoopbackPort());
    const std::string rdpFile = testHome() + "/office.rdp";
    std::ofstream(rdpFile) << "full address:s:" << address << "\r\nusername:s:carol\r\n";
    struct Case {
        const char* name;
        std::function<YSmartPtr<RFBServerSettings>()> entry;
        const char* asked;
    };
    const std::vector<Case> cases = {
        {"no login", [&] { return rdpEntry("rdp://" + address); }, "requestRDPAuth (null) (null) (null) "},
        {"user name only", [&] { return rdpEntry("rdp://bob@" + address); }, "requestRDPAuth bob (null) (null) "},
        {"password only",
         [&] {
             YSmartPtr<RFBServerSettings> entry = rdpEntry("rdp://" + address);
             entry->setValueForKey(str("pa55").get(), str("rdp.password").get());
             return entry;
         },
         "requestRDPAuth (null) *** (null) "},
        {"imported .rdp file", [&] { return dispatcher_->importConnectionFile(str(rdpFile.c_str()).get()); },
         "requestRDPAuth carol (null) (null) "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        YSmartPtr<RFBServerSettings> entry = c.entry();
        ASSERT_TRUE(entry);
        for (bool cancel : {false, true}) {
            LogCapture log;
            dispatcher_->connectToServer(entry, false, false);
            HVConnection* session = record();
            ASSERT_TRUE(session && window(session));
            EXPECT_EQ(window(session)->lastMessage().rfind(c.asked, 0), 0u) << window(session)->lastMessage();
            EXPECT_FALSE(session->serverConnection()->remoteConnection());
            // Opened again while it asks, the waiting connection's dialog comes forward.
            dispatcher_->connectToServer(entry, false, false);
            EXPECT_EQ(dispatcher_->connections()->count(), 1u);
            EXPECT_EQ(window(session)->lastMessage(), "makeKeyAndOrderFront");
            EXPECT_FALSE(session->serverConnection()->remoteConnection());
            if (cancel) {
                session->initDialog()->cancel();
                EXPECT_EQ(dispatcher_->connections()->count(), 0u);
                continue;
            }
            ASSERT_TRUE(answerRDPLogin(session, "alice", "new-pa55"));
            HVRemoteConnection* remote = session->serverConnection()->remoteConnection();
            ASSERT_TRUE(remote);
            YSmartPtr<RFBServerSettings> copy = remote->settingsCopy();
            EXPECT_EQ(utf8(copy->stringForKey(str("rdp.username")).get()), "alice");
            EXPECT_EQ(utf8(copy->stringForKey(str("rdp.password")).get()), "new-pa55");
            EXPECT_EQ(window(session)->lastMessage(), "showConnectingMessage");
            for (const LogRecord& line : log.records()) EXPECT_EQ(line.message.find("pa55"), std::string::npos) << line.message;
            dispatcher_->disconnect(entry);
            ASSERT_TRUE(pumpUntil([&] { return dispatcher_->connections()->count() == 0; }));
        }
    }

    YSmartPtr<RFBServerSettings> whole = rdpEntry("rdp://bob:pa55@" + address);
    dispatcher_->connectToServer(whole, false, false);
    HVConnection* session = record();
    ASSERT_TRUE(session);
    EXPECT_TRUE(session->serverConnection()->remoteConnection());
    for (const std::string& message : window(session)->messages())
        EXPECT_NE(message.rfind("requestRDPAuth", 0), 0u) << message;
}

namespace {

// A session of a test entry kind with the HVP and MSRDP questions: it asks what the test fires and
// writes down the answers it gets.
class DispatcherQuestionsSession : public halvane::test::shell::TestKindSession<DispatcherQuestionsSession>,
                                   public MHVRemoteConnectionHVP,
                                   public MHVRemoteConnectionMSRDP {
public:
    static inline const char kDispatcherClassNameText[] = "DispatcherQuestionsSession";
    static inline const YClassName kSessionClassName = kDispatcherClassNameText;
    static inline const char* const kType = "connectionTypeDispatcherQuestions";
    void* cast(YClassName name) const override
    {
        if (name == kSessionClassName) return self();
        if (name == MHVRemoteConnectionHVP::kClassName)
            return const_cast<MHVRemoteConnectionHVP*>(static_cast<const MHVRemoteConnectionHVP*>(this));
        if (name == MHVRemoteConnectionMSRDP::kClassName)
            return const_cast<MHVRemoteConnectionMSRDP*>(static_cast<const MHVRemoteConnectionMSRDP*>(this));
        return RecordingSession::cast(name);
    }
    YObject* object() const override { return const_cast<DispatcherQuestionsSession*>(this); }
    void authenticate(HVPClientAuthCredentials* credentials) override
    {
        answers.push_back("auth " + std::to_string(credentials->type) + " " + utf8(credentials->login) + " " +
                          utf8(credentials->secret) + " " + std::to_string(int(credentials->needStoreAuth)));
    }
    void selectSession(const YString* sessionID) override { answers.push_back("session " + utf8(sessionID)); }

    // The firing, as the session thread does it: under the session mutex.
    template <class... Args, class... Values> void ask(YCallback<HVRemoteConnection*, Args...>& list, Values... values)
    {
        std::lock_guard<YMutexInline> lock(sessionMutex());
        list.call(this, values...);
    }
    void raiseAuthenticated() { fire(onAuthResult, 0); }
    std::vector<std::string> answers;
};

YSmartPtr<YMutableDictionary> dispatcherAnswer(int32_t action, std::initializer_list<std::pair<const char*, YObject*>> values)
{
    YSmartPtr<YMutableDictionary> answer = YMutableDictionary::dictionary();
    answer->setObjectForKey(YNumber::numberWithInt(action), str("action").get());
    for (const auto& [key, value] : values) answer->setObjectForKey(value, str(key).get());
    return answer;
}

} // namespace

// A link opens a copy of the stored entry that is not saved, yet the certificate accepted in its
// session is kept by the stored entry: the next link's session goes on without asking, and one
// that meets a certificate other than the kept one asks with the changed flag. The link's own
// parameters never reach the stored entry.
TEST_F(DispatcherConnectionTest, ACertificateAcceptedThroughALinkIsKeptByTheStoredEntry)
{
    HALVANE_REQUIRE_TOOL("xrdp");
    HALVANE_REQUIRE_TOOL("openssl");
    ASSERT_FALSE(halvane::test::rdp::rdpPkiFolder().empty());
    XrdpServer xrdp;
    ASSERT_EQ(startTLSXrdp(xrdp), "");
    const std::string address = "rdp://127.0.0.1:" + std::to_string(xrdp.port());
    YSmartPtr<RFBServerSettings> entry = rdpEntry(address);
    ASSERT_TRUE(entry);
    dispatcher_->serverList()->saveServer(entry);
    auto stored = [&] {
        return YSmartPtr<RFBServerSettings>(YCastPtr<RFBServerSettings>(
            dispatcher_->serverList()->storedServerWithUID(entry->serverUid()).get()));
    };
    auto kept = [&] {
        YSmartPtr<RDPCertStore> store = YMake<RDPCertStore>(stored()->valueForKey(str("rdp.certStore").get()).get());
        return store->certificate(str("127.0.0.1").get(), xrdp.port());
    };
    // Opens the entry by link up to its first framebuffer, accepting a certificate when asked;
    // the certificate question it met ("" for none).
    auto openByLink = [&] {
        EXPECT_TRUE(dispatcher_->processURL(str("halvane://stored/?byName=Win&fullscreen=yes")));
        HVConnection* session = record();
        std::string asked;
        if (!session) return asked;
        // The entry has no login: a user name without a password logs nobody on, and xrdp shows
        // its login screen.
        EXPECT_TRUE(answerRDPLogin(session, "guest"));
        pumpUntil([&] {
            if (asked.empty() && window(session) &&
                window(session)->lastMessage().rfind("requestRDPCertificateAcceptance", 0) == 0) {
                asked = window(session)->lastMessage();
                session->initDialog()->dialogAction(
                    dispatcherAnswer(HVInitDialogController::kActionRDPCertificateAccepted, {}));
            }
            return session->serverConnection()->state() == HVServerConnection::kHVServerConnectionFramebufferFetched;
        }, 30.0);
        EXPECT_EQ(session->serverConnection()->state(), HVServerConnection::kHVServerConnectionFramebufferFetched);
        // The renderer gives up its scene first, as the viewer window's renderer view has it do.
        if (HVRemoteConnection* remote = session->serverConnection()->remoteConnection())
            if (auto* renderer = YCastPtr<HVGLRenderer>(remote->rendererObject().get())) renderer->cleanup();
        dispatcher_->disconnect(session->serverConnection()->settings());
        EXPECT_EQ(dispatcher_->connections()->count(), 0u);
        return asked;
    };

    EXPECT_EQ(openByLink(), "requestRDPCertificateAcceptance 127.0.0.1 0");
    YSmartPtr<YData> certificate = kept();
    ASSERT_TRUE(certificate);
    EXPECT_GT(certificate->length(), 0u);
    EXPECT_FALSE(stored()->boolForKey(str("kRFBServerSettingsKeyViewerStartFullscreen")));
    EXPECT_FALSE(stored()->boolForKey(str("settings.doNotSaveSettings")));

    EXPECT_EQ(openByLink(), "");

    // Another certificate kept for the address: the session asks, saying it changed.
    YSmartPtr<RFBServerSettings> other = RFBServerSettings::copyOf(stored());
    YSmartPtr<RDPCertStore> store = YMake<RDPCertStore>(nullptr);
    store->setCertificate(YData::dataWithBytes("other", 5).get(), str("127.0.0.1").get(), xrdp.port());
    other->setValueForKey(store->dictionary().get(), str("rdp.certStore").get());
    dispatcher_->serverList()->saveServer(other);
    EXPECT_EQ(openByLink(), "requestRDPCertificateAcceptance 127.0.0.1 1");
    EXPECT_TRUE(kept() && kept()->isEqual(certificate.get()));
}

// The HVP questions reach the dialog and its answers the session: the credentials with their type
// and store choice, the chosen session's identifier (absent when the answer carries no text). The
// program's own dialog hides the connection dialog; such a session is dropped by a disconnect
// without closing its viewer, and its answers arriving afterwards reach nothing.
TEST_F(DispatcherConnectionTest, HVPAndMSRDPQuestionsReachTheDialogAndTheirAnswersTheSession)
{
    DispatcherQuestionsSession::install();
    YSmartPtr<RFBServerSettings> entry =
        dispatcher_->createServerSettings(str(DispatcherQuestionsSession::kType), str("Agent"), str("127.0.0.1"));
    ASSERT_TRUE(entry);
    dispatcher_->connectToServer(entry, false, false);
    HVConnection* session = record();
    ASSERT_TRUE(session);
    DispatcherQuestionsSession* fake = DispatcherQuestionsSession::of(session->serverConnection()->remoteConnection());
    ASSERT_TRUE(fake) << session->serverConnection()->state();

    YSmartPtr<YMutableArray> types = YMutableArray::array();
    for (int type : {0, 5, 6}) types->addObject(YNumber::numberWithInt(type).get());
    LogCapture log;
    fake->ask(fake->onAuthTypesRequested, static_cast<YArray*>(types.get()));
    ASSERT_TRUE(pumpUntil([&] { return window(session)->lastMessage() == "requestHVPAuth 3"; }))
        << window(session)->lastMessage();
    EXPECT_TRUE(log.contains("ServerConnection", kYLogLevelDebug, "CALLBACK: request HVP auth type."));
    session->initDialog()->dialogAction(dispatcherAnswer(HVInitDialogController::kActionHVPAuth,
                                                         {{"selectedAuthType", YNumber::numberWithInt(6).get()},
                                                          {"username", str("bob").get()},
                                                          {"password", str("pa55").get()},
                                                          {"storeAuth", YNumber::numberWithBool(true).get()}}));
    EXPECT_EQ(fake->answers, std::vector<std::string>{"auth 6 bob pa55 1"});
    for (const LogRecord& line : log.records()) EXPECT_EQ(line.message.find("pa55"), std::string::npos) << line.message;

    YSmartPtr<YMutableArray> sessions = YMutableArray::array();
    auto agentSession = [](const char* id, const char* user) {
        YSmartPtr<YMutableDictionary> item = YMutableDictionary::dictionary();
        item->setObjectForKey(str(id).get(), str("sessionID").get());
        item->setObjectForKey(str(user).get(), str("username").get());
        item->setObjectForKey(str("CORP").get(), str("domain").get());
        return item;
    };
    sessions->addObject(agentSession("2", "bob").get());
    sessions->addObject(agentSession("__newSession__", "").get());
    fake->ask(fake->onSessionsAvailable, static_cast<YArray*>(sessions.get()));
    ASSERT_TRUE(pumpUntil([&] { return window(session)->lastMessage().rfind("requestHVPSessionSelect ", 0) == 0; }))
        << window(session)->lastMessage();
    session->initDialog()->dialogAction(
        dispatcherAnswer(HVInitDialogController::kActionHVPSessionSelected, {{"sessionID", str("2").get()}}));
    session->initDialog()->dialogAction(dispatcherAnswer(HVInitDialogController::kActionHVPSessionSelected,
                                                         {{"sessionID", YNumber::numberWithInt(2).get()}}));
    EXPECT_EQ(fake->answers, (std::vector<std::string>{"auth 6 bob pa55 1", "session 2", "session <null>"}));

    // The program's own dialog hides the connection dialog; its going changes nothing.
    ASSERT_TRUE(window(session)->isVisible());
    fake->ask(fake->onDialogVisibilityChanged, true);
    ASSERT_TRUE(pumpUntil([&] { return !window(session)->isVisible(); }));
    EXPECT_EQ(window(session)->messages().back(), "orderOut");
    const size_t shown = window(session)->messages().size();
    fake->ask(fake->onDialogVisibilityChanged, false);
    ASSERT_TRUE(pumpUntil([&] { return log.contains("ServerConnection", kYLogLevelDebug,
                                                    "CALLBACK: msrdp did change dialog visibility to 0."); }));
    EXPECT_EQ(window(session)->messages().size(), shown);

    // Authenticated, the session has its viewer; a disconnect drops it without closing that.
    fake->raiseAuthenticated();
    ASSERT_TRUE(pumpUntil([&] { return !viewers_.empty(); }));
    YSmartPtr<HVInitDialogController> dialog(session->initDialog());
    YSmartPtr<DispatcherQuestionsSession> kept(fake);
    dispatcher_->disconnect(entry);
    EXPECT_EQ(dispatcher_->connections()->count(), 0u);
    for (const std::string& call : viewers_.back()->calls) EXPECT_NE(call, "close");
    dialog->dialogAction(dispatcherAnswer(HVInitDialogController::kActionHVPSessionSelected, {{"sessionID", str("3").get()}}));
    EXPECT_EQ(kept->answers.size(), 3u);
}

// The status-bar menu, which the dispatcher reaches only through its hook, is rebuilt once a
// dropped session is off the list (so that it no longer shows as live) and when the history
// changes; without a hook nothing happens.
TEST_F(DispatcherConnectionTest, TheStatusMenuIsRebuiltAfterADropAndAHistoryChange)
{
    DispatcherQuestionsSession::install();
    YSmartPtr<RFBServerSettings> entry =
        dispatcher_->createServerSettings(str(DispatcherQuestionsSession::kType), str("Agent"), str("127.0.0.1"));
    ASSERT_TRUE(entry);
    dispatcher_->connectToServer(entry, false, false);
    ASSERT_EQ(dispatcher_->connections()->count(), 1u);
    std::vector<uint64_t> liveAtRebuild;
    HVDispatcher::setStatusMenuRebuilder([&] { liveAtRebuild.push_back(dispatcher_->connections()->count()); });
    dispatcher_->disconnect(entry);
    EXPECT_EQ(liveAtRebuild, std::vector<uint64_t>{0});
    liveAtRebuild.clear();
    dispatcher_->historyUpdated(dispatcher_->serverList(), YMutableArray::array());
    EXPECT_EQ(liveAtRebuild.size(), 1u);
    HVDispatcher::setStatusMenuRebuilder(nullptr);
    dispatcher_->historyUpdated(dispatcher_->serverList(), YMutableArray::array());
    EXPECT_EQ(liveAtRebuild.size(), 1u);
}

// The recent-connections menu lists the entries of the history that still exist: the live ones,
// the separator (always, also alone), then the others, each side in history order; an entry with
// an address shows it in brackets.
TEST_F(DispatcherConnectionTest, RecentConnectionsListTheLiveOnesThenTheSeparatorThenTheOthers)
{
    auto items = [&] {
        std::vector<std::string> shown;
        YSmartPtr<YArray> list = dispatcher_->recentConnectionsMenuItems();
        for (uint64_t i = 0; i < list->count(); ++i) {
            auto* item = YCastPtr<YDictionary>(list->objectAtIndex(i));
            YSmartPtr<YNumber> live = item->objectForKeyAs<YNumber>(str("isLive").get());
            shown.push_back(utf8(item->objectForKeyAs<YString>(str("name").get())) +
                            (live && live->boolValue() ? " *" : ""));
        }
        return shown;
    };
    const std::string separator = "%%__SEPARATOR__%%";
    EXPECT_EQ(items(), std::vector<std::string>{separator});

    HVServerList* list = dispatcher_->serverList();
    YSmartPtr<RFBServerSettings> lab =
        dispatcher_->createServerSettings(str("connectionTypeVNC"), str("Lab"), str("10.0.0.5"));
    YSmartPtr<RFBServerSettings> bare = dispatcher_->createServerSettings(str("connectionTypeVNC"), str("Bare"), nullptr);
    list->saveServer(lab);
    list->saveServer(bare);
    YSmartPtr<RFBServerSettings> desk = storedEntry(freeLoopbackPort());
    list->addRecentServer(bare->serverUid());
    list->addRecentServer(lab->serverUid());
    list->addRecentServer(str("no-such-entry"));
    EXPECT_EQ(items(), (std::vector<std::string>{separator, "Lab (10.0.0.5)", "Bare"}));

    // An open session (connecting, or failed and showing its error) is live and comes first.
    dispatcher_->connectToServer(desk, false, false);
    std::vector<std::string> shown = items();
    ASSERT_EQ(shown.size(), 4u);
    EXPECT_EQ(shown[0].rfind("Desk (127.0.0.1", 0), 0u) << shown[0];
    EXPECT_EQ(shown[0].substr(shown[0].size() - 2), " *");
    EXPECT_EQ(std::vector<std::string>(shown.begin() + 1, shown.end()),
              (std::vector<std::string>{separator, "Lab (10.0.0.5)", "Bare"}));
    YSmartPtr<YArray> raw = dispatcher_->recentConnectionsMenuItems();
    EXPECT_EQ(utf8(raw->objectAtIndexAs<YDictionary>(0)->objectForKeyAs<YString>(str("serverUID").get())),
              utf8(desk->serverUid()));

    // Dropped, it joins the others at the front of the history.
    record()->initDialog()->close();
    shown = items();
    ASSERT_EQ(shown.size(), 4u);
    EXPECT_EQ(shown[0], separator);
    EXPECT_EQ(shown[1].rfind("Desk (127.0.0.1", 0), 0u) << shown[1];
    EXPECT_EQ(shown[1].back(), ')');
}

namespace {

// A session of a test entry kind with remote application windows; whether it offers one local
// window per remote window is the test's choice.
class DispatcherWindowsSession : public halvane::test::shell::TestKindSession<DispatcherWindowsSession>,
                                 public halvane::test::RecordingWindowOperations {
public:
    static inline const char kDispatcherWindowsClassNameText[] = "DispatcherWindowsSession";
    static inline const YClassName kSessionClassName = kDispatcherWindowsClassNameText;
    static inline const char* const kType = "connectionTypeDispatcherWindows";
    void* cast(YClassName name) const override
    {
        if (name == kSessionClassName) return self();
        if (name == MHVWindowOperations::kClassName)
            return const_cast<MHVWindowOperations*>(static_cast<const MHVWindowOperations*>(this));
        return RecordingSession::cast(name);
    }
    YObject* object() const override { return const_cast<DispatcherWindowsSession*>(this); }
};

} // namespace

// The multi-window viewer only for a session that offers it, while the entry leaves the mode on;
// the RDP session, which answers no, and every other case get the ordinary viewer.
TEST_F(DispatcherConnectionTest, TheMultiWindowViewerOnlyForASessionOfferingItWithTheModeOn)
{
    DispatcherWindowsSession::install();
    std::vector<bool> asked;
    HVDispatcher::setViewerCreator([&](HVServerConnection* connection, bool multiWindow) {
        asked.push_back(multiWindow);
        return YSmartPtr<HVViewerWithActions>(YMake<RecordingViewer>(connection).get());
    });
    struct Case {
        const char* type;
        bool offered;
        bool disabled;
        const char* log;
    } cases[] = {
        {DispatcherWindowsSession::kType, true, false, "creating MultiWindow viewer."},
        {DispatcherWindowsSession::kType, true, true, "creating normal viewer."},
        {DispatcherWindowsSession::kType, false, false, "creating normal viewer."},
        {"connectionTypeRDP", false, false, "creating normal viewer."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " offered " + std::to_string(c.offered) + " disabled " +
                     std::to_string(c.disabled));
        YSmartPtr<RFBServerSettings> entry = dispatcher_->createServerSettings(str(c.type), str("Apps"), str("127.0.0.1:9"));
        ASSERT_TRUE(entry);
        entry->setValueForKey(YNumber::numberWithBool(c.disabled).get(), str("rdp.disableRAILMultiwindow").get());
        giveRDPLogin(entry);
        dispatcher_->connectToServer(entry, false, false);
        HVServerConnection* serverConnection = record()->serverConnection();
        if (DispatcherWindowsSession* fake = DispatcherWindowsSession::of(serverConnection->remoteConnection()))
            fake->multipleWindows = c.offered;
        else
            ASSERT_TRUE(YCastPtr<RDPConnection>(serverConnection->remoteConnection()));
        LogCapture log;
        asked.clear();
        dispatcher_->connectionInitialized(serverConnection);
        EXPECT_TRUE(log.contains("Dispatcher", kYLogLevelDebug, c.log));
        EXPECT_EQ(asked, std::vector<bool>{std::string(c.log) != "creating normal viewer."});
        dispatcher_->disconnect(serverConnection->settings());
        ASSERT_EQ(dispatcher_->connections()->count(), 0u);
    }
}

// A stored computer whose server used certificate-checked TLS and now offers VNC authentication in
// the clear: the dialog asks, naming the host, the port and both kinds of security, before the
// password goes; refused, the dialog shows why and the entry keeps what it knew; accepted on the
// next connect, the session runs and the entry keeps the server's lower security from then on.
TEST_F(DispatcherConnectionTest, AServerThatLostItsTLSIsAskedAboutInTheDialogBeforeThePasswordGoes)
{
    VNCTestDisplay display;
    ASSERT_NO_FATAL_FAILURE(startDisplay(display, VNCTestDisplay::Server::Xvnc, "sesame12"));
    if (testing::Test::IsSkipped()) return;
    YSmartPtr<RFBServerSettings> entry = storedEntry(display.port(), RFBSettings::kSecurityTypeVNC);
    const YSmartPtr<YString> key = str(("127.0.0.1:" + std::to_string(display.port())).c_str());
    auto* vnc = YCastPtr<RFBSettings>(entry.get());
    vnc->setVncPassword(str("sesame12"));
    vnc->setStrongestSecurityLevel(key, RFBSettings::kSecurityLevelCertificateTLS);
    dispatcher_->serverList()->saveServer(entry);
    auto storedLevel = [&] {
        YSmartPtr<HVCommonSettings> stored = dispatcher_->serverList()->storedServerWithUID(entry->serverUid());
        auto* kept = YCastPtr<RFBSettings>(stored.get());
        return kept ? kept->strongestSecurityLevel(key) : -2;
    };
    const std::string question = "requestSecurityLowering The security of the VNC server 127.0.0.1 (port " +
                                 std::to_string(display.port()) +
                                 ") has been lowered: it used TLS with a checked certificate before, this "
                                 "connection offers no encryption.";

    dispatcher_->connectToServer(entry, false, false);
    HVConnection* session = record();
    ASSERT_TRUE(session);
    ASSERT_TRUE(pumpUntil([&] { return window(session)->lastMessage().rfind("requestSecurityLowering", 0) == 0; }, 30.0))
        << window(session)->lastMessage() << display.serverOutput();
    EXPECT_EQ(window(session)->lastMessage().rfind(question, 0), 0u) << window(session)->lastMessage();
    ASSERT_TRUE(window(session)->answerSecurityLowering(false));
    ASSERT_TRUE(pumpUntil([&] { return window(session)->lastMessage().rfind("showAuthError -2073", 0) == 0; }, 20.0))
        << window(session)->lastMessage();
    EXPECT_EQ(storedLevel(), RFBSettings::kSecurityLevelCertificateTLS);
    // Reconnect asks again, the password kept: it was never sent, and nothing said it was wrong.
    session->initDialog()->dialogAction(YMutableDictionary::dictionary());
    ASSERT_TRUE(pumpUntil([&] { return window(session)->lastMessage().rfind("requestSecurityLowering", 0) == 0; }, 30.0))
        << window(session)->lastMessage();
    for (const std::string& message : window(session)->messages())
        EXPECT_EQ(message.rfind("requestSecurityType", 0), std::string::npos) << message;
    ASSERT_TRUE(window(session)->answerSecurityLowering(false));
    ASSERT_TRUE(pumpUntil([&] { return window(session)->lastMessage().rfind("showAuthError -2073", 0) == 0; }, 20.0))
        << window(session)->lastMessage();
    session->initDialog()->cancel();
    ASSERT_EQ(dispatcher_->connections()->count(), 0u);

    LogCapture log;
    dispatcher_->connectToServer(entry, false, false);
    HVConnection* again = record();
    ASSERT_TRUE(again);
    ASSERT_TRUE(pumpUntil([&] { return window(again)->lastMessage().rfind("requestSecurityLowering", 0) == 0; }, 30.0))
        << window(again)->lastMessage();
    ASSERT_TRUE(window(again)->answerSecurityLowering(true));
    ASSERT_TRUE(waitForState(again, HVServerConnection::kHVServerConnectionFramebufferFetched, 30.0))
        << window(again)->lastMessage() << display.serverOutput();
    ASSERT_EQ(viewers_.size(), 1u);
    viewers_[0]->close();
    ASSERT_TRUE(pumpUntil([&] { return log.contains("Dispatcher", kYLogLevelDebug, "kept what the session of"); }));
    EXPECT_EQ(storedLevel(), RFBSettings::kSecurityLevelNone);
}

// An X509 server whose self-signed certificate the system does not trust: the dialog asks with
// the certificate; Accept Once lets this session run without pinning it for the entry.
TEST_F(DispatcherConnectionTest, AnUntrustedVNCCertificateAcceptedOnceRunsTheSessionWithoutAPin)
{
    ASSERT_FALSE(halvane::test::rdp::rdpPkiFolder().empty());
    using halvane::test::rdp::rdpPki;
    for (const std::string& tool : VNCTestDisplay::missingTools(VNCTestDisplay::Server::Xvnc))
        HALVANE_REQUIRE_TOOL(tool);
    VNCTestDisplay display;
    VNCTestDisplay::Options options;
    options.server = VNCTestDisplay::Server::Xvnc;
    options.extraArguments = {"-SecurityTypes", "X509None", "-X509Cert", rdpPki("selfsigned.pem"), "-X509Key",
                              rdpPki("server.key")};
    ASSERT_TRUE(display.start(options)) << display.error();
    YSmartPtr<RFBServerSettings> entry = storedEntry(display.port());
    LogCapture log;
    dispatcher_->connectToServer(entry, false, false);
    HVConnection* session = record();
    ASSERT_TRUE(session);
    ASSERT_TRUE(pumpUntil([&] { return window(session)->lastMessage().rfind("requestVNCServerIdentity", 0) == 0; }, 30.0))
        << window(session)->lastMessage() << display.serverOutput();
    EXPECT_EQ(window(session)->lastMessage(),
              "requestVNCServerIdentity 127.0.0.1:" + std::to_string(display.port()) + " certificate");
    ASSERT_TRUE(window(session)->answerVNCServerIdentity(HVInitDialogWindowController::ServerApproval::acceptOnce));
    ASSERT_TRUE(waitForState(session, HVServerConnection::kHVServerConnectionFramebufferFetched, 30.0))
        << window(session)->lastMessage();
    ASSERT_EQ(viewers_.size(), 1u);
    viewers_[0]->close();
    ASSERT_TRUE(pumpUntil([&] { return log.contains("Dispatcher", kYLogLevelDebug, "kept what the session of"); }));
    YSmartPtr<HVCommonSettings> stored = dispatcher_->serverList()->storedServerWithUID(entry->serverUid());
    ASSERT_TRUE(stored);
    EXPECT_FALSE(stored->valueForKey(str("vnc.pinnedServerIdentities").get()));
    // The certificate's TLS protected the session all the same.
    EXPECT_EQ(YCastPtr<RFBSettings>(stored.get())->strongestSecurityLevel(
                  str(("127.0.0.1:" + std::to_string(display.port())).c_str())),
              RFBSettings::kSecurityLevelCertificateTLS);
}

namespace {

// What the entry's files pin for 127.0.0.1 at the port and the security kept for it ("pinned"
// when the pin is the SHA-256 of the PEM file's certificate), as plistlib reads them from disk.
// Input lines: the data folder, the entry's UID, the port, the PEM file.
const char* const kKeptServerIdentity = R"(
import glob, hashlib, os, plistlib, ssl, sys
data, uid, port, pem = open(sys.argv[1]).read().split("\n")[:4]
digest = hashlib.sha256(ssl.PEM_cert_to_DER_cert(open(pem).read())).hexdigest()
want = ":".join(digest[i:i + 2] for i in range(0, len(digest), 2))
pin, level = "none", "none"
for path in glob.glob(os.path.join(data, "*", "*" + uid + "*")):
    entry = plistlib.load(open(path, "rb"))
    if not isinstance(entry, dict):
        continue
    found = entry.get("vnc.pinnedServerIdentities", {}).get("127.0.0.1:" + port)
    pin = {want: "pinned", None: pin}.get(found, "other")
    level = entry.get("vnc.strongestSecurity", {}).get("127.0.0.1:" + port, level)
print(pin, level)
)";

std::string keptServerIdentity(const std::string& data, const YString* uid, int32_t port, const std::string& pem)
{
    const std::string input = data + "\n" + utf8(uid) + "\n" + std::to_string(port) + "\n" + pem + "\n";
    return trimmed(runPython(kKeptServerIdentity, std::vector<uint8_t>(input.begin(), input.end())));
}

bool startX509Xvnc(VNCTestDisplay& display, int32_t port, const std::string& certificate, const std::string& key)
{
    VNCTestDisplay::Options options;
    options.server = VNCTestDisplay::Server::Xvnc;
    options.password = "sesame12";
    options.port = port;
    options.extraArguments = {"-SecurityTypes", "X509Vnc", "-X509Cert", certificate, "-X509Key", key};
    return display.start(options);
}

} // namespace

// A stored computer behind Xvnc with X509Vnc and a self-signed certificate, accepted for good: the
// pin and the strongest security are in the entry's files on disk at the first picture, before
// anything ends the session. The server is then replaced on its port by one with VNC
// authentication only, the automatic reconnect refuses, and the session ends in one of four ways;
// at the next start the replaced server is asked about before the password is asked for or
// sent, and a server showing another certificate is refused without a question.
TEST_F(DispatcherConnectionTest, WhatAServerTaughtIsOnDiskAtOnceWhateverWayTheSessionEnds)
{
    for (const std::string& tool : VNCTestDisplay::missingTools(VNCTestDisplay::Server::Xvnc))
        HALVANE_REQUIRE_TOOL(tool);
    HALVANE_REQUIRE_TOOL("python3");
    ASSERT_FALSE(halvane::test::rdp::rdpPkiFolder().empty());
    using halvane::test::rdp::rdpPki;
    enum class Ending { errorClosed, quitWithTheErrorOpen, reconnectThenQuit, killed };
    const struct {
        const char* name;
        Ending ending;
    } endings[] = {{"the error closed", Ending::errorClosed},
                   {"quit with the error open", Ending::quitWithTheErrorOpen},
                   {"Reconnect, then quit", Ending::reconnectThenQuit},
                   {"killed after the first picture", Ending::killed}};
    const std::string data = dataFolder();
    const std::string snapshot = testHome() + "/killed-snapshot";
    int32_t port = 0;
    auto nextStart = [&](bool killed) {
        dispatcher_->terminate();
        if (killed) {
            // What a killed program leaves: the files as they were at the first picture.
            std::filesystem::remove_all(data);
            std::filesystem::copy(snapshot, data, std::filesystem::copy_options::recursive);
        }
        viewers_.clear();
        dispatcher_ = YMake<HVDispatcher>();
        dispatcher_->setKeychain(keychain_);
        const char* argv[] = {"halvane"};
        dispatcher_->init(1, argv);
    };
    auto questionsOf = [&](HVConnection* session) {
        std::string asked;
        for (const std::string& message : window(session)->messages())
            if (message.rfind("request", 0) == 0) asked += message.substr(0, message.find(' ')) + ";";
        return asked;
    };
    for (const auto& ending : endings) {
        SCOPED_TRACE(ending.name);
        VNCTestDisplay x509;
        ASSERT_TRUE(startX509Xvnc(x509, port, rdpPki("selfsigned.pem"), rdpPki("server.key"))) << x509.error();
        port = x509.port();
        YSmartPtr<RFBServerSettings> entry = storedEntry(port, RFBSettings::kSecurityTypeVNC);
        YCastPtr<RFBSettings>(entry.get())->setVncPassword(str("sesame12"));
        dispatcher_->serverList()->saveServer(entry);
        const YSmartPtr<YString> uid = entry->serverUid();
        dispatcher_->connectToServer(entry, false, false);
        HVConnection* session = record();
        ASSERT_TRUE(session);
        ASSERT_TRUE(pumpUntil([&] { return window(session)->lastMessage().rfind("requestVNCServerIdentity", 0) == 0; }, 30.0))
            << window(session)->lastMessage() << x509.serverOutput();
        ASSERT_TRUE(window(session)->answerVNCServerIdentity(HVInitDialogWindowController::ServerApproval::acceptAlways));
        ASSERT_TRUE(waitForState(session, HVServerConnection::kHVServerConnectionFramebufferFetched, 30.0))
            << window(session)->lastMessage();
        EXPECT_EQ(keptServerIdentity(data, uid, port, rdpPki("selfsigned.pem")), "pinned certificateTLS");
        std::filesystem::remove_all(snapshot);
        std::filesystem::copy(data, snapshot, std::filesystem::copy_options::recursive);

        x509.stop();
        VNCTestDisplay plain;
        VNCTestDisplay::Options vncAuth;
        vncAuth.server = VNCTestDisplay::Server::Xvnc;
        vncAuth.password = "sesame12";
        vncAuth.port = port;
        ASSERT_TRUE(plain.start(vncAuth)) << plain.error();
        ASSERT_TRUE(waitForState(session, HVServerConnection::kHVServerConnectionError, 60.0))
            << window(session)->lastMessage();
        switch (ending.ending) {
        case Ending::errorClosed:
            session->initDialog()->cancel();
            ASSERT_EQ(dispatcher_->connections()->count(), 0u);
            break;
        case Ending::reconnectThenQuit:
            // The dialog's Reconnect is the user's: it asks about the lowered security first.
            session->initDialog()->dialogAction(YMutableDictionary::dictionary());
            ASSERT_TRUE(pumpUntil([&] { return !questionsOf(session).empty() &&
                                               questionsOf(session).find("requestSecurityLowering") != std::string::npos; }, 30.0))
                << window(session)->lastMessage();
            EXPECT_EQ(questionsOf(session), "requestVNCServerIdentity;requestSecurityLowering;");
            break;
        case Ending::quitWithTheErrorOpen:
        case Ending::killed:
            break;
        }
        nextStart(ending.ending == Ending::killed);
        EXPECT_EQ(keptServerIdentity(data, uid, port, rdpPki("selfsigned.pem")), "pinned certificateTLS");

        // The replaced server: asked about with nothing typed and nothing sent.
        YSmartPtr<RFBServerSettings> stored =
            YCastPtr<RFBServerSettings>(dispatcher_->serverList()->storedServerWithUID(uid).get());
        ASSERT_TRUE(stored);
        dispatcher_->connectToServer(stored, false, false);
        HVConnection* again = record();
        ASSERT_TRUE(again);
        ASSERT_TRUE(pumpUntil([&] { return window(again)->lastMessage().rfind("requestSecurityLowering", 0) == 0; }, 30.0))
            << window(again)->lastMessage() << plain.serverOutput();
        EXPECT_EQ(questionsOf(again), "requestSecurityLowering;");
        ASSERT_TRUE(window(again)->answerSecurityLowering(false));
        ASSERT_TRUE(pumpUntil([&] { return window(again)->lastMessage().rfind("showAuthError -2073", 0) == 0; }, 20.0))
            << window(again)->lastMessage();
        again->initDialog()->cancel();
        plain.stop();

        // Another certificate on the same port: refused, not asked about as a first contact.
        VNCTestDisplay other;
        ASSERT_TRUE(startX509Xvnc(other, port, rdpPki("small.pem"), rdpPki("small.key"))) << other.error();
        dispatcher_->connectToServer(stored, false, false);
        HVConnection* replaced = record();
        ASSERT_TRUE(replaced);
        ASSERT_TRUE(pumpUntil([&] {
            const int32_t state = replaced->serverConnection()->state();
            return state == HVServerConnection::kHVServerConnectionError ||
                   state == HVServerConnection::kHVServerConnectionAuthFailed;
        }, 30.0)) << window(replaced)->lastMessage();
        EXPECT_EQ(questionsOf(replaced).find("requestVNCServerIdentity"), std::string::npos) << questionsOf(replaced);
        EXPECT_TRUE(viewers_.empty());
        replaced->initDialog()->cancel();
        EXPECT_EQ(keptServerIdentity(data, uid, port, rdpPki("selfsigned.pem")), "pinned certificateTLS");
    }
}

// A tunnel host whose key was never seen: the dialog asks in OpenSSH's words with the key's kind
// and SHA-256 fingerprint; accepted, the key goes into SSHKnownHosts.plist and the session gets
// its framebuffer. A key other than the one kept is refused without a question, the dialog naming
// the host and both fingerprints.
TEST_F(DispatcherConnectionTest, AnUnknownSSHHostKeyIsAskedInTheDialogAndAChangedOneRefusedWithBothFingerprints)
{
    HALVANE_REQUIRE_TOOL("ssh-keygen");
    HALVANE_REQUIRE_TOOL("python3");
    HALVANE_REQUIRE(access("/usr/sbin/sshd", X_OK) == 0, "tool missing: sshd");
    VNCTestDisplay display;
    ASSERT_NO_FATAL_FAILURE(startDisplay(display, VNCTestDisplay::Server::X11vnc));
    if (testing::Test::IsSkipped()) return;
    halvane::test::ssh::SSHServer sshd;
    ASSERT_EQ(sshd.start(), "");
    const std::string fingerprint = hostKeyFingerprint(sshd);
    ASSERT_EQ(fingerprint.rfind("SHA256:", 0), 0u) << fingerprint;

    dispatcher_->connectToServer(tunnelEntry(tunnelURL(display, sshd)), false, false);
    HVConnection* session = record();
    ASSERT_TRUE(session);
    ASSERT_TRUE(pumpUntil([&] { return window(session)->lastMessage().rfind("requestSSHHostKey ", 0) == 0; }, 30.0))
        << window(session)->lastMessage() << sshd.log();
    EXPECT_EQ(window(session)->lastMessage(),
              "requestSSHHostKey The authenticity of host '127.0.0.1' (port " + std::to_string(sshd.port()) +
                  ") can't be established.\nED25519 key fingerprint is " + fingerprint +
                  ".\nThis key is not known by any other names.");
    EXPECT_EQ(knownHostKey(dataFolder(), sshd.port()), "none");
    ASSERT_TRUE(window(session)->answerSSHHostKey(true));
    ASSERT_TRUE(waitForState(session, HVServerConnection::kHVServerConnectionFramebufferFetched, 30.0))
        << window(session)->lastMessage() << sshd.log();
    EXPECT_EQ(knownHostKey(dataFolder(), sshd.port()), fingerprint);
    dispatcher_->terminate();

    // The host's key is kept as another one now: refused at once, with both fingerprints.
    const std::string other = "SHA256:AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA";
    YSmartPtr<HVSSHKnownHosts> store = HVSSHKnownHosts::defaultStore();
    ASSERT_TRUE(store);
    ASSERT_EQ(store->setFingerprintForHost(str(other.c_str()).get(), str("127.0.0.1").get(), sshd.port()), kYResultOK);
    dispatcher_ = YMake<HVDispatcher>();
    dispatcher_->setKeychain(keychain_);
    const char* argv[] = {"halvane"};
    dispatcher_->init(1, argv);
    dispatcher_->connectToServer(tunnelEntry(tunnelURL(display, sshd)), false, false);
    HVConnection* refused = record();
    ASSERT_TRUE(refused);
    ASSERT_TRUE(pumpUntil([&] { return window(refused)->lastMessage().rfind("showError ", 0) == 0; }, 30.0))
        << window(refused)->lastMessage();
    const std::string shown = window(refused)->lastMessage();
    EXPECT_NE(shown.find("The SSH host key of 127.0.0.1 (port " + std::to_string(sshd.port()) + ") has changed"),
              std::string::npos)
        << shown;
    EXPECT_NE(shown.find(other), std::string::npos) << shown;
    EXPECT_NE(shown.find(fingerprint), std::string::npos) << shown;
    for (const std::string& message : window(refused)->messages())
        EXPECT_EQ(message.rfind("requestSSHHostKey", 0), std::string::npos) << message;
    EXPECT_EQ(knownHostKey(dataFolder(), sshd.port()), other);
}

// A tunnel host that offers only outdated algorithms: the dialog shows the line naming them,
// before any host key question.
TEST_F(DispatcherConnectionTest, AnSSHHostOfferingOnlyOutdatedAlgorithmsIsRefusedNamingThem)
{
    HALVANE_REQUIRE_TOOL("ssh-keygen");
    HALVANE_REQUIRE(access("/usr/sbin/sshd", X_OK) == 0, "tool missing: sshd");
    VNCTestDisplay display;
    ASSERT_NO_FATAL_FAILURE(startDisplay(display, VNCTestDisplay::Server::X11vnc));
    if (testing::Test::IsSkipped()) return;
    halvane::test::ssh::SSHServer sshd;
    ASSERT_EQ(sshd.start(), "");
    ASSERT_EQ(halvane::test::ssh::shell("ssh-keygen -q -t rsa -b 2048 -N '' -f '" + sshd.path("host_rsa") + "' && echo ok"),
              "ok\n");
    const std::string config = halvane::test::ssh::readFile(sshd.path("sshd_config"));
    // The first value of a keyword is the one sshd takes.
    std::ofstream(sshd.path("sshd_config")) << "KexAlgorithms diffie-hellman-group1-sha1\nHostKeyAlgorithms ssh-rsa\n"
                                            << "HostKey " << sshd.path("host_rsa") << "\n" << config;
    ASSERT_EQ(sshd.restart(), "");

    dispatcher_->connectToServer(tunnelEntry(tunnelURL(display, sshd)), false, false);
    HVConnection* session = record();
    ASSERT_TRUE(session);
    ASSERT_TRUE(pumpUntil([&] { return window(session)->lastMessage().rfind("showError ", 0) == 0; }, 30.0))
        << window(session)->lastMessage() << sshd.log();
    EXPECT_NE(window(session)->lastMessage().find("The SSH server offers only algorithms that are no longer considered "
                                                  "safe: key exchange diffie-hellman-group1-sha1; host key ssh-rsa."),
              std::string::npos)
        << window(session)->lastMessage();
    for (const std::string& message : window(session)->messages())
        EXPECT_EQ(message.rfind("requestSSHHostKey", 0), std::string::npos) << message;
    EXPECT_EQ(knownHostKey(dataFolder(), sshd.port()), "none");
}


// A SOCKS proxy that refuses the connection: the dialog names the proxy and the reason it gave,
// not the VNC server, which the session never reached.
TEST_F(DispatcherConnectionTest, ARefusingSocksProxyIsNamedWithItsReason)
{
    HALVANE_REQUIRE_TOOL("microsocks");
    TestDaemon microsocks("microsocks");
    const int proxyPort = freeLoopbackPort();
    ASSERT_EQ(microsocks.start({"microsocks", "-i", "127.0.0.1", "-p", std::to_string(proxyPort)}, proxyPort), "");
    YProxySettings::installForProxyType(2, str("127.0.0.1").get(), proxyPort, nullptr, nullptr);
    // Nothing listens where the proxy is asked to go.
    dispatcher_->connectToServer(storedEntry(freeLoopbackPort()), false, false);
    HVConnection* session = record();
    ASSERT_TRUE(session);
    const bool shown = pumpUntil([&] { return window(session)->lastMessage().rfind("showError ", 0) == 0; }, 30.0);
    YProxySettings::setCurrentSettings(nullptr);
    ASSERT_TRUE(shown) << window(session)->lastMessage();
    EXPECT_EQ(window(session)->lastMessage(), "showError The connection was refused by the SOCKS proxy 127.0.0.1:" +
                                                  std::to_string(proxyPort) +
                                                  ": connection refused by the destination. 1");
}
