// Links and connection files from outside the program (the desktop's start, a later start's
// hand-over): one question names the computer and what the session would share before anything
// is sent; Cancel (and Escape) opens nothing, "don't ask again" holds for that computer alone, a
// file's entry is kept only when the user says so, and held-back settings make the one question
// the "Allow these settings?" alert naming the computer. A loopback listener notes whether anyone
// connected; Xvnc as the real peer sees no connection and no clipboard before Connect, and the
// local clipboard once the session was allowed.

#include "Client/Desktop/Sources/Shell/HVConnection.h"
#include "Client/Desktop/Sources/Shell/HVDispatcher.h"
#include "Client/Desktop/Sources/Shell/HVPlatformHelper.h"
#include "Client/Desktop/Sources/Shell/HVServerConnection.h"
#include "Client/Desktop/Sources/Shell/ShellTestSupport.h"
#include "Client/Desktop/Sources/Shell/StandIns/HVStandInMainWindow.h"
#include "Client/Desktop/Sources/Models/UI/Fake/HVFakeBackend.h"
#include "Client/Desktop/Sources/Models/Viewer/HVInitDialogController.h"
#include "Client/Desktop/Sources/Models/Viewer/HVViewerWithActions.h"
#include "Engine/Clipboard/HVPasteboardManager.h"
#include "Engine/Clipboard/HVPasteboardManagerMemory.h"
#include "Engine/Clipboard/HVPasteboardMemoryContents.h"
#include "Engine/ServerList/HVServerList.h"
#include "Engine/ServerList/HVSettingsFromURL.h"
#include "Engine/ServerList/RFBSettings.h"
#include "Engine/ServerList/RFBServerSettings.h"
#include "Engine/ServerList/ServerListTestSupport.h"
#include "RizuDuvadudova/YData.h"
#include "RizuDuvadudova/YMutableDictionary.h"
#include "RizuDuvadudova/YNumber.h"
#include "RizuDuvadudova/YStringShortcuts.h"
#include "RizuDuvadudova/YURL.h"
#include "Tests/Support/ExternalTool.h"
#include "Tests/Support/RunLoopPump.h"
#include "Tests/Support/TestHome.h"
#include "Tests/Support/VNCTestDisplay.h"
#include "ZoduDideruz/AppServices/YAppSettings.h"
#include "ZoduDideruz/Bitmap/YBitmapGeneric.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace halvane::test;
using halvane::test::shell::SwitchablePolicy;

namespace {

// A port on loopback that listens and never answers: it tells whether anyone connected.
class Listener {
public:
    Listener()
    {
        fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        if (bind(fd_, reinterpret_cast<sockaddr*>(&address), size) == 0 && listen(fd_, 4) == 0 &&
            getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &size) == 0)
            port_ = ntohs(address.sin_port);
    }
    ~Listener() { close(fd_); }
    int port() const { return port_; }
    // A connection waits to be accepted.
    bool reached() const
    {
        pollfd entry{fd_, POLLIN, 0};
        return poll(&entry, 1, 0) == 1;
    }

private:
    int fd_ = -1;
    int port_ = 0;
};

class OutsideViewer : public HVViewerWithActions {
public:
    explicit OutsideViewer(HVServerConnection* connection) : HVViewerWithActions(connection) {}
    void initViewer(bool) override { delegate()->attachViewer(this); }
    void close() override { delegate()->viewerClosed(YMutableDictionary::dictionary().get()); }
    void cleanup() override { delegate()->detachViewer(); }
    YSmartPtr<YBitmap> captureScreenshot(YIntSize) override
    {
        YSmartPtr<YBitmapGeneric> picture = YBitmapGeneric::bitmapWithFormat(kYBitmapFormatRGBA32);
        picture->setSize(4, 4);
        return YSmartPtr<YBitmap>(picture.get());
    }
    void bringToFront() override {}
    void activate() override {}
    void updateCursor(YBitmap*, YIntPoint, double, YIntPoint) override {}
    void appSettingsChanged() override {}
    void updateConnectionInfo() override {}
};

