// URLs, arguments and opened files: the queue until start-up has finished, what a list opens and
// what counts, the stored-host form on a copy of the entry, "fullscreen", the Bonjour service
// name, the "URL Error" alert with its texts, URLs in the log without secrets, the alert for
// held-back parameters with its three answers, and connection files.

#include "Client/Desktop/Sources/Shell/HVConnection.h"
#include "Client/Desktop/Sources/Shell/HVDispatcher.h"
#include "Client/Desktop/Sources/Shell/HVServerConnection.h"
#include "Client/Desktop/Sources/Shell/ShellTestSupport.h"
#include "Client/Desktop/Sources/Shell/StandIns/HVStandInMainWindow.h"
#include "Client/Desktop/Sources/Models/UI/Fake/HVFakeBackend.h"
#include "Client/Desktop/Sources/Models/UI/HVUIWindow.h"
#include "Engine/ServerList/HVServerList.h"
#include "Engine/ServerList/RFBServerSettings.h"
#include "Engine/ServerList/SSHServerSettings.h"
#include "Engine/ServerList/ServerListTestSupport.h"
#include "RizuDuvadudova/YArray.h"
#include "RizuDuvadudova/YData.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YPropertyListWriter.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/TestHome.h"
#include "ZoduDideruz/AppServices/YAppSettings.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace halvane::test;
using halvane::test::shell::SwitchablePolicy;

namespace {

YSmartPtr<YString> str(const char* text)
{
    return YString::stringWithUTF8String(text);
}
YSmartPtr<YString> str(const std::string& text)
{
    return YString::stringWithUTF8String(text.c_str());
}
std::string utf8(const YString* text)
{
    return text ? std::string(text->UTF8String()) : std::string("<null>");
}

class DispatcherURLTest : public testing::Test {
protected:
    void SetUp() override
    {
        SwitchablePolicy::install();
        fake_ = HVFakeBackend::install();
        app_ = YAppSettings::sharedSettings();
        YAppSettings::setIntForKey(app_, 1, str("kHVSettingsKeyDefaultConnectionMode"));
        YAppSettings::setBoolForKey(app_, false, str("isShowingServerListAtStart"));
        dispatcher_->setKeychain(keychain_);
    }
    void TearDown() override
    {
        dispatcher_->terminate();
        // The window goes with this test's toolkit.
        if (YSmartPtr<HVStandInMainWindow> main = HVStandInMainWindow::shared()) main->terminate();
    }

