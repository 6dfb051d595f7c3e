// The HVP session against the HVP agent: its states from the connect to the running picture, the
// authentication choices and the agent's statuses, the channels it opens and the interfaces it
// answers by cast.

#include "Engine/HVP/Session/HVRemoteConnectionHVPTestSupport.h"

#include "Engine/HVP/Client/HVPClient.h"
#include "Engine/ViewerScene/Framebuffer/RFBFramebuffer.h"
#include "Engine/ServerList/RFBSettings.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YMutableArray.h"
#include "Tests/Support/ExternalTool.h"

#include <gtest/gtest.h>

namespace {

using hvp_session_test::AgentLogin;
using hvp_session_test::Session;

// The "state change" lines of the session's log, as "old>new".
std::vector<std::string> HVRemoteConnectionHVPTestStates(const halvane::test::LogCapture& logs, const void* session)
{
    std::vector<std::string> states;
    for (const halvane::test::LogRecord& record : logs.records()) {
        if (record.context != session || record.message.rfind("state change ", 0) != 0) continue;
        const std::string change = record.message.substr(13);
        states.push_back(change.substr(0, change.find(' ')) + ">" + change.substr(change.rfind(' ') + 1));
    }
    return states;
}

AgentLogin HVRemoteConnectionHVPTestMacAgent()
{
    AgentLogin login;
    login.systemName = "macOS";
    return login;
}

} // namespace

// A live session goes 1, 2, 5, 7, 8, 9, 12 with the two continueWithInit calls, fires the
// authenticated event once, opens video, input, clipboard and then sound, and takes the agent's
// system for its keyboard and its first pointer image. Everything it fires arrives on the main
// thread.
TEST(HVRemoteConnectionHVP, LiveSessionGoesThroughItsStatesToTheRunningPicture)
{
    HALVANE_REQUIRE_TOOL("python3");
    halvane::test::LogCapture logs;
    Session session(hvp_session_test::script({HVRemoteConnectionHVPTestMacAgent()}), kHVInitFlagClipboard,
                    [](HVPSettings* entry) { entry->setBool(true, YStr("hvp.enableSound").get()); });
    ASSERT_TRUE(session.hvp);
    EXPECT_EQ(session.hvp->state(), 1);
    ASSERT_TRUE(session.run()) << session.recorder->all() << session.agent.readFile("agent.log");
    EXPECT_EQ(HVRemoteConnectionHVPTestStates(logs, session.hvp),
              std::vector<std::string>({"0>1", "1>2", "2>5", "5>7", "7>8", "8>9", "9>12"}));
    EXPECT_EQ(session.recorder->count("auth 0"), 1u);
    for (const std::string& thread : session.recorder->threads) EXPECT_EQ(thread, std::string(YThread::currentThreadName()));
    EXPECT_TRUE(logs.contains("HVRemoteConnHVP", kYLogLevelDebug, "thread"));
    ASSERT_TRUE(session.agentLogged(R"({"open": {"name": "SOUND", "number": 4}})"));
    const std::string log = session.agent.readFile("agent.log");
    const size_t video = log.find(R"("name": "VIDEO")"), input = log.find(R"("name": "INPUT")"),
                 clipboard = log.find(R"("name": "CLIPBOARD")"), sound = log.find(R"("name": "SOUND")");
    ASSERT_NE(video, std::string::npos);
    EXPECT_LT(video, input);
    EXPECT_LT(input, clipboard);
    EXPECT_LT(clipboard, sound);
    EXPECT_TRUE(session.hvp->remoteFeatureFlag() == false) << "the agent listed no sound feature";
    EXPECT_TRUE(session.hvp->mainDisplay()->framebuffer->isComplete());
    EXPECT_EQ(session.hvp->mainDisplay()->framebuffer->size(), (YIntSize{64, 48}));

    // The agent's system: a Mac keyboard and the Mac arrow until the agent sends a cursor.
    EXPECT_STREQ(YUTF8OrEmpty(session.hvp->settingsCopy()->hostOS().get()), "macosx");
    EXPECT_EQ(session.hvp->keyboardKind(), 0);
    ASSERT_TRUE(session.hvp->cursorImage());
    EXPECT_EQ(session.hvp->cursorImage()->size(), (YIntSize{48, 48}));
    EXPECT_EQ(session.hvp->cursorHotspot(), (YIntPoint{3, 5}));
    EXPECT_EQ(session.hvp->cursorScale(), 2.0);

    // A second continueWithInit in the running state changes nothing.
    session.connection->continueWithInit();
    EXPECT_EQ(session.hvp->state(), 12);
}

