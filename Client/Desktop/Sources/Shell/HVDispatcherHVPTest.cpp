// The dispatcher with real HVP sessions against the HVP agent: a stored entry that asks for its
// credentials is answered through the connection dialog and reaches its first framebuffer; a
// recording of a live session plays through the dispatcher to the same picture, as a record
// without flags, and a file that is no recording ends in an error without reconnect; a
// file-transfer session gets the registered file manager for its file client; a computer whose
// agent does not answer is named with its address in the error, for a viewer and for files.

#include "Client/Desktop/Sources/Shell/HVConnection.h"
#include "Client/Desktop/Sources/Shell/HVDispatcher.h"
#include "Client/Desktop/Sources/Shell/HVServerConnection.h"
#include "Client/Desktop/Sources/Shell/MHVFXController.h"
#include "Client/Desktop/Sources/Shell/ShellTestSupport.h"
#include "Client/Desktop/Sources/Shell/StandIns/HVStandInMainWindow.h"
#include "Client/Desktop/Sources/Models/UI/Fake/HVFakeBackend.h"
#include "Client/Desktop/Sources/Models/UI/HVUIWindow.h"
#include "Client/Desktop/Sources/Models/Viewer/HVInitDialogController.h"
#include "Client/Desktop/Sources/Models/Viewer/StandIns/HVRecordingInitDialogWindow.h"
#include "Engine/HVP/Client/HVPClientModule.h"
#include "Engine/HVP/MHVPFileClient.h"
#include "Engine/HVP/Session/HVPTestFileChannelClient.h"
#include "Engine/HVP/Session/HVRemoteConnectionHVPTestSupport.h"
#include "Engine/ViewerScene/Framebuffer/RFBFramebuffer.h"
#include "Engine/ServerList/ServerListTestSupport.h"
#include "RizuDuvadudova/YClassFactory.h"
#include "RizuDuvadudova/YData.h"
#include "RizuDuvadudova/YOutputStream.h"
#include "Tests/Support/ExternalTool.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/LoopbackPort.h"
#include "Tests/Support/RunLoopPump.h"
#include "ZoduDideruz/AppServices/YAppSettings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <utility>

using namespace halvane::test;

namespace {

std::string dispatcherHVPText(const YString* text)
{
    return text ? std::string(text->UTF8String()) : std::string("<null>");
}

class DispatcherHVPTest : public testing::Test {
protected:
    void SetUp() override
    {
        shell::SwitchablePolicy::install();
        fake_ = HVFakeBackend::install();
        YSmartPtr<YAppSettings> app = YAppSettings::sharedSettings();
        // Nothing goes to the hub from these sessions.
        YAppSettings::setBoolForKey(app, false, YStr("uploadConnInfo"));
        YAppSettings::setIntForKey(app, 1, YStr("kHVSettingsKeyDefaultConnectionMode"));
        YAppSettings::setBoolForKey(app, false, YStr("isShowingServerListAtStart"));
        dispatcher_->setKeychain(keychain_);
        const char* argv[] = {"halvane"};
        dispatcher_->init(1, argv);
        dispatcher_->finishStartup();
    }
    void TearDown() override
    {
        dispatcher_->terminate();
        // The main window goes with this test's toolkit.
        if (YSmartPtr<HVStandInMainWindow> main = HVStandInMainWindow::shared()) main->terminate();
        pumpPending();
    }

    HVRecordingInitDialogWindow* window(HVConnection* record) const
    {
        return record && record->initDialog() ? YCastPtr<HVRecordingInitDialogWindow>(record->initDialog()->window()) : nullptr;
    }
    std::string lastDialogMessage(HVConnection* record) const
    {
        HVRecordingInitDialogWindow* dialog = window(record);
        return dialog ? dialog->lastMessage() : std::string();
    }
    bool waitForState(HVConnection* record, int32_t state)
    {
        return pumpUntil([&] { return record->serverConnection()->state() == state; }, hvp_session_test::kBound);
    }
    // Serves the main thread while it waits for the agent's log, which posts nothing: the loop
    // looks again at least every 20 ms.
    static bool agentWrote(TestDaemon& agent, const std::string& text)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(hvp_session_test::kBound);
        do {
            pumpPending();
            if (agent.waitForText("agent.log", text, 0.02)) return true;
        } while (std::chrono::steady_clock::now() < deadline);
        return false;
    }
    static HVRemoteConnectionHVP* hvpOf(HVConnection* record)
    {
        return record ? YCastPtr<HVRemoteConnectionHVP>(record->serverConnection()->remoteConnection()) : nullptr;
    }

