// The controller against fake sessions and the recording grid: admission and start, the item
// statuses the sessions' events give, reconnects, item actions, dropped servers, the quality level
// (on each connection's own copy of the settings, never on the stored entry) and late events.

#include "Client/Desktop/Sources/Models/MultiViewer/HVMVCocoaViewer.h"
#include "Client/Desktop/Sources/Models/MultiViewer/MultiViewerFixture.h"
#include "Client/Desktop/Sources/Models/Settings/HVKeyStrings.h"
#include "Engine/ServerList/SSHServerSettings.h"
#include "Engine/ServerList/RFBSettings.h"
#include "RizuDuvadudova/YLog.h"
#include "Tests/Support/LogCapture.h"

using namespace halvane::test;
using namespace halvane::test::multiviewer;

namespace {

class ControllerTest : public MultiViewerFixture {
protected:
    HVMVCocoaViewer* viewer() const { return controller_->viewer(); }
    static YSmartPtr<RFBServerSettings> stored(HVServerList* list, const RFBServerSettings* entry)
    {
        return YSmartPtr<RFBServerSettings>(
            YCastPtr<RFBServerSettings>(list->storedServerWithUID(entry->serverUid()).get()));
    }
    // The connection's settings, or the session's own copy when it has one.
    static std::string key(const RFBServerSettings* settings, const char* name)
    {
        YSmartPtr<YObject> value = settings ? settings->valueForKey(text(name)) : nullptr;
        if (auto* number = YCastPtr<YNumber>(value.get())) return std::to_string(number->intValue());
        return value ? utf8(YCastPtr<YString>(value.get())) : "-";
    }
};

} // namespace

// Only VNC and HVP entries are shown; start shows each with its name and "Connecting...", and
// the sessions start on a later turn of the main loop as thumbnails (0x4008) with their renderers.
TEST_F(ControllerTest, AdmissionAndStart)
{
    YSmartPtr<YMutableArray> entries = YMutableArray::array();
    entries->addObject(vnc("Desk").get());
    entries->addObject(entry("connectionTypeRDP", "Win").get());
    entries->addObject(hvp("Lab").get());
    entries->addObject(text("not an entry").get());
    LogCapture log;
    controller_ = YMake<HVMultiViewerController>(entries.get(), list_.get(), &dispatcher_);
    controller_->setClassFactory(windowFactory_);
    EXPECT_TRUE(log.contains("MVController", kYLogLevelDebug, "bad conn type: connectionTypeRDP."));
    ASSERT_EQ(controller_->entries()->count(), 2u);

    ASSERT_TRUE(controller_->start());
    EXPECT_TRUE(recording().has("grid init 960x640 items 2"));
    EXPECT_EQ(recording().starting("title"), (std::vector<std::string>{"title 0 Desk", "title 1 Lab"}));
    EXPECT_EQ(status(0), "Connecting... 1 0");
    EXPECT_EQ(status(1), "Connecting... 1 0");
    EXPECT_EQ(action(1), HVMultiViewerController::kActionBusy);
    EXPECT_TRUE(recording().has("window count 2"));
    EXPECT_EQ(recording().last("error"), "error -");
    EXPECT_FALSE(connection(0)->remoteConnection());

    ASSERT_TRUE(pumpUntil([&] { return established(); }));
    for (int32_t i = 0; i < 2; ++i) {
        ASSERT_TRUE(session(i));
        EXPECT_EQ(session(i)->initFlags, 0x4008u);
        EXPECT_EQ(session(i)->calls, (std::vector<std::string>{"renderer", "start"}));
        EXPECT_EQ(session(i)->hostsTable.get(), list_->resolvedHostAddresses());
    }
}

TEST_F(ControllerTest, TitlesFollowTheTitleType)
{
    YAppSettings::setIntForKey(app_, 1, text("multiViewerServerTitleType"));
    open({vnc("Desk")});
    EXPECT_EQ(recording().last("title 0"), "title 0 fake.Desk");
    viewer()->optionsItemTitleTypeChanged(0);
    EXPECT_EQ(recording().last("title 0"), "title 0 Desk");
}