// Only HVP entries get this class; it answers its interfaces by cast in the order the user
// interface looks for them, each part standing for the whole object.
TEST(HVRemoteConnectionHVP, IsMadeForHVPEntriesAndAnswersItsInterfaces)
{
    YSmartPtr<HVRemoteConnectionInitArgs> args = YMake<HVRemoteConnectionInitArgs>();
    args->settings = YMake<RFBSettings>();
    args->flags = kHVInitFlagNoConnectionInfoUpload;
    YSmartPtr<HVRemoteConnection> vnc = HVRemoteConnection::create(args.get());
    EXPECT_FALSE(vnc && YCastPtr<HVRemoteConnectionHVP>(vnc.get()));
    args->settings = YMake<HVPSettings>();
    YSmartPtr<HVRemoteConnection> connection = HVRemoteConnection::create(args.get());
    HVRemoteConnectionHVP* hvp = connection ? YCastPtr<HVRemoteConnectionHVP>(connection.get()) : nullptr;
    ASSERT_TRUE(hvp);
    EXPECT_TRUE(hvp->acceptsSettings(YMake<HVPSettings>().get()));
    EXPECT_FALSE(hvp->acceptsSettings(YMake<RFBSettings>().get()));
    for (YClassName name : {MHVRemoteConnectionHVP::kClassName, MHVClipboardOperations::kClassName, MHVViewResize::kClassName,
                            MHVDesktopSize::kClassName, MHVScreenLocking::kClassName, MHVPrinting::kClassName,
                            MHVPlaybackControl::kClassName, MHVRecordingControl::kClassName}) {
        SCOPED_TRACE(name);
        MObject* part = static_cast<MObject*>(nullptr);
        void* found = connection->cast(name);
        ASSERT_TRUE(found);
        if (name == MHVPlaybackControl::kClassName) part = static_cast<MHVPlaybackControl*>(found);
        else if (name == MHVRemoteConnectionHVP::kClassName) part = static_cast<MHVRemoteConnectionHVP*>(found);
        else if (name == MHVClipboardOperations::kClassName) part = static_cast<MHVClipboardOperations*>(found);
        else if (name == MHVViewResize::kClassName) part = static_cast<MHVViewResize*>(found);
        else if (name == MHVDesktopSize::kClassName) part = static_cast<MHVDesktopSize*>(found);
        else if (name == MHVScreenLocking::kClassName) part = static_cast<MHVScreenLocking*>(found);
        else if (name == MHVPrinting::kClassName) part = static_cast<MHVPrinting*>(found);
        else part = static_cast<MHVRecordingControl*>(found);
        EXPECT_EQ(part->object(), static_cast<YObject*>(connection.get()));
        EXPECT_STREQ(part->className(), "HVRemoteConnectionHVP");
    }
    EXPECT_EQ(connection->cast("MHVSomethingElse"), nullptr);
    EXPECT_EQ(hvp->keyboardKind(), 1) << "no host system known";
    EXPECT_EQ(hvp->sizeForProposedSize(1920, 1080, YIntSize{1280, 800}), (YIntSize{1280, 800}));
    EXPECT_EQ(hvp->setPlaybackSpeed(2, 1), -1) << "nothing is played";

    // A lock asked before the video runs waits: -1, locked and unavailable until the agent tells.
    EXPECT_EQ(hvp->requestScreenLock(true, YStr("away").get()), -1);
    EXPECT_TRUE(hvp->isScreenLocked());
    EXPECT_FALSE(hvp->isScreenLockStateKnown());
    EXPECT_FALSE(hvp->isScreenLockingSupported());

    // Cancel works once; a start after it does nothing.
    halvane::test::LogCapture logs;
    connection->cancel();
    connection->cancel();
    EXPECT_TRUE(hvp->isCancelled());
    EXPECT_LT(connection->start(), 0);
    size_t cancels = 0;
    for (const halvane::test::LogRecord& record : logs.records()) cancels += record.message == "stopping HVP client";
    EXPECT_EQ(cancels, 0u) << "there was no client to stop";
}