    YSmartPtr<HVFakeBackend> fake_;
    YSmartPtr<server_list_test::RecordingKeychain> keychain_ = YMake<server_list_test::RecordingKeychain>();
    YSmartPtr<HVDispatcher> dispatcher_ = YMake<HVDispatcher>();
};

using DispatcherHVPFileClient = hvp_session_test::FileChannelClient;

// The file manager as the file-transfer module will register it: it writes down what it was
// given and keeps a window.
class DispatcherHVPFileManager : public YObject, public MHVFXController {
    Y_DECLARE_CLASS_NAME()
    Y_IMPLEMENTS_INTERFACES()
public:
    static YObject* create()
    {
        DispatcherHVPFileManager* made = new DispatcherHVPFileManager();
        all().push_back(made);
        return made;
    }
    void* cast(YClassName name) const override
    {
        if (name == kClassName) return self();
        if (name == MHVFXController::kClassName) return const_cast<MHVFXController*>(static_cast<const MHVFXController*>(this));
        return YObject::cast(name);
    }
    void setUp(HVServerConnection* owner, YObject* client, RFBServerSettings* copy) override
    {
        connection = owner;
        fileClient = client;
        settings = copy;
    }
    void cleanup() override { ++cleanups; }
    YObject* window() const override { return window_.get(); }
    // Every one made, in order; kept by the list.
    static std::vector<YSmartPtr<DispatcherHVPFileManager>>& all()
    {
        static std::vector<YSmartPtr<DispatcherHVPFileManager>> made;
        return made;
    }

    HVServerConnection* connection = nullptr;
    YSmartPtr<YObject> fileClient;
    YSmartPtr<RFBServerSettings> settings;
    int cleanups = 0;

private:
    YSmartPtr<HVUIWindow> window_ = YMake<HVUIWindow>(YRect{0, 0, 400, 300});
};
const YClassName DispatcherHVPFileManager::kClassName = "DispatcherHVPFileManager";

bool dispatcherHVPSamePixels(RFBFramebuffer* a, RFBFramebuffer* b)
{
    if (!a || !b || a->size() != b->size() || a->size().width == 0) return false;
    for (int64_t y = 0; y < a->size().height; ++y)
        if (std::memcmp(a->pixelData() + y * a->rowBytes(), b->pixelData() + y * b->rowBytes(), size_t(a->size().width * 4)) != 0)
            return false;
    return true;
}

} // namespace