// Nothing to show: the label says why; removing the last item says there is nothing left.
TEST_F(ControllerTest, ErrorLabelWithoutItems)
{
    open({entry("connectionTypeRDP", "Win")});
    ASSERT_TRUE(controller_->isStarted());
    EXPECT_EQ(recording().last("error"),
              "error No suitable computers. You can only observe over VESK or VNC connections.");
    controller_ = nullptr;
    recording() = Recording{};
    open({vnc("Desk")});
    YSmartPtr<FakeSession> fake(session(0));
    controller_->itemRemoved(-1);
    EXPECT_EQ(controller_->connections()->count(), 1u);
    controller_->itemRemoved(0);
    EXPECT_EQ(controller_->connections()->count(), 0u);
    EXPECT_TRUE(fake->cancelled);
    EXPECT_EQ(recording().last("error"), "error No computers");
    EXPECT_EQ(recording().last("window count"), "window count 0");
}

// Each event of a session and the item's status, spinner, error icon and state after it.
TEST_F(ControllerTest, StatusesFollowTheSessionsEvents)
{
    open({vnc("Desk")});
    FakeSession* fake = session(0);
    struct Case {
        const char* name;
        std::function<void()> raise;
        std::string status;
        int32_t action;
    };
    const std::vector<Case> cases = {
        {"security types", [&] { fake->raiseSecurityTypes({2}); }, "Waiting for authentication 1 0", 0},
        {"init done", [&] { fake->raiseAuthResult(0); }, "Receiving screen 1 0", 0},
        {"progress", [&] { fake->raiseProgress(42); }, "Receiving: 42 %... 1 0", 0},
        {"validated", [&] { fake->raiseValidated(); }, "- 0 0", 1},
        {"user info", [&] { fake->raiseUserInfo("alice", nullptr); }, "- 0 0", 1},
        {"reconnect starting", [&] { fake->raiseReconnectStarting(); }, "Reconnecting... 1 0", 0},
        {"reconnect finished", [&] { fake->raiseReconnectFinished(); }, "alice 0 0", 1},
        {"session select waiting", [&] { fake->raiseSessionSelectWaiting(); }, "Waiting for session select 1 0", 0},
        {"session select failed", [&] { fake->raiseSessionSelectFailed(); }, "Session select failed 0 1", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.raise();
        settle();
        EXPECT_EQ(status(0), c.status);
        EXPECT_EQ(action(0), c.action);
    }
    EXPECT_EQ(recording().last("user icon 0"), "user icon 0 none");
    // The session is let go on after authenticating and after its first complete screen.
    EXPECT_EQ(std::count(fake->calls.begin(), fake->calls.end(), "continue"), 2);
    fake->raiseSizeChanged();
    settle();
    EXPECT_EQ(recording().last("reload"), "reload 0");
}

// An error: the code's description with the detail on one line, the error icon, state 2; the
// connection is cancelled, so later events of its session change nothing.
TEST_F(ControllerTest, AnErrorIsShownAndEndsTheItem)
{
    open({vnc("Desk")});
    FakeSession* fake = session(0);
    fake->errorText = text("refused\r\nby the\nserver");
    fake->raiseError(-1001);
    fake->raiseAuthResult(0);
    fake->raiseValidated();
    settle();
    YSmartPtr<YString> expected = HVKeyStrings::errorDescription(-1001, text("refused by the server"));
    EXPECT_EQ(status(0), utf8(expected) + " 0 1");
    EXPECT_EQ(action(0), HVMultiViewerController::kActionFailed);
    EXPECT_TRUE(connection(0)->isCancelled());
    EXPECT_EQ(std::count(fake->calls.begin(), fake->calls.end(), "continue"), 0);

    LogCapture log;
    controller_->setProperty(text("multiViewerImageQuality"), YNumber::numberWithInt(0));
    connection(0)->setServerScale(0.5f);
    EXPECT_TRUE(log.contains("MVConnection", kYLogLevelDebug, "connection is in canceled state, ignore."));
    EXPECT_TRUE(fake->live.empty());
}

// A refused authentication replaces the item's connection at the same index with one made from
// the session's settings less their stored credentials; the old one goes.
TEST_F(ControllerTest, AnAuthenticationErrorReconnectsTheItem)
{
    YSmartPtr<RFBServerSettings> lab = vnc("Lab");
    YCastPtr<RFBSettings>(lab.get())->setVncPassword(text("stale"));
    open({vnc("Desk"), vnc("Lab2"), lab});
    YSmartPtr<HVMultiViewerConnection> old(connection(2));
    YSmartPtr<FakeSession> oldSession(session(2));
    LogCapture log;
    oldSession->raiseAuthResult(-2001);
    ASSERT_TRUE(pumpUntil([&] { return connection(2) != old.get() && session(2); }));
    EXPECT_TRUE(log.contains("MVController", kYLogLevelDebug, "reconnecting."));
    EXPECT_EQ(controller_->connections()->count(), 3u);
    EXPECT_EQ(status(2), "Reconnecting... 1 0");
    EXPECT_EQ(action(2), HVMultiViewerController::kActionBusy);
    EXPECT_TRUE(old->isCancelled());
    EXPECT_TRUE(oldSession->cancelled);
    auto* settings = YCastPtr<RFBSettings>(session(2)->ownSettings());
    ASSERT_TRUE(settings);
    EXPECT_EQ(utf8(settings->name()), "Lab");
    EXPECT_FALSE(settings->vncPassword());
    EXPECT_EQ(session(2)->calls, (std::vector<std::string>{"renderer", "start"}));

    // Events of the replaced connection reach nobody.
    recording().clear();
    oldSession->cancelled = false;
    controller_->connectionInitDone(old);
    EXPECT_TRUE(recording().calls.empty());
}

// A double-click reconnects a failed item, opens a connected one in its own viewer in control
// mode (as the toolbar's Connect in Control Mode) and leaves a busy one alone.
TEST_F(ControllerTest, DoubleClick)
{
    open({vnc("Desk"), vnc("Lab"), vnc("Lib")});
    session(0)->raiseError(-1001);
    session(1)->raiseValidated();
    settle();
    HVMultiViewerConnection* failed = connection(0);
    HVMultiViewerConnection* busy = connection(2);
    recording().clear();
    controller_->itemDoubleClicked(2);
    EXPECT_EQ(connection(2), busy);
    EXPECT_TRUE(recording().calls.empty());
    controller_->itemDoubleClicked(1);
    EXPECT_TRUE(recording().calls.empty());
    EXPECT_EQ(dispatcher_.connects, (std::vector<std::string>{"Lab 00"}));
    controller_->itemDoubleClicked(0);
    EXPECT_EQ(dispatcher_.connects.size(), 1u);
    EXPECT_NE(connection(0), failed);
    EXPECT_EQ(status(0), "Reconnecting... 1 0");
    EXPECT_TRUE(session(0));
}

// Observe, control and curtain open a regular viewer through the dispatcher, with the stored
// entry's own quality; the toolbar offers what the selected, connected session allows.
TEST_F(ControllerTest, ItemActionsAndTheToolbar)
{
    YSmartPtr<RFBServerSettings> desk = vnc("Desk", true);
    YAppSettings::setIntForKey(app_, 0, text("multiViewerImageQuality"));
    open({desk});
    session(0)->lockable = true;
    recording().selected = 0;
    controller_->itemSelectionChanged(0);
    EXPECT_EQ(recording().last("connect controls"), "connect controls 000");
    EXPECT_EQ(recording().last("remove enabled"), "remove enabled 1");
    session(0)->raiseValidated();
    settle();
    EXPECT_EQ(recording().last("connect controls"), "connect controls 111");
    session(0)->observeOnly = true;
    controller_->itemSelectionChanged(0);
    EXPECT_EQ(recording().last("connect controls"), "connect controls 100");
    controller_->itemSelectionChanged(-1);
    EXPECT_EQ(recording().last("connect controls"), "connect controls 000");
    EXPECT_EQ(recording().last("remove enabled"), "remove enabled 0");

    controller_->itemObserve(0);
    controller_->itemControl(0);
    controller_->itemCurtain(0);
    controller_->itemObserve(5);
    EXPECT_EQ(dispatcher_.connects, (std::vector<std::string>{"Desk 10", "Desk 00", "Desk 01"}));
    EXPECT_EQ(key(YCastPtr<RFBServerSettings>(dispatcher_.lastSettings.get()), "generic.preferredBpp"),
              key(desk, "generic.preferredBpp"));

    controller_->itemScaleChanged(0, 0.25f);
    EXPECT_EQ(session(0)->calls.back(), "scale 0.250000");
}

// The quality table of one level for each kind of entry.
TEST_F(ControllerTest, QualityLevels)
{
    struct Case {
        const char* type;
        bool apple;
        int32_t level;
        const char* key;
        std::string value;
    };
    const Case cases[] = {
        {"connectionTypeVNC", true, 0, "apple.qualityLevel", "apple.qualityLevelBlackAndWhite"},
        {"connectionTypeVNC", true, 1, "apple.qualityLevel", "apple.qualityLevelHigh"},
        {"connectionTypeVNC", false, 0, "generic.preferredBpp", "8"},
        {"connectionTypeVNC", false, 1, "generic.preferredBpp", "32"},
        {"connectionTypeHVP", false, 0, "hvp.qualityLevel", "hvp.qualityLevel.smooth"},
        {"connectionTypeHVP", false, 1, "hvp.qualityLevel", "hvp.qualityLevel.balanced"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + (c.apple ? " apple " : " ") + std::to_string(c.level));
        YSmartPtr<RFBServerSettings> settings = entry(c.type, "Desk");
        if (c.apple) YCastPtr<RFBSettings>(settings.get())->setServerType(text("apple"));
        HVMultiViewerConnection::applyQualityLevel(settings, c.level);
        EXPECT_EQ(key(settings, c.key), c.value);
    }
    // Neither VNC nor HVP: left alone.
    YSmartPtr<RFBServerSettings> rdp = entry("connectionTypeRDP", "Win");
    YSmartPtr<RFBServerSettings> before = RFBServerSettings::copyOf(rdp);
    HVMultiViewerConnection::applyQualityLevel(rdp, 0);
    EXPECT_TRUE(rdp->isEqual(before.get()));
}

// The level goes into each connection's own copy: the entry handed over stays as it was, and the
// save after the first complete screen keeps the stored entry's own quality while storing the
// answered credentials.
TEST_F(ControllerTest, QualityNeverReachesTheStoredEntry)
{
    YSmartPtr<RFBServerSettings> desk = vnc("Desk");
    YCastPtr<RFBSettings>(desk.get())->setPreferredBpp(YNumber::numberWithInt(16));
    list_->saveServer(desk);
    YSmartPtr<RFBServerSettings> shown = stored(list_, desk);
    ASSERT_TRUE(shown);
    YAppSettings::setIntForKey(app_, 0, text("multiViewerImageQuality"));
    open({shown});
    EXPECT_EQ(key(shown, "generic.preferredBpp"), "16");
    EXPECT_EQ(key(connection(0)->settings(), "generic.preferredBpp"), "8");
    EXPECT_EQ(key(session(0)->ownSettings(), "generic.preferredBpp"), "8");

    // What the session learnt (here the password the user chose to store) is saved.
    YCastPtr<RFBSettings>(session(0)->ownSettings())->setVncPassword(text("sesame"));
    session(0)->ownSettings()->setNeedStoreAuth(true);
    session(0)->raiseAuthResult(0);
    session(0)->raiseValidated();
    settle();
    YSmartPtr<RFBServerSettings> after = stored(list_, desk);
    EXPECT_EQ(key(after, "generic.preferredBpp"), "16");
    EXPECT_EQ(utf8(YCastPtr<RFBSettings>(after.get())->vncPassword()), "sesame");
}

// A change before authentication waits ("deferring.") and is applied once it succeeds and again
// after every automatic reconnect; once authenticated it applies at once.
TEST_F(ControllerTest, DeferredQuality)
{
    open({vnc("Desk")});
    FakeSession* fake = session(0);
    LogCapture log;
    viewer()->toolbarQualityChanged(0);
    EXPECT_TRUE(log.contains("MVConnection", kYLogLevelDebug, "deferring."));
    EXPECT_TRUE(fake->live.empty());
    fake->raiseAuthResult(0);
    settle();
    ASSERT_EQ(fake->live.size(), 1u);
    EXPECT_EQ(key(fake->live[0], "generic.preferredBpp"), "8");
    fake->raiseReconnectStarting();
    fake->raiseReconnectFinished();
    settle();
    ASSERT_EQ(fake->live.size(), 2u);
    EXPECT_EQ(key(fake->live[1], "generic.preferredBpp"), "8");
    EXPECT_TRUE(log.contains("MVConnection", kYLogLevelDebug, "applying deferred quality."));
    viewer()->toolbarQualityChanged(1);
    EXPECT_TRUE(log.contains("MVConnection", kYLogLevelDebug, "applying now."));
    ASSERT_EQ(fake->live.size(), 3u);
    EXPECT_EQ(key(fake->live[2], "generic.preferredBpp"), "32");
}

// With "multiViewerMoveMouseOnConnect" the first complete screen is followed by exactly two
// pointer events without buttons, (1, 1) then (0, 0); without it by none.
TEST_F(ControllerTest, MoveMouseOnConnect)
{
    for (bool move : {true, false}) {
        SCOPED_TRACE(move);
        YAppSettings::setBoolForKey(app_, move, text("multiViewerMoveMouseOnConnect"));
        controller_ = nullptr;
        recording() = Recording{};
        open({vnc("Desk")});
        session(0)->raiseValidated();
        settle();
        std::vector<std::string> pointer;
        for (const std::string& call : session(0)->calls)
            if (call.rfind("pointer", 0) == 0) pointer.push_back(call);
        const std::vector<std::string> expected =
            move ? std::vector<std::string>{"pointer 0 1,1", "pointer 0 0,0"} : std::vector<std::string>{};
        EXPECT_EQ(pointer, expected);
    }
}

// Dropped UIDs add items only for VNC and HVP entries not shown yet; others are logged.
TEST_F(ControllerTest, DroppedServers)
{
    YSmartPtr<RFBServerSettings> desk = vnc("Desk", true);
    YSmartPtr<RFBServerSettings> lab = hvp("Lab", true);
    YSmartPtr<RFBServerSettings> win = entry("connectionTypeRDP", "Win", true);
    open({stored(list_, desk)});
    YSmartPtr<YMutableArray> uids = YMutableArray::array();
    for (const RFBServerSettings* settings : {desk.get(), win.get(), lab.get()}) uids->addObject(settings->serverUid());
    uids->addObject(text("no-such-uid"));
    uids->addObject(lab->serverUid());
    LogCapture log;
    recording().clear();
    viewer()->rendererServersDropped(uids);
    EXPECT_TRUE(log.contains("MVController", kYLogLevelDebug, "bad conn type: connectionTypeRDP."));
    EXPECT_TRUE(log.contains("MVController", kYLogLevelWarn, "common settings not found: no-such-uid!"));
    ASSERT_EQ(controller_->connections()->count(), 2u);
    EXPECT_EQ(recording().starting("grid count"), std::vector<std::string>{"grid count 2"});
    EXPECT_EQ(recording().last("title 1"), "title 1 Lab");
    EXPECT_EQ(status(1), "Connecting... 1 0");
    ASSERT_TRUE(session(1));
    EXPECT_EQ(session(1)->calls, (std::vector<std::string>{"renderer", "start"}));
    EXPECT_EQ(recording().last("window count"), "window count 2");

}

// The SSH host an entry names is the server list's; a UID that names no host leaves none, and an
// entry without a UID keeps its own tunnel keys.
TEST_F(ControllerTest, TheSSHHostIsFoundByItsUID)
{
    YSmartPtr<SSHServerSettings> host = YMake<SSHServerSettings>(nullptr);
    host->setHost(text("127.0.0.1"));
    host->setUsername(text("tunnel"));
    list_->saveSSHServer(host);
    YSmartPtr<RFBServerSettings> named = vnc("Named");
    named->setValueForKey(host->uid(), text("ssh.tunnelUID"));
    YSmartPtr<RFBServerSettings> gone = vnc("Gone");
    gone->setValueForKey(text("no-such-host"), text("ssh.tunnelUID"));
    YSmartPtr<RFBServerSettings> own = vnc("Own");
    own->setBool(true, text("ssh.useTunnel"));
    own->setSSHTunnelHost(text("10.9.8.7"));
    open({named, gone, own});
    ASSERT_TRUE(session(0)->sshHost);
    EXPECT_EQ(utf8(session(0)->sshHost->uid()), utf8(host->uid()));
    EXPECT_FALSE(session(1)->sshHost);
    ASSERT_TRUE(session(2)->sshHost);
    EXPECT_EQ(utf8(session(2)->sshHost->host()), "10.9.8.7");
}
