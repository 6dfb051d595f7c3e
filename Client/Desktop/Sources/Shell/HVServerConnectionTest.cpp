// The server connection: the record a session starts from (engine flags under the policy and the
// application settings, the SSH host and RD gateway an entry names), the keyboard profile an
// entry gets, and a real session against x11vnc followed through its states to the first
// framebuffer and dropped.

#include "Client/Desktop/Sources/Shell/HVServerConnection.h"

#include "Client/Desktop/Sources/Shell/ShellTestSupport.h"
#include "Client/Desktop/Sources/Models/Viewer/HVViewerWithActions.h"
#include "Engine/RFB/Session/RFBConnectionTestSupport.h"
#include "Engine/RemoteConnection/HVRemoteConnection.h"
#include "Engine/RemoteConnection/HVRemoteConnectionInitArgs.h"
#include "Engine/RFB/Session/MHVAppleRFBFeatures.h"
#include "Engine/RemoteConnection/HVRemoteConnectionInfo.h"
#include "Engine/RemoteConnection/MHVScreenLocking.h"
#include "Engine/RemoteConnection/RemoteConnectionTestSupport.h"
#include "RizuDuvadudova/YClassFactory.h"
#include "Engine/ServerList/HVServerList.h"
#include "Engine/ServerList/RDGServerSettings.h"
#include "Engine/ServerList/RFBSettings.h"
#include "Engine/ServerList/SSHServerSettings.h"
#include "Engine/ServerList/ServerListTestSupport.h"
#include "RizuDuvadudova/YDictionary.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YMutableDictionary.h"
#include "RizuDuvadudova/YNumber.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/RunLoopPump.h"
#include "Tests/Support/TestHome.h"
#include "Tests/Support/VNCTestDisplay.h"
#include "ZoduDideruz/AppServices/YAppSettings.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace halvane::test;
using halvane::test::shell::RecordingConnectionDelegate;
using halvane::test::shell::SwitchablePolicy;

namespace {

// Makes the temporary string objects the tests pass as keys and values. Where a raw pointer is
// needed, str(...).get() is used inside the call itself, because the temporary lives only to the
// end of that full expression.
YSmartPtr<YString> str(const char* text)
{
    return YString::stringWithUTF8String(text);
}

// A null string becomes the text "<null>", so a value that has not arrived yet can be compared and
// printed; building a std::string from a null pointer would be undefined.
std::string utf8(const YString* text)
{
    return text ? std::string(text->UTF8String()) : std::string("<null>");
}

// The type text decides the class of the entry made: the tests below cast a "connectionTypeVNC"
// entry to RFBSettings to set its server type. The address may be null, as the playback test
// passes it.
YSmartPtr<RFBServerSettings> entry(const char* type, const char* name, const char* address)
{
    return RFBServerSettings::settingsWithType(str(type), str(name), str(address));
}

// Gives each test its own server list over folders in the test home, a recording keychain and a
// recording delegate. The policy switches are static and outlive a test, so they are put back at
// the end.
class ServerConnectionTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The policy is installed before the list and the connections exist, so what they ask of
        // it is answered by the switches of the test.
        SwitchablePolicy::install();
        std::string data = testHome() + "/server-connection";
        // The folders are made before the list is given their paths and started;
        // create_directories also accepts those that are already there from an earlier test.
        for (const char* folder : {"servers", "screenshots", "sshKeys", "deviceSettings"})
            std::filesystem::create_directories(data + "/" + folder);
        list_ = YMake<HVServerList>(str((data + "/servers").c_str()), nullptr, str((data + "/screenshots").c_str()),
                                    str((data + "/sshKeys").c_str()), str((data + "/deviceSettings").c_str()),
                                    nullptr, nullptr, nullptr, nullptr, keychain_.get());
        list_->start();
        // The tests change settings through this object, and the engine flag test expects
        // makeInitArgs to hand on the same one.
        app_ = list_->appSettings();
    }
    void TearDown() override { SwitchablePolicy::now = SwitchablePolicy::Switches{}; }

    // Writes all three switches each time, so a row of a table never inherits a value from the row
    // before it.
    void setApp(bool assist, bool autoreconnect, bool upload)
    {
        YAppSettings::setBoolForKey(app_.get(), assist, str("assistMode").get());
        YAppSettings::setBoolForKey(app_.get(), autoreconnect, str("enableAutoreconnect").get());
        YAppSettings::setBoolForKey(app_.get(), upload, str("uploadConnInfo").get());
    }
    // The one recording delegate fills both delegate parameters, so the events of both roles end
    // up in a single ordered list.
    YSmartPtr<HVServerConnection> connectionFor(HVCommonSettings* settings)
    {
        return YMake<HVServerConnection>(delegate_.get(), delegate_.get(), settings, list_.get());
    }

    // Declared before the list, which is given the raw pointer: members are destroyed in reverse
    // order, so this reference to the keychain outlives the fixture's reference to the list.
    YSmartPtr<server_list_test::RecordingKeychain> keychain_ = YMake<server_list_test::RecordingKeychain>();
    YSmartPtr<HVServerList> list_;
    YSmartPtr<YAppSettings> app_;
    YSmartPtr<RecordingConnectionDelegate> delegate_ = YMake<RecordingConnectionDelegate>();
};

} // namespace