class DispatcherOutsideTest : public testing::Test {
protected:
    void SetUp() override
    {
        SwitchablePolicy::install();
        fake_ = HVFakeBackend::install();
        app_ = YAppSettings::sharedSettings();
        YAppSettings::setIntForKey(app_, 1, YStr("kHVSettingsKeyDefaultConnectionMode").get());
        YAppSettings::setBoolForKey(app_, false, YStr("isShowingServerListAtStart").get());
        app_->removeObjectForKey(YStr("HVLinkTrustedComputers").get());
        dispatcher_->setKeychain(keychain_);
        HVDispatcher::setViewerCreator([](HVServerConnection* connection, bool) {
            return YSmartPtr<HVViewerWithActions>(YMake<OutsideViewer>(connection).get());
        });
        const char* argv[] = {"halvane"};
        dispatcher_->init(1, argv);
        dispatcher_->finishStartup();
    }
    void TearDown() override
    {
        fake_->setWhileAlertIsUp(nullptr);
        dispatcher_->terminate();
        HVDispatcher::setViewerCreator(nullptr);
        if (YSmartPtr<HVStandInMainWindow> main = HVStandInMainWindow::shared()) main->terminate();
    }
    // As the desktop or a later start hands a word over.
    void fromOutside(const std::string& word)
    {
        YSmartPtr<YMutableArray> words = YMutableArray::arrayWithObject(YStr(HVDispatcher::kFromOutsideArgument).get());
        words->addObject(YStr(word.c_str()).get());
        dispatcher_->addCommandLineArguments(words);
    }
    std::string file(const std::string& name, const std::string& bytes)
    {
        const std::string path = testHome() + "/" + name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    // The stored VNC computer "Office" for 127.0.0.1 at the port.
    YSmartPtr<RFBServerSettings> storeOffice(const std::string& port)
    {
        YSmartPtr<YError> error;
        YSmartPtr<RFBServerSettings> entry = HVSettingsFromURL::settingsFromURL(
            YURL::URLWithString(YStr(("vnc://127.0.0.1:" + port).c_str())).get(), &error, nullptr, nullptr);
        if (!entry) return nullptr;
        entry->setCredentialStore(keychain_);
        entry->setName(YStr("Office").get());
        dispatcher_->serverList()->saveServer(entry);
        return entry;
    }
    uint64_t sessions() const { return dispatcher_->connections()->count(); }
    RFBServerSettings* opened(uint64_t index = 0) const
    {
        HVConnection* record = dispatcher_->connectionAtIndex(index);
        return record ? YCastPtr<RFBServerSettings>(record->serverConnection()->settings()) : nullptr;
    }
    void dropAll()
    {
        while (sessions() > 0) dispatcher_->disconnect(opened());
    }
    static bool has(const std::string& haystack, const std::string& needle)
    {
        return haystack.find(needle) != std::string::npos;
    }

    YSmartPtr<HVFakeBackend> fake_;
    YSmartPtr<YAppSettings> app_;
    YSmartPtr<server_list_test::RecordingKeychain> keychain_ = YMake<server_list_test::RecordingKeychain>();
    YSmartPtr<HVDispatcher> dispatcher_ = YMake<HVDispatcher>();
};

} // namespace