    void init(std::vector<const char*> argv = {"halvane"}) { dispatcher_->init(int(argv.size()), argv.data()); }
    void started(std::vector<const char*> argv = {"halvane"})
    {
        init(argv);
        dispatcher_->finishStartup();
    }
    static bool mainWindowShown()
    {
        YSmartPtr<HVStandInMainWindow> main = HVStandInMainWindow::shared();
        return main && main->window() && main->window()->isVisible();
    }
    // The settings of the first open session.
    RFBServerSettings* opened(uint64_t index = 0) const
    {
        HVConnection* record = dispatcher_->connectionAtIndex(index);
        return record ? YCastPtr<RFBServerSettings>(record->serverConnection()->settings()) : nullptr;
    }
    std::string file(const std::string& name, const std::string& bytes)
    {
        std::string path = testHome() + "/" + name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    YSmartPtr<RFBServerSettings> storedDesk()
    {
        YSmartPtr<RFBServerSettings> entry =
            dispatcher_->createServerSettings(str("connectionTypeVNC"), str("Desk"), str("127.0.0.1:9"));
        dispatcher_->serverList()->saveServer(entry);
        return entry;
    }

    YSmartPtr<HVFakeBackend> fake_;
    YSmartPtr<YAppSettings> app_;
    YSmartPtr<server_list_test::RecordingKeychain> keychain_ = YMake<server_list_test::RecordingKeychain>();
    YSmartPtr<HVDispatcher> dispatcher_ = YMake<HVDispatcher>();
};

} // namespace

TEST_F(DispatcherURLTest, ArgumentsWaitForTheEndOfStartUpAndAnOpenedSessionKeepsTheMainWindowClosed)
{
    YAppSettings::setBoolForKey(app_, true, str("isShowingServerListAtStart"));
    init({"halvane", "--log-level=debug", "vnc://127.0.0.1:9"});
    dispatcher_->addCommandLineArguments(YMutableArray::arrayWithObject(str("not a url").get()));
    EXPECT_EQ(dispatcher_->connections()->count(), 0u);
    dispatcher_->finishStartup();
    ASSERT_EQ(dispatcher_->connections()->count(), 1u);
    EXPECT_EQ(utf8(opened()->address()), "127.0.0.1");
    EXPECT_TRUE(opened()->boolForKey(str("settings.doNotSaveSettings")));
    EXPECT_FALSE(mainWindowShown());
    EXPECT_EQ(dispatcher_->delayedArguments()->count(), 0u);
    // Later lists are processed as they come.
    dispatcher_->addCommandLineArguments(YMutableArray::arrayWithObject(str("vnc://127.0.0.2:9").get()));
    EXPECT_EQ(dispatcher_->connections()->count(), 2u);
}

TEST_F(DispatcherURLTest, ARecordingPlaysButDoesNotCountAsAUsableArgument)
{
    YAppSettings::setBoolForKey(app_, true, str("isShowingServerListAtStart"));
    std::string recording = file("session.hvrec", "not really a recording");
    started({"halvane", recording.c_str()});
    ASSERT_EQ(dispatcher_->connections()->count(), 1u);
    HVServerConnection* player = dispatcher_->connectionAtIndex(0)->serverConnection();
    EXPECT_TRUE(player->isPlayback());
    EXPECT_EQ(utf8(opened()->name()), "session.hvrec");
    EXPECT_TRUE(mainWindowShown());
}

// A connection file the program is started with (the desktop's "Open With"), or handed before
// its start-up has ended, asks once the main window had its turn and then connects; it becomes a
// stored computer only when the user keeps it. A file the program cannot read opens nothing and is
// named in an alert.
TEST_F(DispatcherURLTest, AConnectionFileNamedAtStartUpAsksAndConnects)
{
    const std::string rdp = file("office.rdp", "full address:s:127.0.0.1:9\r\nusername:s:bob\r\n");
    const std::string notes = file("notes.txt", "nothing to connect to\n");
    init({"halvane", rdp.c_str(), notes.c_str()});
    const uint64_t before = dispatcher_->serverList()->serverCount();
    dispatcher_->openFile(str(file("home.rdp", "full address:s:127.0.0.2:9\r\nusername:s:eve\r\n")));
    EXPECT_EQ(dispatcher_->connections()->count(), 0u);
    // The first is kept in the list, the second only connects.
    fake_->checkNextSuppressionButton();
    fake_->queueAlertAnswer(0);
    fake_->queueAlertAnswer(0);
    fake_->queueAlertAnswer(0);
    const size_t alerts = fake_->alerts().size();
    dispatcher_->finishStartup();
    ASSERT_EQ(fake_->alerts().size(), alerts + 3);
    EXPECT_EQ(fake_->alerts()[alerts].message, "Connect to 127.0.0.1?");
    EXPECT_EQ(fake_->alerts()[alerts].suppression, "Keep this computer in the list");
    EXPECT_EQ(fake_->alerts()[alerts + 1].message, "\u201Cnotes.txt\u201D cannot be opened");
    EXPECT_EQ(dispatcher_->serverList()->serverCount(), before + 1);
    ASSERT_EQ(dispatcher_->connections()->count(), 2u);
    EXPECT_EQ(utf8(opened(0)->address()), "127.0.0.1");
    EXPECT_EQ(utf8(opened(1)->address()), "127.0.0.2");
    EXPECT_FALSE(opened(0)->boolForKey(str("settings.doNotSaveSettings")));
    EXPECT_TRUE(opened(1)->boolForKey(str("settings.doNotSaveSettings")));
}

// A recording named on the command line that is not there goes to the player too, whose error
// tells the user, rather than being skipped without a word; a URL naming one stays a URL. At
// start-up the recordings play after the rest, once the main window had its turn.
TEST_F(DispatcherURLTest, AMissingRecordingGoesToThePlayerToo)
{
    std::string present = file("present.hvrec", "");
    const std::string missing = present.substr(0, present.rfind('/') + 1) + "gone.hvrec";
    started({"halvane", missing.c_str(), "vnc://127.0.0.1:9/a.hvrec"});
    ASSERT_EQ(dispatcher_->connections()->count(), 2u);
    EXPECT_FALSE(dispatcher_->connectionAtIndex(0)->serverConnection()->isPlayback());
    EXPECT_TRUE(dispatcher_->connectionAtIndex(1)->serverConnection()->isPlayback());
    EXPECT_EQ(utf8(dispatcher_->connectionAtIndex(1)->serverConnection()->settings()->name()), "gone.hvrec");
}

TEST_F(DispatcherURLTest, BadURLsEndInTheURLErrorAlertAndOpenNothing)
{
    started();
    storedDesk();
    struct Case {
        std::string url;
        std::string message;
    };
    const Case cases[] = {
        {"::::", "parse error"},
        {"halvane://stored", "You have to specify 'byName' parameter"},
        {"halvane://Stored?byName=nobody", "The server 'nobody' not found"},
        {"vnc://", ""},
        {"vnc://" + std::string(100 * 1024, ':'), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url.substr(0, 40));
        size_t before = fake_->alerts().size();
        EXPECT_FALSE(dispatcher_->processURL(str(c.url)));
        ASSERT_EQ(fake_->alerts().size(), before + 1);
        EXPECT_EQ(fake_->alerts().back().message, "URL Error");
        if (!c.message.empty()) EXPECT_EQ(fake_->alerts().back().informative, c.message);
        EXPECT_FALSE(fake_->alerts().back().informative.empty());
    }
    EXPECT_EQ(dispatcher_->connections()->count(), 0u);
    EXPECT_EQ(dispatcher_->serverList()->serverCount(), 1u);
}

TEST_F(DispatcherURLTest, TheStoredHostOpensACopyOfTheNamedEntry)
{
    started();
    YSmartPtr<RFBServerSettings> stored = storedDesk();
    ASSERT_TRUE(dispatcher_->processURL(str("halvane://Stored?byName=desk&fullscreen=YES")));
    ASSERT_NE(opened(), nullptr);
    EXPECT_EQ(utf8(opened()->serverUid()), utf8(stored->serverUid()));
    EXPECT_TRUE(opened()->boolForKey(str("kRFBServerSettingsKeyViewerStartFullscreen")));
    EXPECT_TRUE(opened()->boolForKey(str("settings.doNotSaveSettings")));
    YSmartPtr<HVCommonSettings> kept = dispatcher_->serverList()->storedServerWithUID(stored->serverUid());
    EXPECT_FALSE(YCastPtr<RFBServerSettings>(kept.get())->boolForKey(str("settings.doNotSaveSettings")));
    dispatcher_->disconnect(opened());

    // Any other value sets full screen off, explicitly.
    for (const char* url : {"vnc://127.0.0.1:9?fullscreen=no", "vnc://127.0.0.1:9"}) {
        ASSERT_TRUE(dispatcher_->processURL(str(url)));
        YSmartPtr<YNumber> flag = opened()->numberForKey(str("kRFBServerSettingsKeyViewerStartFullscreen"));
        ASSERT_TRUE(flag) << url;
        EXPECT_FALSE(flag->boolValue()) << url;
        dispatcher_->disconnect(opened());
    }
}

TEST_F(DispatcherURLTest, TheBonjourServiceNameIsRemoved)
{
    started();
    ASSERT_TRUE(dispatcher_->processURL(str("vnc://desk._rfb._tcp.local:9")));
    EXPECT_EQ(utf8(opened()->address()), "desk.local");
}

TEST_F(DispatcherURLTest, TheLogFormCarriesNoSecret)
{
    const char* url = "vnc://bob:s3cret@127.0.0.1:9/?password=pw22&vncPassword=pw33&access-code=ac44&token=tk55&x=1";
    EXPECT_EQ(utf8(HVDispatcher::urlLogForm(str(url))),
              "vnc://bob@127.0.0.1:9/?password=&vncPassword=&access-code=&token=&x=1");
    started();
    LogCapture log;
    dispatcher_->addCommandLineArguments(YMutableArray::arrayWithObject(str(url).get()));
    ASSERT_EQ(dispatcher_->connections()->count(), 1u);
    for (const LogRecord& line : log.records())
        for (const char* secret : {"s3cret", "pw22", "pw33", "ac44", "tk55"})
            EXPECT_EQ(line.message.find(secret), std::string::npos) << line.message;
}

TEST_F(DispatcherURLTest, HeldBackParametersWaitForTheUsersAnswer)
{
    started();
    const std::string url =
        "vnc://127.0.0.1:9?sshTunnelHost=127.0.0.5&sshTunnelUsername=bob&sshTunnelPassword=hush77";
    struct Case {
        int64_t button;
        bool opens;
        bool tunnel;
    };
    const Case cases[] = {{0, true, true}, {1, true, false}, {2, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        fake_->queueAlertAnswer(c.button);
        EXPECT_EQ(dispatcher_->processURL(str(url)), c.opens);
        const HVFakeAlertRecord& alert = fake_->alerts().back();
        EXPECT_EQ(alert.buttons, (std::vector<std::string>{"Allow", "Don't Allow", "Cancel"}));
        EXPECT_NE(alert.informative.find("sshTunnelHost: 127.0.0.5"), std::string::npos) << alert.informative;
        EXPECT_NE(alert.informative.find("sshTunnelPassword: ***"), std::string::npos);
        EXPECT_EQ(alert.informative.find("hush77"), std::string::npos);
        EXPECT_EQ(dispatcher_->connections()->count(), c.opens ? 1u : 0u);
        if (!c.opens) continue;
        YSmartPtr<SSHServerSettings> tunnel = opened()->sshTunnelSettings();
        EXPECT_EQ(bool(tunnel), c.tunnel);
        dispatcher_->disconnect(opened());
    }
    // A stored entry reached by a link never takes its parameters into the stored keys.
    YSmartPtr<RFBServerSettings> stored = storedDesk();
    fake_->queueAlertAnswer(0);
    ASSERT_TRUE(dispatcher_->processURL(str("halvane://stored?byName=Desk&sshTunnelHost=127.0.0.5&sshTunnelUsername=bob")));
    EXPECT_TRUE(opened()->sshTunnelSettings());
    YSmartPtr<HVCommonSettings> kept = dispatcher_->serverList()->storedServerWithUID(stored->serverUid());
    EXPECT_FALSE(YCastPtr<RFBServerSettings>(kept.get())->sshTunnelSettings());
}

// A file handed to the program that gives no entry gets an alert naming the file and what is
// wrong with it; nothing connects and nothing is kept.
TEST_F(DispatcherURLTest, AFileThatGivesNoEntryIsNamedInAnAlertWithWhatIsWrong)
{
    started();
    const std::string good = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                             "<key>URL</key><string>vnc://127.0.0.1:5901</string></dict></plist>\n";
    YSmartPtr<YData> array = YPropertyListWriter::binaryDataWithObject(YArray::arrayWithObject(str("vnc://x")));
    const std::string binary(static_cast<const char*>(array->bytes()), array->length());
    const std::string noAddress = "it holds no VNC address";
    const struct {
        std::string name;
        std::string bytes;
        const char* problem;
    } cases[] = {
        {"cut.vncloc", good.substr(0, good.size() / 2), noAddress.c_str()},
        {"number.vncloc", "<plist version=\"1.0\"><dict><key>URL</key><integer>5</integer></dict></plist>",
         noAddress.c_str()},
        {"zeros.vncloc", std::string(4096, '\0'), noAddress.c_str()},
        {"array.vncloc", binary, noAddress.c_str()},
        {"huge.rdp", std::string(21 * 1024 * 1024, 'a'), "it is larger than 1 MB"},
        {"empty.rdp", "", "it is empty"},
        {"garbage.rdp", std::string("\x00\xff\x13garbage\n\n=:::", 15), "it names no computer to connect to"},
        {"notes.txt", "full address:s:127.0.0.1\r\n", "it is no Remote Desktop (.rdp) or VNC location"},
    };
    const uint64_t stored = dispatcher_->serverList()->serverCount();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = file(c.name, c.bytes);
        const size_t before = fake_->alerts().size();
        dispatcher_->openFile(str(path));
        ASSERT_EQ(fake_->alerts().size(), before + 1);
        EXPECT_EQ(fake_->alerts().back().message, "\u201C" + c.name + "\u201D cannot be opened");
        const std::string& text = fake_->alerts().back().informative;
        EXPECT_NE(text.find(path), std::string::npos) << text;
        EXPECT_NE(text.find(c.problem), std::string::npos) << text;
    }
    dispatcher_->openFile(str(testHome() + "/missing.vncloc"));
    EXPECT_NE(fake_->alerts().back().informative.find("there is no such file or folder"), std::string::npos);
    EXPECT_EQ(dispatcher_->serverList()->serverCount(), stored);
    EXPECT_EQ(dispatcher_->connections()->count(), 0u);
}

TEST_F(DispatcherURLTest, ConnectionFilesImportByTheirExtensionInAnyCase)
{
    started();
    uint64_t before = dispatcher_->serverList()->serverCount();
    dispatcher_->openFile(str(file("garbage.rdp", std::string("\x00\xff\x13garbage\n\n=:::", 15))));
    EXPECT_EQ(dispatcher_->serverList()->serverCount(), before);
    EXPECT_EQ(dispatcher_->connections()->count(), 0u);

    const std::string rdp = "full address:s:127.0.0.1:9\r\nusername:s:bob\r\n";
    for (const char* name : {"office.rdp", "Home.RDP"}) {
        SCOPED_TRACE(name);
        YSmartPtr<RFBServerSettings> entry = dispatcher_->importConnectionFile(str(file(name, rdp)));
        ASSERT_TRUE(entry);
        EXPECT_TRUE(dispatcher_->serverList()->storedServerWithUID(entry->serverUid()));
    }
    EXPECT_EQ(dispatcher_->serverList()->serverCount(), before + 2);
    EXPECT_FALSE(dispatcher_->importConnectionFile(str(file("notes.txt", rdp))));
    EXPECT_FALSE(dispatcher_->importConnectionFile(str(testHome() + "/missing.rdp")));
}