// One connection is asked for a record under five combinations of policy and settings. As it is
// made before the first switch is set, the expected values hold only if makeInitArgs reads policy
// and settings at each call.
TEST_F(ServerConnectionTest, EngineFlagsFollowThePolicyAndTheApplicationSettings)
{
    struct Case {
        const char* name;
        bool fileTransferOnly;
        SwitchablePolicy::Switches policy;
        bool assist, autoreconnect, upload;
        uint32_t flags;
    };
    const SwitchablePolicy::Switches open{};
    const SwitchablePolicy::Switches strict{true, false, true, false};
    const SwitchablePolicy::Switches noCloud{false, true, false, true};
    // The rows are best read in pairs. The strict row equals the assist row plus 0x380, which is
    // three bits. The last row equals the third plus 0x80000, a bit that the rows with upload off
    // carry too, so a forbidden cloud gives the same bit as upload not wanted. The first row has
    // reconnect, upload and the strict policy set and still expects 0x20000 alone.
    const Case cases[] = {
        {"file transfer only ignores everything", true, strict, false, true, true, 0x20000},
        {"assist mode, nothing else", false, open, true, false, false, 0x80007},
        {"control mode, reconnect and upload", false, open, false, true, true, 0x4F},
        {"strict policy adds its three bits", false, strict, true, false, false, 0x80387},
        {"upload wanted but the cloud forbidden", false, noCloud, false, true, true, 0x8004F},
    };
    YSmartPtr<HVServerConnection> connection =
        connectionFor(entry("connectionTypeVNC", "Desk", "127.0.0.1").get());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Policy and settings must both be in place before makeInitArgs, which works out the flags
        // from them.
        SwitchablePolicy::now = c.policy;
        setApp(c.assist, c.autoreconnect, c.upload);
        YSmartPtr<HVRemoteConnectionInitArgs> args = connection->makeInitArgs(c.fileTransferOnly);
        EXPECT_EQ(args->flags, c.flags);
        // Pointer comparisons: the record refers to the connection's own entry and the list's own
        // application settings, not to copies.
        EXPECT_EQ(args->settings.get(), connection->settings());
        EXPECT_EQ(args->appSettings.get(), app_.get());
        EXPECT_FALSE(args->attachment);
    }
}

// Uses the same switches as the strict row of the flag test, where three bits are added; here each
// of the three has its own debug line.
TEST_F(ServerConnectionTest, AStrictPolicyIsLoggedBitByBit)
{
    SwitchablePolicy::now = SwitchablePolicy::Switches{true, false, true, false};
    YSmartPtr<HVServerConnection> connection =
        connectionFor(entry("connectionTypeVNC", "Desk", "127.0.0.1").get());
    // Started after the connection is made and right before the call, so that the lines looked for
    // belong to makeInitArgs.
    LogCapture log;
    connection->makeInitArgs(false);
    for (const char* line :
         {"clipboard autosync disabled.", "apple virtual session forced.", "sleep notification disabled."})
        EXPECT_TRUE(log.contains("ServerConnection", kYLogLevelDebug, line)) << line;
}