TEST_F(DispatcherOutsideTest, ALinkFromOutsideAsksOnceNamingTheComputerAndNothingLeavesBeforeConnect)
{
    Listener server;
    ASSERT_GT(server.port(), 0);
    const std::string url = "vnc://127.0.0.1:" + std::to_string(server.port());
    bool quietWhileAsked = false;
    fake_->setWhileAlertIsUp([&](const HVFakeAlertRecord&) { quietWhileAsked = !server.reached() && sessions() == 0; });

    // Cancel and Escape (no answer) open nothing and send nothing.
    for (int64_t answer : {int64_t(1), int64_t(-1)}) {
        SCOPED_TRACE(answer);
        const size_t alerts = fake_->alerts().size();
        if (answer >= 0) fake_->queueAlertAnswer(answer);
        quietWhileAsked = false;
        fromOutside(url);
        ASSERT_EQ(fake_->alerts().size(), alerts + 1);
        EXPECT_TRUE(quietWhileAsked);
        EXPECT_EQ(sessions(), 0u);
        EXPECT_FALSE(server.reached());
    }
    const HVFakeAlertRecord& alert = fake_->alerts().back();
    EXPECT_EQ(alert.message, "Connect to 127.0.0.1?");
    EXPECT_EQ(alert.buttons, (std::vector<std::string>{"Connect", "Cancel"}));
    EXPECT_EQ(alert.suppression, "Don't ask again for this computer");
    for (const std::string& line : {std::string("A link from outside Halvane asks to connect to this computer:"),
                                    "Computer: 127.0.0.1, port " + std::to_string(server.port()), std::string("User: none given"),
                                    std::string("Protocol: VNC"), std::string("The session will share: the clipboard.")})
        EXPECT_TRUE(has(alert.informative, line)) << line << "\n" << alert.informative;

    // Connect: the session starts and reaches the server.
    fake_->queueAlertAnswer(0);
    fromOutside(url);
    ASSERT_EQ(sessions(), 1u);
    EXPECT_TRUE(pumpUntil([&] { return server.reached(); }, 20.0));
    EXPECT_TRUE(opened()->boolForKey(YStr("settings.doNotSaveSettings").get()));
    dropAll();

    // What the user typed on the program's own command line is not asked.
    const size_t alerts = fake_->alerts().size();
    EXPECT_TRUE(dispatcher_->processURL(YStr(url.c_str()).get()));
    EXPECT_EQ(fake_->alerts().size(), alerts);
    EXPECT_EQ(sessions(), 1u);
    dropAll();
}

TEST_F(DispatcherOutsideTest, DontAskAgainHoldsForThatComputerAlone)
{
    Listener server;
    const std::string port = std::to_string(server.port());
    for (const std::string& url : {"vnc://127.0.0.1:" + port, "rdp://bob@127.0.0.1:" + port}) {
        SCOPED_TRACE(url);
        fake_->checkNextSuppressionButton();
        fake_->queueAlertAnswer(0);
        fromOutside(url);
        ASSERT_EQ(sessions(), 1u);
        dropAll();
        const size_t alerts = fake_->alerts().size();
        fromOutside(url);
        EXPECT_EQ(fake_->alerts().size(), alerts);
        EXPECT_EQ(sessions(), 1u);
        dropAll();
    }
    // Another port, another user, another protocol: each asked again (and cancelled here).
    for (const std::string& other : {std::string("vnc://127.0.0.1:9"), "rdp://eve@127.0.0.1:" + port,
                                     "halvane://127.0.0.1:" + port + "?type=hvp"}) {
        SCOPED_TRACE(other);
        const size_t before = fake_->alerts().size();
        fromOutside(other);
        EXPECT_EQ(fake_->alerts().size(), before + 1);
        EXPECT_EQ(sessions(), 0u);
    }
    // A remembered computer still asks when the link brings held-back settings.
    const size_t before = fake_->alerts().size();
    fromOutside("vnc://127.0.0.1:" + port + "?sshTunnelHost=127.0.0.5&sshTunnelUsername=eve");
    ASSERT_EQ(fake_->alerts().size(), before + 1);
    EXPECT_EQ(fake_->alerts().back().message, "Allow these settings?");
    EXPECT_EQ(sessions(), 0u);
}

