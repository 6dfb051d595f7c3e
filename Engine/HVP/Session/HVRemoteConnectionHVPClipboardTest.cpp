// The HVP session's clipboard against the agent: the entry's clipboard flags follow the agent's
// capabilities and the session's policy, a failed clipboard channel does not stop the session,
// and the four exchanges run through the clipboard operations.

#include "Engine/HVP/Session/HVRemoteConnectionHVPTestSupport.h"

#include "Engine/HVP/Client/Clipboard/HVPClipboardClient.h"
#include "Engine/Clipboard/HVClipboard.h"
#include "RizuDuvadudova/YData.h"
#include "RizuDuvadudova/YLog.h"
#include "Tests/Support/ExternalTool.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

namespace {

using hvp_session_test::AgentLogin;
using hvp_session_test::Session;

std::string HVRemoteConnectionHVPClipboardCaps(int autoSync, int getSet, int promises)
{
    return R"({"result":0,"replies":{"ClientCaps":[{"type":"ServerCaps","caps":[["autoSyncAvailable",{"int":)" + std::to_string(autoSync) +
           R"(}],["getSetAvailable",{"int":)" + std::to_string(getSet) + R"(}],["supportsPromises",{"int":)" + std::to_string(promises) +
           R"(}],["maxSize",{"uint":1000000}]]}]}})";
}

AgentLogin HVRemoteConnectionHVPClipboardAgent(const std::string& clipboard)
{
    AgentLogin login;
    login.channels = hvp_session_test::channelsJSON(hvp_session_test::displaysMessage({64}, 48), "0", clipboard);
    return login;
}

// "auto-sync available, enabled, user send, user request, promises" as 0 and 1.
std::string HVRemoteConnectionHVPClipboardFlags(HVRemoteConnectionHVP* session)
{
    YSmartPtr<RFBServerSettings> entry = session->settingsCopy();
    std::string flags;
    for (const char* key : {"clipboard.isAutoSyncAvailable", "clipboard.isAutoSyncEnabled", "clipboard.canUserSend",
                            "clipboard.canUserRequest", "clipboard.canSendPromises"})
        flags += entry->boolForKey(YStr(key).get()) ? "1" : "0";
    return flags;
}

// The events of the clipboard operations, noted on the session's recorder.
class HVRemoteConnectionHVPClipboardEvents : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    void* cast(YClassName name) const override { return name == kClassName ? self() : YObject::cast(name); }
    void watch(HVRemoteConnectionHVP* session, hvp_session_test::Recorder* recorder)
    {
        this->recorder = recorder;
        std::lock_guard<YMutexInline> lock(session->sessionMutex());
        session->onDataRequested.add(this, &HVRemoteConnectionHVPClipboardEvents::requested);
        session->onDataSent.add(this, &HVRemoteConnectionHVPClipboardEvents::sent);
        session->onPromisesReceived.add(this, &HVRemoteConnectionHVPClipboardEvents::promises);
        session->onWaitingForData.add(this, &HVRemoteConnectionHVPClipboardEvents::waiting);
        session->onDataReceived.add(this, &HVRemoteConnectionHVPClipboardEvents::received);
    }
    void requested(MHVClipboardOperations*, HVClipboard*) { recorder->note("data requested"); }
    void sent(MHVClipboardOperations*, int32_t result) { recorder->note("data sent " + std::to_string(result)); }
    void promises(MHVClipboardOperations*, HVClipboard*) { recorder->note("promises"); }
    void waiting(MHVClipboardOperations*) { recorder->note("waiting"); }
    void received(MHVClipboardOperations*, HVClipboard* clipboard)
    {
        YSmartPtr<YData> text = clipboard ? clipboard->dataForType("public.utf8-plain-text") : nullptr;
        recorder->note("data " + (text ? std::string(static_cast<const char*>(text->bytes()), text->length()) : std::string("-")));
    }
    YSmartPtr<hvp_session_test::Recorder> recorder;
};
const YClassName HVRemoteConnectionHVPClipboardEvents::kClassName = "HVRemoteConnectionHVPClipboardEvents";

} // namespace

// The agent's capabilities reach the entry's clipboard flags (the cases are the exchange's own
// test), the user interface hears of the change, and the clipboard is active.
TEST(HVRemoteConnectionHVPClipboard, TheAgentsCapabilitiesReachTheEntrysFlags)
{
    HALVANE_REQUIRE_TOOL("python3");
    Session session(hvp_session_test::script({HVRemoteConnectionHVPClipboardAgent(HVRemoteConnectionHVPClipboardCaps(1, 1, 1))}),
                    kHVInitFlagClipboard | kHVInitFlagNoClipboardAutosync);
    ASSERT_TRUE(session.hvp);
    ASSERT_TRUE(session.run()) << session.recorder->all();
    ASSERT_TRUE(session.waitUntil([&] { return HVRemoteConnectionHVPClipboardFlags(session.hvp) == "00111"; }))
        << HVRemoteConnectionHVPClipboardFlags(session.hvp);
    EXPECT_TRUE(session.recorder->seen("settings changed"));
    EXPECT_TRUE(session.hvp->isClipboardActive());
}