// Follows one VNC entry and one RDP entry through the ways a host or gateway is found: inline
// keys, a UID that names nothing, and a UID stored in the list. A UID that is present decides
// alone, even when it leads nowhere.
TEST_F(ServerConnectionTest, TheSSHHostAndGatewayAreTheNamedOnesOrTheEntrysOwn)
{
    YSmartPtr<SSHServerSettings> stored = YMake<SSHServerSettings>(keychain_.get());
    stored->setHost(str("127.0.0.2"));
    // The host and the gateway have to be saved in the list first, since the entries below refer
    // to them only by UID.
    list_->saveSSHServer(stored.get());
    YSmartPtr<RDGServerSettings> gateway = YMake<RDGServerSettings>(keychain_.get());
    list_->saveRDGateway(gateway.get());

    // Its own keys and no named host: a host made from the keys.
    YSmartPtr<RFBServerSettings> own = entry("connectionTypeVNC", "Own", "10.0.0.1");
    own->setUseSSHTunnel(true);
    own->setSSHTunnelHost(str("127.0.0.3"));
    // The temporary connection is gone after this statement; the record keeps its own references,
    // so the host can still be examined through it.
    YSmartPtr<HVRemoteConnectionInitArgs> args = connectionFor(own.get())->makeInitArgs(false);
    ASSERT_TRUE(args->sshServer);
    EXPECT_TRUE(args->sshServer->host()->isEqualToString(str("127.0.0.3").get()));
    EXPECT_FALSE(args->rdGateway);

    // A named host that is gone gives none, although the entry's own keys would make one.
    own->setValueForKey(str("no-such-host"), str("ssh.tunnelUID").get());
    // Kept in a variable, unlike the connection above, because its own sshServer() is checked
    // after the record is made.
    YSmartPtr<HVServerConnection> missing = connectionFor(own.get());
    args = missing->makeInitArgs(false);
    EXPECT_FALSE(args->sshServer);
    EXPECT_FALSE(missing->sshServer());

    // A stored host and gateway by UID, kept by the connection too.
    YSmartPtr<RFBServerSettings> rdp = entry("connectionTypeRDP", "Win", "10.0.0.2");
    // The UID keys are set before the connection makes its record, because the entry is resolved
    // at that moment.
    rdp->setValueForKey(stored->uid(), str("ssh.tunnelUID").get());
    rdp->setValueForKey(gateway->uid(), str("rdpTsg.UID").get());
    YSmartPtr<HVServerConnection> named = connectionFor(rdp.get());
    args = named->makeInitArgs(false);
    ASSERT_TRUE(args->sshServer);
    // Compared by UID, so the check holds whether the list returns the saved object or another one
    // with the same identity.
    EXPECT_TRUE(args->sshServer->uid()->isEqualToString(stored->uid().get()));
    ASSERT_TRUE(args->rdGateway);
    EXPECT_TRUE(named->rdGateway());
    // Here the pointers must match: the connection and the record share one host object.
    EXPECT_EQ(named->sshServer(), args->sshServer.get());

    // A gateway UID that names nothing gives none.
    rdp->setValueForKey(str("no-such-gateway"), str("rdpTsg.UID").get());
    // This is an RDP entry, the kind whose inline gateway keys are read when the UID key is
    // absent. The key is present, so they are not tried and the gateway stays null.
    EXPECT_FALSE(connectionFor(rdp.get())->makeInitArgs(false)->rdGateway);
}

// A playback has no server to reach, so in contrast to makeInitArgs the record has zero flags, no
// host, no gateway and no application settings.
TEST_F(ServerConnectionTest, APlaybackRecordCarriesOnlyTheEntry)
{
    YSmartPtr<RFBServerSettings> settings = entry("connectionTypeHVP", "rec.hvrec", nullptr);
    YSmartPtr<HVRemoteConnectionInitArgs> args = connectionFor(settings.get())->makePlaybackInitArgs();
    EXPECT_EQ(args->flags, 0u);
    EXPECT_EQ(args->settings.get(), settings.get());
    EXPECT_FALSE(args->sshServer);
    EXPECT_FALSE(args->rdGateway);
    EXPECT_FALSE(args->appSettings);
}