// A web page's link to a stored computer (halvane://stored?byName=...) asks like any link from
// outside, naming the entry and that its saved password and settings would be used; nothing
// reaches the server before Connect. "Don't ask again" holds for that entry alone, not for a
// link to its address. The same link typed in the program opens it unasked; one naming the
// entry by its UID names no entry.
TEST_F(DispatcherOutsideTest, AStoredComputerOpenedFromOutsideAsksNamingItBeforeItsPasswordGoes)
{
    Listener server;
    const std::string port = std::to_string(server.port());
    YSmartPtr<RFBServerSettings> entry = storeOffice(port);
    ASSERT_TRUE(entry);
    YCastPtr<RFBSettings>(entry.get())->setSecurityType(RFBSettings::kSecurityTypeVNC);
    YCastPtr<RFBSettings>(entry.get())->setVncPassword(YStr("hush77").get());
    entry->setNeedStoreAuth(true);
    dispatcher_->serverList()->saveServer(entry);
    const std::string byName = "halvane://stored?byName=Office";
    bool quietWhileAsked = false;
    fake_->setWhileAlertIsUp([&](const HVFakeAlertRecord&) { quietWhileAsked = !server.reached() && sessions() == 0; });

    fromOutside(byName);
    ASSERT_FALSE(fake_->alerts().empty());
    const HVFakeAlertRecord alert = fake_->alerts().back();
    EXPECT_TRUE(quietWhileAsked);
    EXPECT_EQ(sessions(), 0u);
    EXPECT_FALSE(server.reached());
    EXPECT_EQ(alert.message, "Connect to Office?");
    EXPECT_EQ(alert.buttons, (std::vector<std::string>{"Connect", "Cancel"}));
    EXPECT_EQ(alert.suppression, "Don't ask again for this computer");
    for (const std::string& line : {std::string("Stored computer: Office (with its saved password and settings)"),
                                    "Computer: 127.0.0.1, port " + port, std::string("The session will share: the clipboard.")})
        EXPECT_TRUE(has(alert.informative, line)) << line << "\n" << alert.informative;
    EXPECT_FALSE(has(alert.informative, "hush77"));

    // Connect with "don't ask again": the entry opens, with its password, and is not asked again.
    fake_->checkNextSuppressionButton();
    fake_->queueAlertAnswer(0);
    fromOutside(byName);
    ASSERT_EQ(sessions(), 1u);
    EXPECT_EQ(opened()->serverUid()->UTF8String(), std::string(entry->serverUid()->UTF8String()));
    dropAll();
    size_t alerts = fake_->alerts().size();
    fromOutside(byName);
    EXPECT_EQ(fake_->alerts().size(), alerts);
    EXPECT_EQ(sessions(), 1u);
    dropAll();

    // Its address in a link is another computer to the question: asked, and without its password.
    alerts = fake_->alerts().size();
    fake_->queueAlertAnswer(0);
    fromOutside("vnc://127.0.0.1:" + port);
    ASSERT_EQ(fake_->alerts().size(), alerts + 1);
    ASSERT_EQ(sessions(), 1u);
    EXPECT_FALSE(YCastPtr<RFBSettings>(opened())->hasVncPassword());
    dropAll();

    // Its UID is no name.
    alerts = fake_->alerts().size();
    fromOutside("halvane://stored?byName=" + std::string(entry->serverUid()->UTF8String()));
    ASSERT_EQ(fake_->alerts().size(), alerts + 1);
    EXPECT_EQ(fake_->alerts().back().message, "URL Error");
    EXPECT_EQ(sessions(), 0u);

    // Typed in the program's own windows: opened unasked.
    app_->removeObjectForKey(YStr("HVLinkTrustedComputers").get());
    alerts = fake_->alerts().size();
    EXPECT_TRUE(dispatcher_->processURL(YStr(byName.c_str()).get()));
    EXPECT_EQ(fake_->alerts().size(), alerts);
    EXPECT_EQ(sessions(), 1u);
    dropAll();
}