// A stored HVP entry with the system logon and no user name: the agent's challenge becomes the
// dialog's question, the answer's credentials reach the agent (not the log), and the session
// goes on to its first framebuffer, which closes the dialog.
TEST_F(DispatcherHVPTest, AStoredEntryIsAnsweredThroughTheDialogAndReachesItsFramebuffer)
{
    HALVANE_REQUIRE_TOOL("python3");
    hvp_session_test::AgentLogin login;
    login.types = "0609";
    login.challenge = true;
    TestDaemon agent{"hvp-agent"};
    agent.writeFile("scenario.json", hvp_session_test::script({login}));
    ASSERT_EQ(agent.start({"/usr/bin/python3", hvp_client_test::agentFolder() + "/hvp_agent.py", "scenario.json"}, 0), "");
    const std::string url = "halvane://127.0.0.1:" + std::to_string(agent.port()) + "?type=hvp";
    YSmartPtr<YError> error;
    YSmartPtr<HVCommonSettings> entry =
        HVSettingsFromURL::settingsFromURL(YURL::URLWithString(YStr(url.c_str()).get()).get(), &error, nullptr, nullptr);
    ASSERT_TRUE(YCastPtr<HVPSettings>(entry.get()));
    entry->setName(YStr("Agent"));
    entry->setInt(6, YStr("hvp.authType"));
    dispatcher_->serverList()->saveServer(entry);

    LogCapture log;
    dispatcher_->connectToServer(entry, false, false);
    ASSERT_EQ(dispatcher_->connections()->count(), 1u);
    HVConnection* record = dispatcher_->connectionAtIndex(0);
    ASSERT_TRUE(hvpOf(record)) << record->serverConnection()->state();
    ASSERT_TRUE(pumpUntil([&] { return lastDialogMessage(record).rfind("requestHVPAuth", 0) == 0; }, hvp_session_test::kBound))
        << lastDialogMessage(record);

    YSmartPtr<YMutableDictionary> answer = YMutableDictionary::dictionary();
    answer->setObjectForKey(YNumber::numberWithInt(HVInitDialogController::kActionHVPAuth), YStr("action").get());
    answer->setObjectForKey(YNumber::numberWithInt(6), YStr("selectedAuthType").get());
    answer->setObjectForKey(YStr("ann").get(), YStr("username").get());
    answer->setObjectForKey(YStr("pw-of-ann").get(), YStr("password").get());
    record->initDialog()->dialogAction(answer);
    ASSERT_TRUE(agentWrote(agent, R"("login": "ann", "secret": "pw-of-ann")")) << agent.readFile("agent.log");

    // Authenticated, the viewer is made; the video starts and its first picture completes the
    // framebuffer.
    ASSERT_TRUE(agentWrote(agent, R"("type": "StartVideo")")) << agent.readFile("agent.log");
    agent.writeFile("cues", hvp_session_test::yvsStream(64, 48) + "\n");
    ASSERT_TRUE(waitForState(record, HVServerConnection::kHVServerConnectionFramebufferFetched))
        << record->serverConnection()->state() << " " << agent.readFile("agent.log");
    EXPECT_TRUE(record->viewer());
    EXPECT_EQ(lastDialogMessage(record), "close");
    EXPECT_EQ(hvpOf(record)->mainDisplay()->framebuffer->size(), (YIntSize{64, 48}));
    EXPECT_FALSE(record->serverConnection()->isPlayback());
    for (const LogRecord& line : log.records()) EXPECT_EQ(line.message.find("pw-of-ann"), std::string::npos) << line.message;

    // The viewer's File Transfer button opens the computer's file manager: a file-transfer-only
    // session of the same entry, beside the viewer's.
    record->viewer()->performAction("fileTransfer");
    EXPECT_FALSE(log.contains("ViewerA", kYLogLevelWarn, "unknown action: fileTransfer."));
    ASSERT_EQ(dispatcher_->connections()->count(), 2u);
    HVConnection* files = dispatcher_->connectionAtIndex(1);
    EXPECT_TRUE(files->flags() & HVConnection::kFlagFileTransferOnly);
    EXPECT_EQ(dispatcherHVPText(files->serverConnection()->settings()->name()), "Agent");
    dispatcher_->dropConnection(files, nullptr);
}