// The protocol, the server's system and the server type choose the profile together. A VNC entry
// with "macosx" gets "macSS" when its server type is "apple" and "other" without one, while the
// same system over "connectionTypeHVP" gives "macVESK". The RDP row gets "winRDP" with no system
// stored at all.
TEST_F(ServerConnectionTest, KeyboardProfileFollowsTheServersSystemAndProtocol)
{
    struct Case {
        const char* type;
        const char* hostOS;
        const char* serverType;
        const char* profile;
    };
    const Case cases[] = {
        {"connectionTypeVNC", "macosx", "apple", "macSS"},
        {"connectionTypeVNC", "macosx", nullptr, "other"},
        {"connectionTypeVNC", "windows", nullptr, "other"},
        {"connectionTypeRDP", nullptr, nullptr, "winRDP"},
        {"connectionTypeHVP", "macosx", nullptr, "macVESK"},
        {"connectionTypeHVP", "windows", nullptr, "winVESK"},
        {"connectionTypeVNC", "linux", nullptr, "other"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + (c.hostOS ? c.hostOS : "-"));
        YSmartPtr<RFBServerSettings> settings = entry(c.type, "Desk", "127.0.0.1");
        // A null in the table leaves the key unset, which is a different case from storing an
        // empty text.
        if (c.hostOS) settings->setValueForKey(str(c.hostOS), str("hostOS").get());
        // The cast gives null for an entry that is not an RFBSettings, so a row may name a server
        // type only with a VNC type.
        if (c.serverType) YCastPtr<RFBSettings>(settings.get())->setServerType(str(c.serverType).get());
        YSmartPtr<YString> profile = HVServerConnection::keyboardProfileForSettings(settings.get());
        EXPECT_STREQ(profile->UTF8String(), c.profile);
    }
}