// A link with every sharing option on: the one question is the held-back alert, which names the
// computer and all it would share; from outside Escape opens nothing (typed, it goes on without).
TEST_F(DispatcherOutsideTest, HeldBackSettingsMakeTheOneQuestionAndNameTheComputerAndWhatItShares)
{
    const std::string url = "rdp://bob@127.0.0.1:9?redirectFiles=all&printers=1&sshTunnelHost=127.0.0.5"
                            "&sshTunnelPort=2222&sshTunnelUsername=eve&sshTunnelPassword=hush77";
    fromOutside(url);
    ASSERT_FALSE(fake_->alerts().empty());
    const HVFakeAlertRecord& alert = fake_->alerts().back();
    EXPECT_EQ(alert.message, "Allow these settings?");
    EXPECT_EQ(alert.buttons, (std::vector<std::string>{"Allow", "Don't Allow", "Cancel"}));
    for (const char* line : {"Computer: 127.0.0.1, port 9", "User: bob", "Protocol: RDP", "drives", "printers",
                             "an SSH tunnel through 127.0.0.5:2222", "sshTunnelPassword: ***"})
        EXPECT_TRUE(has(alert.informative, line)) << line << "\n" << alert.informative;
    EXPECT_FALSE(has(alert.informative, "hush77"));
    EXPECT_EQ(sessions(), 0u);

    // Typed on the program's own command line: asked all the same, with the computer named.
    const size_t alerts = fake_->alerts().size();
    fake_->queueAlertAnswer(2);
    EXPECT_FALSE(dispatcher_->processURL(YStr(url.c_str()).get()));
    ASSERT_EQ(fake_->alerts().size(), alerts + 1);
    EXPECT_TRUE(has(fake_->alerts().back().informative, "Computer: 127.0.0.1, port 9"));
    EXPECT_EQ(sessions(), 0u);
}

// An .rdp or .vncloc file from outside: Cancel stores and sends nothing; Connect connects to the
// unsaved entry; the check box keeps it in the list. The file's held-back microphone and printers
// are named in the one question.
TEST_F(DispatcherOutsideTest, AConnectionFileFromOutsideIsKeptOnlyWhenTheUserSaysSo)
{
    Listener server;
    const std::string port = std::to_string(server.port());
    const std::string rdp = file("office.rdp", "full address:s:127.0.0.1:" + port +
                                                   "\r\nusername:s:bob\r\naudiocapturemode:i:1\r\nredirectprinters:i:1\r\n");
    const uint64_t stored = dispatcher_->serverList()->serverCount();
    bool quietWhileAsked = false;
    fake_->setWhileAlertIsUp([&](const HVFakeAlertRecord&) { quietWhileAsked = !server.reached() && sessions() == 0; });

    fake_->queueAlertAnswer(2);
    dispatcher_->openFile(YStr(rdp.c_str()).get());
    ASSERT_FALSE(fake_->alerts().empty());
    const HVFakeAlertRecord alert = fake_->alerts().back();
    EXPECT_TRUE(quietWhileAsked);
    EXPECT_EQ(alert.message, "Allow these settings?");
    EXPECT_EQ(alert.suppression, "Keep this computer in the list");
    for (const std::string& line : {"Computer: 127.0.0.1, port " + port, std::string("User: bob"), std::string("Protocol: RDP"),
                                    std::string("printers"), std::string("the microphone")})
        EXPECT_TRUE(has(alert.informative, line)) << line << "\n" << alert.informative;
    EXPECT_EQ(sessions(), 0u);
    EXPECT_EQ(dispatcher_->serverList()->serverCount(), stored);
    EXPECT_FALSE(server.reached());

    // Don't Allow: connects without them, the entry not kept.
    fake_->queueAlertAnswer(1);
    dispatcher_->openFile(YStr(rdp.c_str()).get());
    ASSERT_EQ(sessions(), 1u);
    EXPECT_FALSE(opened()->boolForKey(YStr("rdp.redirectSoundRecording").get()));
    EXPECT_TRUE(opened()->boolForKey(YStr("settings.doNotSaveSettings").get()));
    EXPECT_EQ(dispatcher_->serverList()->serverCount(), stored);
    dropAll();

    // A .vncloc without held-back settings: Connect or Cancel, and the check box keeps it.
    const std::string vncloc = file("desk.vncloc",
                                    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                                    "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n<plist version=\"1.0\"><dict>"
                                    "<key>URL</key><string>vnc://127.0.0.1:" + port + "</string></dict></plist>\n");
    fake_->checkNextSuppressionButton();
    fake_->queueAlertAnswer(0);
    dispatcher_->openFile(YStr(vncloc.c_str()).get());
    EXPECT_EQ(fake_->alerts().back().buttons, (std::vector<std::string>{"Connect", "Cancel"}));
    ASSERT_EQ(sessions(), 1u);
    EXPECT_EQ(dispatcher_->serverList()->serverCount(), stored + 1);
    EXPECT_FALSE(opened()->boolForKey(YStr("settings.doNotSaveSettings").get()));
    dropAll();
}