// The credentials the session sends by itself, and when it asks the user interface: a stored
// system logon goes without asking; an empty user name asks, without type 9 in the offer; "ask
// if needed" with 0 offered connects without authentication; an empty offer ends with -10122.
TEST(HVRemoteConnectionHVP, ChoosesStoredCredentialsOrAsks)
{
    HALVANE_REQUIRE_TOOL("python3");
    {
        SCOPED_TRACE("stored system logon");
        AgentLogin login;
        login.types = "0506";
        login.challenge = true;
        Session session(hvp_session_test::script({login}), kHVInitFlagClipboard,
                        [](HVPSettings* entry) { entry->setInt(6, YStr("hvp.authType").get()); }, "&username=jo&password=secret");
        ASSERT_TRUE(session.hvp);
        ASSERT_EQ(session.connection->start(), 0);
        EXPECT_TRUE(session.agentLogged(R"({"credentials": {"block": 128, "login": "jo", "secret": "secret"}})"))
            << session.agent.readFile("agent.log");
        EXPECT_TRUE(session.recorder->waitFor("auth 0")) << session.recorder->all();
        EXPECT_FALSE(session.recorder->seen("auth types 5 6"));
    }
    {
        SCOPED_TRACE("no user name");
        AgentLogin login;
        login.types = "0609";
        login.challenge = true;
        Session session(hvp_session_test::script({login}), kHVInitFlagClipboard,
                        [](HVPSettings* entry) { entry->setInt(6, YStr("hvp.authType").get()); });
        ASSERT_TRUE(session.hvp);
        ASSERT_EQ(session.connection->start(), 0);
        ASSERT_TRUE(session.recorder->waitFor("auth types 6")) << session.recorder->all();
        YSmartPtr<HVPClientAuthCredentials> answer = YMake<HVPClientAuthCredentials>();
        answer->type = 6;
        answer->login = YStr("ann");
        answer->secret = YStr("pw");
        answer->needStoreAuth = true;
        session.hvp->authenticate(answer.get());
        EXPECT_TRUE(session.agentLogged(R"({"credentials": {"block": 128, "login": "ann", "secret": "pw"}})"));
        EXPECT_TRUE(session.recorder->waitFor("auth 0"));
        YSmartPtr<RFBServerSettings> kept = session.hvp->settingsCopy();
        EXPECT_STREQ(YUTF8OrEmpty(kept->stringForKey(YStr("hvp.username").get()).get()), "ann");
        EXPECT_EQ(kept->intForKey(YStr("hvp.authType").get()), 6);
        EXPECT_TRUE(kept->boolForKey(YStr("hvp.needStoreAuth").get()));
    }
    {
        SCOPED_TRACE("ask if needed, none offered");
        AgentLogin login;
        login.types = "0500";
        Session session(hvp_session_test::script({login}), kHVInitFlagClipboard,
                        [](HVPSettings* entry) { entry->setInt(-1, YStr("hvp.authType").get()); });
        ASSERT_TRUE(session.hvp);
        ASSERT_EQ(session.connection->start(), 0);
        EXPECT_TRUE(session.recorder->waitFor("auth 0")) << session.recorder->all();
        EXPECT_TRUE(session.agentLogged(R"({"event": "connected"})"));
    }
    {
        SCOPED_TRACE("empty offer");
        AgentLogin login;
        login.types = "";
        login.instead = R"({"close":true})";
        Session session(hvp_session_test::script({login}));
        ASSERT_TRUE(session.hvp);
        ASSERT_EQ(session.connection->start(), 0);
        EXPECT_TRUE(session.recorder->waitFor("auth -10122")) << session.recorder->all();
    }
}

// The agent's statuses of a refused login, each reported once as the authentication result; a
// refused file-transfer request has a code of its own.
TEST(HVRemoteConnectionHVP, MapsTheAgentsAuthenticationStatuses)
{
    HALVANE_REQUIRE_TOOL("python3");
    const struct {
        int status;
        uint32_t flags;
        int code;
    } cases[] = {{-1, 0, -2050},    {-2, 0, -10134},      {-3, 0, -10109},   {-4, 0, -1},       {-5, 0, -2053},
                 {-5, kHVInitFlagFileTransferOnly, -10124}, {-6, 0, -10119}, {-7, 0, -10121},   {-8, 0, -10129},
                 {-9, 0, -10131},   {-10, 0, -10132},     {-11, 0, -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        AgentLogin login;
        login.result = c.status;
        Session session(hvp_session_test::script({login}), c.flags);
        ASSERT_TRUE(session.hvp);
        ASSERT_EQ(session.connection->start(), 0);
        EXPECT_TRUE(session.recorder->waitFor("auth " + std::to_string(c.code))) << session.recorder->all();
        EXPECT_EQ(session.recorder->count("auth " + std::to_string(c.code)), 1u);
        EXPECT_FALSE(session.recorder->seen("error " + std::to_string(c.code)));
    }
}

// Two sessions on the agent: the user interface chooses, and its choice reaches the agent.
TEST(HVRemoteConnectionHVP, OffersTheAgentsSessions)
{
    HALVANE_REQUIRE_TOOL("python3");
    AgentLogin login;
    login.sessions = R"([{"sessionID":"s1","username":"a"},{"sessionID":"s2","username":"b"}])";
    login.messageTypes = "[42,44]";
    Session session(hvp_session_test::script({login}));
    ASSERT_TRUE(session.hvp);
    ASSERT_EQ(session.connection->start(), 0);
    ASSERT_TRUE(session.recorder->waitFor("sessions 2")) << session.recorder->all() << session.agent.readFile("agent.log");
    session.hvp->selectSession(YStr("s2").get());
    EXPECT_TRUE(session.agentLogged(R"({"frame": {"body": "047332", "type": 44}})")) << session.agent.readFile("agent.log");
    EXPECT_TRUE(session.recorder->waitFor("auth 0")) << session.recorder->all();
}