// A refused clipboard channel leaves the session to start with every flag off. A session without
// clipboard exchange (the headless job's) still opens the channel, and the channels are ready
// (and the session tells of its authentication) only once it has answered: input up and the
// layout known are not enough.
TEST(HVRemoteConnectionHVPClipboard, WithoutAClipboardTheSessionStillStarts)
{
    HALVANE_REQUIRE_TOOL("python3");
    {
        SCOPED_TRACE("refused");
        Session session(hvp_session_test::script({HVRemoteConnectionHVPClipboardAgent(R"({"result":-9})")}), kHVInitFlagClipboard,
                        [](HVPSettings* entry) {
                            entry->setBool(true, YStr("clipboard.canUserSend").get());
                            entry->setBool(true, YStr("clipboard.isAutoSyncAvailable").get());
                        });
        ASSERT_TRUE(session.hvp);
        ASSERT_TRUE(session.run()) << session.recorder->all();
        EXPECT_EQ(HVRemoteConnectionHVPClipboardFlags(session.hvp), "00000");
        EXPECT_FALSE(session.hvp->isClipboardActive());
        EXPECT_EQ(session.hvp->sendClipboardData(session.hvp->newClipboard().get()), -1);
    }
    {
        SCOPED_TRACE("no clipboard exchange");
        halvane::test::LogCapture logs;
        Session session(hvp_session_test::script({HVRemoteConnectionHVPClipboardAgent(R"({"result":"cue"})")}), 0);
        ASSERT_TRUE(session.hvp);
        ASSERT_EQ(session.connection->start(), 0);
        ASSERT_TRUE(session.agentLogged(R"("name": "CLIPBOARD")"));
        ASSERT_TRUE(logs.waitForCount("HVPInputClient", "got server caps, inform we've started", 1, hvp_client_test::kBound));
        ASSERT_TRUE(session.waitUntil([&] { return logs.contains("HVRemoteConnHVP", kYLogLevelDebug, "di in clientstarted"); }));
        halvane::test::pumpPending();
        EXPECT_EQ(session.hvp->state(), HVRemoteConnectionHVP::kHVPStateClientStarted);
        EXPECT_FALSE(session.recorder->seen("auth 0"));
        session.cue(R"({"confirm":"CLIPBOARD","result":0})");
        ASSERT_TRUE(session.recorder->waitFor("auth 0"));
        session.connection->continueWithInit();
        ASSERT_TRUE(session.agentLogged(R"("type": "StartVideo")"));
        session.cue(hvp_session_test::yvsStream(64, 48));
        ASSERT_TRUE(session.recorder->waitFor("validated")) << session.recorder->all();
        EXPECT_TRUE(session.hvp->isClipboardActive());
    }
}

// The four exchanges: a local copy announced and its data asked for and sent, a remote copy
// announced and fetched, a manual send answered with a status, a manual request.
TEST(HVRemoteConnectionHVPClipboard, TheExchangesRunThroughTheClipboardOperations)
{
    HALVANE_REQUIRE_TOOL("python3");
    Session session(hvp_session_test::script({HVRemoteConnectionHVPClipboardAgent(HVRemoteConnectionHVPClipboardCaps(1, 1, 1))}));
    ASSERT_TRUE(session.hvp);
    YSmartPtr<HVRemoteConnectionHVPClipboardEvents> events = YMake<HVRemoteConnectionHVPClipboardEvents>();
    events->watch(session.hvp, session.recorder.get());
    EXPECT_EQ(session.hvp->sendClipboardPromises(session.hvp->newClipboard().get()), -1) << "no clipboard yet";
    ASSERT_TRUE(session.run()) << session.recorder->all();
    MHVClipboardOperations* clipboard = session.hvp;

    YSmartPtr<HVClipboard> local = clipboard->newClipboard();
    local->setDataForType("public.utf8-plain-text", YData::dataWithBytes("hi", 2).get());
    EXPECT_EQ(clipboard->sendClipboardPromises(local.get()), 0);
    EXPECT_TRUE(session.agentLogged(R"("type": "Promises")"));
    session.cue(R"({"send":"CLIPBOARD","message":{"type":"DataRequest","id":1,"items":[["public.utf8-plain-text",null]]}})");
    ASSERT_TRUE(session.recorder->waitFor("data requested"));
    EXPECT_EQ(clipboard->sendClipboardData(local.get()), 0);
    EXPECT_TRUE(session.agentLogged(R"("items": [["public.utf8-plain-text", "6869"]], "type": "Data")"));
    session.cue(R"({"send":"CLIPBOARD","message":{"type":"Status","id":1,"status":0}})");
    ASSERT_TRUE(session.recorder->waitFor("data sent 0"));

    session.cue(R"({"send":"CLIPBOARD","message":{"type":"Promises","id":41,"items":[["public.utf8-plain-text",null]]}})");
    ASSERT_TRUE(session.recorder->waitFor("promises"));
    YSmartPtr<HVClipboard> wanted = clipboard->newClipboard();
    wanted->setDataForType("public.utf8-plain-text", YData::dataWithBytes("", 0).get());
    EXPECT_EQ(clipboard->requestClipboardData(wanted.get()), 0);
    ASSERT_TRUE(session.recorder->waitFor("waiting"));
    EXPECT_TRUE(session.agentLogged(R"({"id": 41, "items": [["public.utf8-plain-text", ""]], "type": "DataRequest"})"));
    session.cue(R"({"send":"CLIPBOARD","message":{"type":"Data","id":41,"items":[["public.utf8-plain-text","68656c6c6f"]]}})");
    ASSERT_TRUE(session.recorder->waitFor("data hello")) << session.recorder->all();
}