// Return in each question that would share something or trust someone answers with the safe
// button, the one Escape presses too: a link from outside, a stored computer from outside,
// held-back settings from outside and typed, and a connection file with "keep this computer".
TEST_F(DispatcherOutsideTest, ReturnInEveryQuestionOpensNothingAndSharesNothing)
{
    Listener server;
    const std::string port = std::to_string(server.port());
    ASSERT_TRUE(storeOffice(port));
    const std::string rdp = file("shared.rdp", "full address:s:127.0.0.1:" + port + "\r\nredirectprinters:i:1\r\n");
    const std::string plain = file("plain.rdp", "full address:s:127.0.0.1:" + port + "\r\n");
    const uint64_t stored = dispatcher_->serverList()->serverCount();
    struct Case {
        const char* name;
        std::function<void()> open;
        const char* safe;
    } cases[] = {
        {"a link from outside", [&] { fromOutside("vnc://127.0.0.1:" + port); }, "Cancel"},
        {"a stored computer from outside", [&] { fromOutside("halvane://stored?byName=Office"); }, "Cancel"},
        {"held-back settings from outside", [&] { fromOutside("vnc://127.0.0.1:" + port + "?sshTunnelHost=127.0.0.5"); },
         "Cancel"},
        {"a file with shared printers", [&] { dispatcher_->openFile(YStr(rdp.c_str()).get()); }, "Cancel"},
        {"a file to keep", [&] { dispatcher_->openFile(YStr(plain.c_str()).get()); }, "Cancel"},
        // Last: it connects.
        {"held-back settings typed",
         [&] { dispatcher_->processURL(YStr(("vnc://127.0.0.1:" + port + "?sshTunnelHost=127.0.0.5").c_str()).get()); },
         "Don't Allow"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const size_t alerts = fake_->alerts().size();
        fake_->queueAlertReturn();
        c.open();
        ASSERT_EQ(fake_->alerts().size(), alerts + 1);
        const HVFakeAlertRecord& alert = fake_->alerts().back();
        ASSERT_GE(alert.defaultIndex, 0);
        ASSERT_LT(alert.defaultIndex, int64_t(alert.buttons.size()));
        EXPECT_EQ(alert.buttons[size_t(alert.defaultIndex)], c.safe);
        EXPECT_EQ(alert.escapeIndex, alert.defaultIndex);
        if (std::string(c.safe) == "Don't Allow") {
            // Typed: it goes on, without what was held back.
            ASSERT_EQ(sessions(), 1u);
            EXPECT_FALSE(opened()->boolForKey(YStr("ssh.useTunnel").get()));
            dropAll();
        } else {
            EXPECT_EQ(sessions(), 0u);
            EXPECT_FALSE(server.reached());
        }
        EXPECT_EQ(dispatcher_->serverList()->serverCount(), stored);
    }
}

// A connection file or a link whose port is none is refused with the sentence naming it: no
// question, no session, never the default port instead.
TEST_F(DispatcherOutsideTest, AConnectionFileOrALinkWhosePortIsNoneIsRefusedNamingIt)
{
    for (const char* named : {"abc", "0", "70000"}) {
        SCOPED_TRACE(std::string("link ") + named);
        const size_t alerts = fake_->alerts().size();
        dispatcher_->processURL(YStr((std::string("vnc://127.0.0.1:") + named).c_str()).get(), true);
        ASSERT_EQ(fake_->alerts().size(), alerts + 1);
        EXPECT_EQ(fake_->alerts().back().message, "URL Error");
        EXPECT_EQ(fake_->alerts().back().informative,
                  std::string("The port \u201c") + named + "\u201d can't be used: a port is a number from 1 to 65535.");
        EXPECT_EQ(sessions(), 0u);
    }
    for (const char* named : {"abc", "0", "70000"}) {
        SCOPED_TRACE(named);
        const std::string rdp = file("port.rdp", std::string("full address:s:127.0.0.1:") + named + "\r\n");
        const size_t alerts = fake_->alerts().size();
        dispatcher_->openFile(YStr(rdp.c_str()).get());
        ASSERT_EQ(fake_->alerts().size(), alerts + 1);
        EXPECT_EQ(fake_->alerts().back().informative,
                  std::string("The port \u201c") + named + "\u201d can't be used: a port is a number from 1 to 65535.");
        EXPECT_EQ(sessions(), 0u);
    }
}

// Xvnc as the real peer: while the question is up no connection reaches it and the local
// clipboard's marker cannot be read there; once allowed, the session reaches the framebuffer and
// a local copy of the marker is the server's clipboard.
TEST_F(DispatcherOutsideTest, XvncSeesNothingBeforeConnectAndTheClipboardOnlyOnceAllowed)
{
    for (const std::string& tool : VNCTestDisplay::missingTools(VNCTestDisplay::Server::Xvnc))
        HALVANE_REQUIRE_TOOL(tool);
    HALVANE_REQUIRE_TOOL("xclip");
    VNCTestDisplay display;
    VNCTestDisplay::Options options;
    options.server = VNCTestDisplay::Server::Xvnc;
    ASSERT_TRUE(display.start(options)) << display.error();
    ASSERT_TRUE(HVPlatformHelper::instance());
    auto* memory = YCastPtr<HVPasteboardManagerMemory>(HVPasteboardManager::sharedManager().get());
    ASSERT_TRUE(memory);
    YSmartPtr<HVPasteboardMemoryContents> general = memory->contentsForName(HVPasteboardManager::kGeneralPasteboardName);
    const char* marker = "T4G-CLIP-MARKER-2-user-secret";
    auto localCopy = [&](const char* copied) {
        general->setItemsFromOtherApplication(
            {{1, {{YStr("public.utf8-plain-text"), YData::dataWithBytes(copied, strlen(copied)), 0}}}});
    };
    localCopy(marker);
    auto serverClipboard = [&] {
        std::string out;
        display.run("xclip -o -selection clipboard 2>/dev/null", 10, &out);
        return out;
    };
    const std::string url = "vnc://127.0.0.1:" + std::to_string(display.port());
    // The server's own log of the clients it accepted (the start's readiness probe among them).
    auto accepted = [&] {
        const std::string log = display.serverOutput();
        size_t count = 0;
        for (size_t at = log.find("Connections: accepted"); at != std::string::npos; at = log.find("Connections: accepted", at + 1))
            ++count;
        return count;
    };
    const size_t before = accepted();
    bool quietWhileAsked = false;
    fake_->setWhileAlertIsUp([&](const HVFakeAlertRecord&) {
        quietWhileAsked = accepted() == before && serverClipboard() != marker;
    });
    fromOutside(url);   // Escape: cancelled
    EXPECT_TRUE(quietWhileAsked) << display.serverOutput();
    EXPECT_EQ(sessions(), 0u);
    EXPECT_EQ(accepted(), before) << display.serverOutput();

    quietWhileAsked = false;
    fake_->queueAlertAnswer(0);
    fromOutside(url);
    EXPECT_TRUE(quietWhileAsked) << display.serverOutput();
    ASSERT_EQ(sessions(), 1u);
    HVConnection* session = dispatcher_->connectionAtIndex(0);
    ASSERT_TRUE(pumpUntil([&] {
        return session->serverConnection()->state() == HVServerConnection::kHVServerConnectionFramebufferFetched;
    }, 30.0)) << session->serverConnection()->state() << display.serverOutput();
    EXPECT_GT(accepted(), before);
    const std::string copied = std::string(marker) + "-allowed";
    localCopy(copied.c_str());
    EXPECT_TRUE(pumpUntil([&] { return serverClipboard() == copied; }, 30.0)) << serverClipboard();
    dropAll();
}