// A recording of a live session opened as a file plays through the dispatcher: one record with
// no flags, marked as playback, up to the same picture the live session had; nothing is added
// to the recent servers. A file that is no recording fails and offers no reconnect.
TEST_F(DispatcherHVPTest, ARecordingPlaysToTheRecordedPictureAndABrokenOneOffersNoReconnect)
{
    HALVANE_REQUIRE_TOOL("python3");
    hvp_session_test::Session live(hvp_session_test::script({hvp_session_test::AgentLogin{}}));
    ASSERT_TRUE(live.hvp);
    const std::string path = live.agent.path("live.hvrec");
    live.hvp->startRecording(YOutputStream::outputStreamWithFile(YStr(path.c_str()).get()).get());
    ASSERT_TRUE(live.run()) << live.recorder->all();
    ASSERT_TRUE(live.agentLogged(R"({"cue": 1})"));
    live.connection->cancel(); // finishes the recording

    const uint64_t recent = dispatcher_->serverList()->recentServers()->count();
    dispatcher_->openFile(YStr(path.c_str()));
    ASSERT_EQ(dispatcher_->connections()->count(), 1u);
    HVConnection* record = dispatcher_->connectionAtIndex(0);
    EXPECT_EQ(record->flags(), 0u);
    EXPECT_TRUE(record->serverConnection()->isPlayback());
    EXPECT_EQ(dispatcherHVPText(record->serverConnection()->settings()->name()), "live.hvrec");
    ASSERT_TRUE(hvpOf(record)) << record->serverConnection()->state();
    ASSERT_TRUE(waitForState(record, HVServerConnection::kHVServerConnectionFramebufferFetched))
        << record->serverConnection()->state() << " " << lastDialogMessage(record);
    EXPECT_TRUE(record->viewer());
    EXPECT_TRUE(pumpUntil([&] { return dispatcherHVPSamePixels(hvpOf(record)->mainDisplay()->framebuffer.get(),
                                                               live.hvp->mainDisplay()->framebuffer.get()); },
                          hvp_session_test::kBound));
    EXPECT_EQ(dispatcher_->serverList()->recentServers()->count(), recent);
    dispatcher_->dropConnection(record, nullptr);
    EXPECT_EQ(dispatcher_->connections()->count(), 0u);

    const std::string broken = live.agent.path("broken.hvrec");
    std::ofstream(broken) << "HVP001.003.000 and then nothing that ends like a recording";
    dispatcher_->openFile(YStr(broken.c_str()));
    ASSERT_EQ(dispatcher_->connections()->count(), 1u);
    HVConnection* failed = dispatcher_->connectionAtIndex(0);
    ASSERT_TRUE(pumpUntil([&] { return lastDialogMessage(failed).rfind("showError ", 0) == 0; }, hvp_session_test::kBound))
        << lastDialogMessage(failed);
    EXPECT_EQ(lastDialogMessage(failed).back(), '0') << lastDialogMessage(failed);
    EXPECT_NE(lastDialogMessage(failed).find("The recording can't be played ("), std::string::npos)
        << lastDialogMessage(failed);
    dispatcher_->dropConnection(failed, nullptr);

    // A recording that is not there: the same error, nothing else.
    dispatcher_->openFile(YStr(live.agent.path("missing.hvrec").c_str()));
    ASSERT_EQ(dispatcher_->connections()->count(), 1u);
    HVConnection* missing = dispatcher_->connectionAtIndex(0);
    ASSERT_TRUE(pumpUntil([&] { return lastDialogMessage(missing).rfind("showError ", 0) == 0; }, hvp_session_test::kBound))
        << lastDialogMessage(missing);
    EXPECT_NE(lastDialogMessage(missing).find("The recording can't be played ("), std::string::npos)
        << lastDialogMessage(missing);
}