// The stored size is used only when both width and height are numbers; otherwise the whole size
// falls back to 1024 by 768, not just the side that is wrong. A usable size is raised to at least
// 420 by 300 and its fractions are dropped.
TEST_F(ServerConnectionTest, InitialSizeIsTheStoredContentSizeWithinItsBounds)
{
    // A null argument leaves its key out of the dictionary, which is how the row without a height
    // is built.
    auto state = [](YObject* width, YObject* height) {
        YSmartPtr<YMutableDictionary> window = YMutableDictionary::dictionary();
        if (width) window->setObjectForKey(width, str("contentWidth").get());
        if (height) window->setObjectForKey(height, str("contentHeight").get());
        return window;
    };
    struct Case {
        const char* name;
        YSmartPtr<YObject> windowState;
        bool noAppSettings;
        YIntSize size;
    };
    // Traced rows: 300 by 200 is below both minimums and gives 420 by 300. 1280.7 by 800.9 gives
    // 1280 by 800, where rounding would give 1281 by 801. The width given as the text "900" is not
    // converted, so its valid height of 700 is ignored as well.
    const Case cases[] = {
        {"no app settings", nullptr, true, {1024, 768}},
        {"no window state", nullptr, false, {1024, 768}},
        {"a window state of another class", str("wide"), false, {1024, 768}},
        {"no height", state(YNumber::numberWithDouble(900).get(), nullptr), false, {1024, 768}},
        {"a width that is text", state(str("900").get(), YNumber::numberWithDouble(700).get()), false, {1024, 768}},
        {"too small", state(YNumber::numberWithDouble(300).get(), YNumber::numberWithDouble(200).get()), false,
         {420, 300}},
        {"fractions cut", state(YNumber::numberWithDouble(1280.7).get(), YNumber::numberWithDouble(800.9).get()),
         false, {1280, 800}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        YSmartPtr<RFBServerSettings> settings = entry("connectionTypeVNC", "Desk", "127.0.0.1");
        // Separates an entry with no application dictionary at all from one whose dictionary lacks
        // a window state; both must reach the default size.
        if (!c.noAppSettings) {
            YSmartPtr<YMutableDictionary> app = YMutableDictionary::dictionary();
            if (c.windowState) app->setObjectForKey(c.windowState.get(), str("windowState").get());
            settings->setAppSpecificSettings(app.get());
        }
        EXPECT_EQ(HVViewerWithActions::initialSize(settings.get()), c.size);
    }
}

// No run loop is pumped here, so establish has to set the state and tell the delegate before it
// returns. The list must hold this one event and no other, and no session may be left behind.
TEST_F(ServerConnectionTest, AnEntryNoProtocolTakesEndsInTheErrorState)
{
    YSmartPtr<RFBServerSettings> settings = entry("connectionTypeUnknown", "Odd", "127.0.0.1");
    YSmartPtr<HVServerConnection> connection = connectionFor(settings.get());
    connection->establish(false, false);
    EXPECT_EQ(connection->state(), HVServerConnection::kHVServerConnectionError);
    EXPECT_EQ(delegate_->all(), "[error -1 15]");
    EXPECT_FALSE(connection->remoteConnection());
}

namespace {

// A viewer that records what its session tells it.
class RecordingViewer : public HVViewerWithActions {
public:
    // The calls are kept as short texts in the order they arrive, so a test can check both what
    // was called and its position. The overrides do nothing else, and no real window is needed.
    explicit RecordingViewer(HVServerConnection* connection) : HVViewerWithActions(connection) {}
    void initViewer(bool observe) override { calls.push_back(observe ? "init observe" : "init"); }
    void close() override { calls.push_back("close"); }
    void cleanup() override { calls.push_back("cleanup"); }
    // Leaves no entry in calls, so a screenshot request cannot shift the positions a test checks.
    YSmartPtr<YBitmap> captureScreenshot(YIntSize) override { return nullptr; }
    void bringToFront() override { calls.push_back("front"); }
    void activate() override { calls.push_back("activate"); }
    void updateCursor(YBitmap*, YIntPoint, double, YIntPoint) override { calls.push_back("cursor"); }
    void appSettingsChanged() override { calls.push_back("settings"); }
    void updateConnectionInfo() override { calls.push_back("info"); }
    std::vector<std::string> calls;
};

} // namespace

// Runs the whole path against a real server: establish, the viewer attached on the first event,
// the framebuffer acknowledged, then the drop. Only the state right after establish is checked
// without pumping; the later ones depend on events from the session.
TEST_F(ServerConnectionTest, ASessionAgainstX11vncGoesThroughItsStatesToTheFramebuffer)
{
    // The tools are checked before anything is started.
    for (const std::string& tool : VNCTestDisplay::missingTools(VNCTestDisplay::Server::X11vnc))
        HALVANE_REQUIRE_TOOL(tool);
    VNCTestDisplay display;
    VNCTestDisplay::Options options;
    ASSERT_TRUE(display.start(options)) << display.error();

    // The port is known only once the display has started, so the address is put together here.
    std::string url = "vnc://127.0.0.1:" + std::to_string(display.port());
    YSmartPtr<YError> error;
    YSmartPtr<RFBServerSettings> settings =
        HVSettingsFromURL::settingsFromURL(YURL::URLWithString(str(url.c_str()).get()).get(), &error, nullptr, nullptr);
    ASSERT_TRUE(settings);
    // Set on the entry before the connection is made from it, so the session starts with this
    // security type.
    YCastPtr<RFBSettings>(settings.get())->setSecurityType(RFBSettings::kSecurityTypeNone);
    YSmartPtr<HVServerConnection> connection = connectionFor(settings.get());
    YSmartPtr<RecordingViewer> viewer = YMake<RecordingViewer>(connection.get());
    // Plays the part of the connection's owner. The viewer has to be attached at "initialized" to
    // receive the calls checked below, and "fetched" is answered with framebufferFetched. The
    // viewer is captured by reference, so it must stay alive while events are pumped.
    delegate_->then = [&](HVServerConnection* c, const std::string& name) {
        if (name == "initialized") c->attachViewer(viewer.get());
        if (name == "fetched") c->framebufferFetched();
    };

    // In place before establish, which logs its banner at once.
    LogCapture log;
    connection->establish(false, false);
    EXPECT_EQ(connection->state(), HVServerConnection::kHVServerConnectionEstablishing);
    EXPECT_TRUE(log.contains("ServerConnection", kYLogLevelInfo, "******** ESTABLISH ********"));
    // Waits up to 20 seconds; on failure the delegate's events and the server's output show how
    // far the session got.
    ASSERT_TRUE(pumpUntil([&] { return delegate_->has("fetched 13"); }, 20.0))
        << delegate_->all() << display.serverOutput();
    EXPECT_EQ(delegate_->events.front(), "initialized 11");
    EXPECT_EQ(connection->state(), HVServerConnection::kHVServerConnectionFramebufferFetched);
    EXPECT_TRUE(connection->hasFetchedFramebuffer());
    EXPECT_STREQ(connection->keyboardProfile()->UTF8String(), "other");
    // The viewer was activated once, then told the cursor.
    ASSERT_GE(viewer->calls.size(), 2u);
    // The size was asserted just before, so indexing the first two calls is valid.
    EXPECT_EQ(viewer->calls[0], "activate");
    EXPECT_EQ(viewer->calls[1], "cursor");

    connection->drop();
    EXPECT_TRUE(log.contains("ServerConnection", kYLogLevelInfo, "******** DROP ********"));
    EXPECT_FALSE(connection->remoteConnection());
    // A second drop only logs; an event that arrives afterwards changes nothing.
    connection->drop();
    EXPECT_TRUE(log.contains("ServerConnection", kYLogLevelDebug, "Die before"));
    // Counted after both drops, so the comparison below measures the late events alone.
    size_t seen = delegate_->events.size();
    // The handlers are called directly to stand for events still on their way when the session was
    // dropped. The state must stay at FramebufferFetched instead of turning into an error, which
    // also shows that a drop does not reset the state.
    connection->onError(nullptr, -5);
    connection->onFramebufferValidated(nullptr);
    EXPECT_EQ(connection->state(), HVServerConnection::kHVServerConnectionFramebufferFetched);
    EXPECT_EQ(delegate_->events.size(), seen);
    // The viewer is declared after the connection and so leaves scope first; it is detached while
    // both still exist.
    connection->detachViewer();
}

namespace {

// A session of a test entry kind with the Apple server's interfaces: it offers the screen lock and
// writes down what it is asked to lock with, and fires its file-client and user-information
// events when the test says so.
class ShellLockingSession : public halvane::test::shell::TestKindSession<ShellLockingSession>,
                            public MHVScreenLocking,
                            public MHVAppleRFBFeatures {
public:
    // The class name as text, from which kSessionClassName is made; cast() answers to that name
    // with the session itself.
    static inline const char kShellClassNameText[] = "ShellLockingSession";
    static inline const YClassName kSessionClassName = kShellClassNameText;
    static inline const char* const kType = "connectionTypeShellLocking";
    // The result is a void pointer, so the conversion to each interface must happen here: with
    // several base classes an interface can lie at another address than the session, and a plain
    // this would be read as the wrong type. Names not listed go on to the base session.
    void* cast(YClassName name) const override
    {
        if (name == kSessionClassName) return self();
        if (name == MHVScreenLocking::kClassName)
            return const_cast<MHVScreenLocking*>(static_cast<const MHVScreenLocking*>(this));
        if (name == MHVAppleRFBFeatures::kClassName)
            return const_cast<MHVAppleRFBFeatures*>(static_cast<const MHVAppleRFBFeatures*>(this));
        return RecordingSession::cast(name);
    }
    // The drag calls are fixed answers that record nothing; these tests use the Apple interface
    // for its user-information event.
    HVAppleDrag* dragObject() const override { return nullptr; }
    YResult startDrag() override { return 0; }
    YResult drop() override { return -1; }
    YResult dropWithoutData() override { return 0; }
    YResult retrieveFiles(YObject*, YObject*) override { return 0; }
    void raiseUserInfo(const char* name)
    {
        // The event is fired with the session's mutex held. Its effect is not there on return, so
        // callers pump the run loop until it shows.
        std::lock_guard<YMutexInline> lock(sessionMutex());
        userInfoReceived.call(this, str(name).get(), nullptr);
    }
    // Locking is offered while the present state is reported as unknown, so the curtained start
    // below sends its request without knowing whether the screen is already locked.
    bool isScreenLockingSupported() const override { return true; }
    bool isScreenLockStateKnown() const override { return false; }
    void setScreenLocked(bool locked, const YString* message) override
    {
        // Gives entries such as "lock Screen locked by Halvane"; a null message is written as
        // "(none)", so a missing text differs from an empty one.
        locks.push_back(std::string(locked ? "lock " : "unlock ") + (message ? message->UTF8String() : "(none)"));
    }
    bool isScreenLocked() const override { return !locks.empty(); }
    YObject* object() const override { return const_cast<ShellLockingSession*>(this); }
    // Shared by all sessions of this kind, since establish creates the session itself and a later
    // one replaces it. A test that checks the list must clear it first.
    static inline std::vector<std::string> locks;
};

} // namespace

// A curtained start locks the remote screen with the curtain text before the session starts; a
// plain start locks nothing. The session's file-client event sets state 17 and tells the
// dispatcher; after the drop the same event changes nothing.
TEST_F(ServerConnectionTest, ACurtainedStartLocksTheScreenAndTheFileClientEventReachesTheDispatcher)
{
    // The kind must be installed before establish, or no protocol would take the entry and the
    // connection would end in the error state.
    ShellLockingSession::install();
    ShellLockingSession::locks.clear();
    YSmartPtr<RFBServerSettings> settings = entry(ShellLockingSession::kType, "Locked", "127.0.0.1");
    // Confirms that the entry kept the test type, without which establish would not create a
    // ShellLockingSession.
    ASSERT_EQ(std::string(settings->connectionType()->UTF8String()), ShellLockingSession::kType);
    YSmartPtr<HVServerConnection> plain = connectionFor(settings.get());
    plain->establish(false, false);
    ASSERT_TRUE(ShellLockingSession::of(plain->remoteConnection()));
    // The empty list is checked before the curtained start, so the single entry found later can
    // only come from that one.
    EXPECT_TRUE(ShellLockingSession::locks.empty());
    plain->drop();

    YSmartPtr<HVServerConnection> curtained = connectionFor(settings.get());
    // The first argument asks for the curtain. No loop is pumped before the check, so the lock
    // request must be made within establish.
    curtained->establish(true, false);
    ShellLockingSession* session = ShellLockingSession::of(curtained->remoteConnection());
    ASSERT_TRUE(session);
    EXPECT_EQ(ShellLockingSession::locks, std::vector<std::string>{"lock Screen locked by Halvane"});
    // A reconnect of the same server connection without the curtain locks nothing more.
    curtained->establish(false, false);
    // Fetched again because establish made a new session, and the earlier pointer must not be used
    // after that.
    session = ShellLockingSession::of(curtained->remoteConnection());
    ASSERT_TRUE(session);
    // The count is still 1, left from the curtained start, because the list is not cleared between
    // sessions.
    EXPECT_EQ(ShellLockingSession::locks.size(), 1u);

    session->raiseFileClientReady();
    // The event reaches the delegate through the run loop, so the state is checked only after the
    // wait.
    ASSERT_TRUE(pumpUntil([&] { return delegate_->has("fileManagerReady 17"); })) << delegate_->all();
    EXPECT_EQ(curtained->state(), HVServerConnection::kHVServerConnectionFileClientReady);
    // No file manager is registered here: none is made and there is no window.
    EXPECT_FALSE(curtained->fileTransferController());
    EXPECT_FALSE(curtained->fileManagerWindow());
    // Holds a reference across the drop, so the late event below can be sent with a session that
    // still exists.
    YSmartPtr<ShellLockingSession> kept(session);
    curtained->drop();
    // Taken after the drop and before the late call, so any event the dispatcher still passed on
    // would change the count.
    const size_t seen = delegate_->events.size();
    curtained->onFileClientReady(kept.get());
    EXPECT_EQ(delegate_->events.size(), seen);
    EXPECT_EQ(curtained->state(), HVServerConnection::kHVServerConnectionFileClientReady);
}

// The Apple server's word on the console user reaches the connection information, and an
// attached viewer refreshes its panel; a session without a viewer only keeps it.
TEST_F(ServerConnectionTest, TheAppleUserInformationReachesTheConnectionInfoAndTheViewer)
{
    ShellLockingSession::install();
    YSmartPtr<HVServerConnection> connection =
        connectionFor(entry(ShellLockingSession::kType, "Mac", "127.0.0.1").get());
    connection->establish(false, false);
    ShellLockingSession* session = ShellLockingSession::of(connection->remoteConnection());
    // All three are needed below: the session to raise events, the interface to show that the drop
    // clears it, and the information record to read the name from.
    ASSERT_TRUE(session && connection->appleRFBFeatures() && connection->connectionInfo());

    // Raised while no viewer is attached, so the name has to arrive in the record without one.
    session->raiseUserInfo("alice");
    // Before the event arrives the name may still be null; utf8 then gives "<null>" and the loop
    // goes on waiting.
    ASSERT_TRUE(pumpUntil([&] { return utf8(connection->connectionInfo()->userName()) == "alice"; }));

    YSmartPtr<RecordingViewer> viewer = YMake<RecordingViewer>(connection.get());
    connection->attachViewer(viewer.get());
    session->raiseUserInfo("bob");
    // The empty check must come first, since back() on an empty vector is undefined. Waiting for
    // "info" as the last call passes over whatever attaching the viewer may have recorded.
    ASSERT_TRUE(pumpUntil([&] { return !viewer->calls.empty() && viewer->calls.back() == "info"; }));
    // Checked without further pumping: the new name must already be stored when the viewer is told
    // to refresh.
    EXPECT_EQ(utf8(connection->connectionInfo()->userName()), "bob");
    connection->detachViewer();
    connection->drop();
    // The interface pointer must not outlast the session it was looked up from.
    EXPECT_FALSE(connection->appleRFBFeatures());
}