// A file-transfer session against the agent: once its file client is ready the registered file
// manager is made for this server connection with that client and a copy of the settings, the
// dialog closes, opening file transfer again brings the manager's window forward, and the drop
// lets it clean up.
TEST_F(DispatcherHVPTest, AFileTransferSessionGetsTheRegisteredFileManager)
{
    HALVANE_REQUIRE_TOOL("python3");
    YClassFactory* factory = YClassFactory::sharedFactory().get();
    // Registered once for the program; no other session here starts a file client.
    if (factory->indexOfClass(true, DispatcherHVPFileClient::kClassName) == YNotFound)
        factory->registerImplementation(DispatcherHVPFileClient::kClassName, MHVPFileClient::kClassName,
                                        &DispatcherHVPFileClient::create, 0);
    if (factory->indexOfClass(true, DispatcherHVPFileManager::kClassName) == YNotFound)
        factory->registerImplementation(DispatcherHVPFileManager::kClassName, MHVFXController::kClassName,
                                        &DispatcherHVPFileManager::create, 0);
    DispatcherHVPFileManager::all().clear();

    hvp_session_test::AgentLogin login;
    login.channels = R"({"FILE":{"result":0}})";
    TestDaemon agent{"hvp-agent"};
    agent.writeFile("scenario.json", hvp_session_test::script({login}));
    ASSERT_EQ(agent.start({"/usr/bin/python3", hvp_client_test::agentFolder() + "/hvp_agent.py", "scenario.json"}, 0), "");
    const std::string url = "halvane://127.0.0.1:" + std::to_string(agent.port()) + "?type=hvp";
    YSmartPtr<YError> error;
    YSmartPtr<HVCommonSettings> entry =
        HVSettingsFromURL::settingsFromURL(YURL::URLWithString(YStr(url.c_str()).get()).get(), &error, nullptr, nullptr);
    ASSERT_TRUE(entry);
    entry->setName(YStr("Files"));

    dispatcher_->connectFileTransfer(entry);
    ASSERT_EQ(dispatcher_->connections()->count(), 1u);
    HVConnection* record = dispatcher_->connectionAtIndex(0);
    ASSERT_TRUE(waitForState(record, HVServerConnection::kHVServerConnectionFileClientReady))
        << record->serverConnection()->state() << " " << agent.readFile("agent.log");
    ASSERT_EQ(DispatcherHVPFileManager::all().size(), 1u);
    DispatcherHVPFileManager* manager = DispatcherHVPFileManager::all()[0].get();
    EXPECT_EQ(manager->connection, record->serverConnection());
    EXPECT_EQ(manager->fileClient.get(), hvpOf(record)->fileClient().get());
    ASSERT_TRUE(manager->settings);
    EXPECT_EQ(dispatcherHVPText(manager->settings->name()), "Files");
    EXPECT_EQ(record->serverConnection()->fileManagerWindow(), manager->window());
    EXPECT_EQ(lastDialogMessage(record), "close");

    HVUIWindow* window = YCastPtr<HVUIWindow>(manager->window());
    ASSERT_TRUE(window);
    EXPECT_FALSE(window->isVisible());
    dispatcher_->connectFileTransfer(entry);
    EXPECT_EQ(dispatcher_->connections()->count(), 1u);
    EXPECT_TRUE(window->isVisible());

    dispatcher_->dropConnection(record, nullptr);
    EXPECT_EQ(manager->cleanups, 1);
    DispatcherHVPFileManager::all().clear();
}

// A computer whose agent is not running: nothing listens on its port, the connection is refused,
// and the dialog names the computer and where it was looked for, with Reconnect (and so Close
// beside it), for the viewer's session and the file-transfer-only one alike.
TEST_F(DispatcherHVPTest, AnAgentThatIsNotRunningIsNamedWithItsAddress)
{
    const int port = freeLoopbackPort();
    const std::string url = "halvane://127.0.0.1:" + std::to_string(port) + "?type=hvp";
    YSmartPtr<YError> error;
    YSmartPtr<HVCommonSettings> entry =
        HVSettingsFromURL::settingsFromURL(YURL::URLWithString(YStr(url.c_str()).get()).get(), &error, nullptr, nullptr);
    ASSERT_TRUE(YCastPtr<HVPSettings>(entry.get()));
    entry->setName(YStr("Agent D"));
    const std::string expected = "showError 'Agent D' did not answer on 127.0.0.1:" + std::to_string(port) + " 1";
    const std::pair<const char*, std::function<void()>> starts[] = {
        {"viewer", [&] { dispatcher_->connectToServer(entry, false, false); }},
        {"file transfer", [&] { dispatcher_->connectFileTransfer(entry); }},
    };
    for (const auto& [kind, start] : starts) {
        SCOPED_TRACE(kind);
        start();
        ASSERT_EQ(dispatcher_->connections()->count(), 1u);
        HVConnection* record = dispatcher_->connectionAtIndex(0);
        ASSERT_TRUE(pumpUntil([&] { return lastDialogMessage(record).rfind("showError ", 0) == 0; }, hvp_session_test::kBound))
            << lastDialogMessage(record);
        EXPECT_EQ(lastDialogMessage(record), expected);
        dispatcher_->dropConnection(record, nullptr);
    }
}
