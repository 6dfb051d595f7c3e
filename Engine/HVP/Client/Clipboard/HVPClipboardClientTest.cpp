/*
 * Drives the clipboard client against a scripted agent and compares the events it fires, the
 * messages the agent logs and the client's own log lines. A session fixture logs in, starts the
 * client and waits for the agent's capabilities, while an event recorder turns each callback into
 * a line of text. Tests cue the agent to send a message, wait for its effect and then check state,
 * because the messages arrive on their own time. The last test needs no agent and hands raw bytes
 * to the client.
 */
#include "Engine/HVP/Client/Clipboard/HVPClipboardClient.h"

#include "Engine/HVP/Client/HVPChannelTestSupport.h"

#include "RizuDuvadudova/Common/YWriteByteBuffer.h"
#include "RizuDuvadudova/YNumber.h"
#include "RizuDuvadudova/YStringShortcuts.h"
#include "Tests/Support/ExternalTool.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using hvp_channel_test::LoggedInSession;
using hvp_channel_test::Recorder;

namespace {

// The types of a clipboard with each one's data as text ("-" for none), in the clipboard's order.
std::string HVPClipboardClientTestContents(HVClipboard* clipboard)
{
    if (!clipboard) return "null";
    std::string text;
    YSmartPtr<YMutableArray> types = clipboard->types();
    for (uint64_t i = 0; i < types->count(); ++i) {
        YSmartPtr<YData> data = clipboard->dataForType(types->stringAtIndex(i).get());
        // Null data shows as "-" and empty data as nothing after the "=", so a type without data
        // and one with zero bytes stay distinct. Above 16 bytes only the length is shown, which
        // keeps big test data out of the lines.
        std::string shown = !data ? "-" : data->length() > 16 ? std::to_string(data->length()) + " bytes"
                                                               : std::string(static_cast<const char*>(data->bytes()), data->length());
        text += (i ? " " : "") + std::string(YUTF8OrEmpty(types->stringAtIndex(i).get())) + "=" + shown;
    }
    return text;
}

// Records every event of the client as one line in a shared recorder, so a test can compare the
// whole sequence at the end and notice an extra or misplaced event as well as a missing one.
class HVPClipboardClientTestEvents : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    void* cast(YClassName name) const override { return name == kClassName ? self() : YObject::cast(name); }
    // To be called before the client is started, or "started" and the first capabilities could be
    // missed.
    void watch(HVPClipboardClient* client)
    {
        client->onStarted.addSynchronous(this, &HVPClipboardClientTestEvents::onStarted);
        client->onServerCaps.addSynchronous(this, &HVPClipboardClientTestEvents::onServerCaps);
        client->onDataRequest.addSynchronous(this, &HVPClipboardClientTestEvents::onDataRequest);
        client->onStatus.addSynchronous(this, &HVPClipboardClientTestEvents::onStatus);
        client->onPromises.addSynchronous(this, &HVPClipboardClientTestEvents::onPromises);
        client->onWaitingForData.addSynchronous(this, &HVPClipboardClientTestEvents::onWaiting);
        client->onData.addSynchronous(this, &HVPClipboardClientTestEvents::onData);
        client->errorCallback.addSynchronous(this, &HVPClipboardClientTestEvents::onError);
    }
    void onStarted(MHVPClipboardClient*) { recorder.add("started"); }
    void onServerCaps(MHVPClipboardClient*, YDictionary* caps)
    {
        YSmartPtr<YNumber> size = caps->numberForKey(YStr("maxSize").get());
        // The session fixture waits for exactly this text with 1000000, so the wording here and
        // there must change together.
        recorder.add("serverCaps maxSize " + (size ? std::to_string(size->longValue()) : std::string("none")));
    }
    void onDataRequest(MHVPClipboardClient*, HVClipboard* c) { recorder.add("dataRequest " + HVPClipboardClientTestContents(c)); }
    void onStatus(MHVPClipboardClient*, int32_t status) { recorder.add("status " + std::to_string(status)); }
    void onPromises(MHVPClipboardClient*, HVClipboard* c) { recorder.add("promises " + HVPClipboardClientTestContents(c)); }
    void onWaiting(MHVPClipboardClient*) { recorder.add("waiting"); }
    void onData(MHVPClipboardClient*, HVClipboard* c) { recorder.add("data " + HVPClipboardClientTestContents(c)); }
    void onError(HVPClientModule*, int32_t code, YString* text)
    {
        recorder.add("error " + std::to_string(code) + " " + (text ? YUTF8OrEmpty(text) : "(null)"));
    }
    Recorder recorder;
};
const YClassName HVPClipboardClientTestEvents::kClassName = "HVPClipboardClientTestEvents";

// An empty string gives data of zero bytes, not a missing item; the data requests below use that
// to name a type without content.
YSmartPtr<HVClipboard> HVPClipboardClientTestClipboard(const std::vector<std::pair<const char*, std::string>>& items)
{
    YSmartPtr<HVClipboard> clipboard = YMake<HVClipboard>();
    for (const auto& [type, data] : items) clipboard->setDataForType(type, YData::dataWithBytes(data.data(), data.size()).get());
    return clipboard;
}

// The agent's clipboard channel: ServerCaps (with the limit given) answers ClientCaps.
std::string HVPClipboardClientTestChannels(const char* files)
{
    // The flag is pasted into the JSON as a bare number, so it must be "0" or "1" without quotes.
    // The capabilities are scripted as a reply to ClientCaps: the fixture gets ready only if the
    // client has sent its own first.
    return std::string(R"({"CLIPBOARD":{"result":0,"replies":{"ClientCaps":[{"type":"ServerCaps","caps":[
        ["autoSyncAvailable",{"int":1}],["getSetAvailable",{"int":1}],["maxSize",{"uint":1000000}],["files",{"int":)") +
           files + "}]]}]}}}";
}

// One logged-in connection with a watched clipboard client on it. A failed login or a missing
// answer leaves ready false, which each test asserts before it goes on.
struct HVPClipboardClientTestSession {
    explicit HVPClipboardClientTestSession(const char* files = "0") : session(HVPClipboardClientTestChannels(files))
    {
        events->watch(clipboard.get());
        if (!session.loggedIn) return;
        clipboard->start(session.source(), session.destination());
        // Waiting for the capabilities here lets the tests rely on the agent's limit and its
        // "files" flag from their first line.
        ready = events->recorder.waitFor("serverCaps maxSize 1000000");
    }
    // Declared first and so destroyed last: the fixture lets go of the client while the connection
    // still exists.
    LoggedInSession session;
    YSmartPtr<HVPClipboardClient> clipboard = YMake<HVPClipboardClient>();
    YSmartPtr<HVPClipboardClientTestEvents> events = YMake<HVPClipboardClientTestEvents>();
    bool ready = false;
};

} // namespace

// Auto-sync end to end: the client's capabilities go out on open; the agent's promises set the
// pending number, which our data request uses; the agent's data arrives; the agent's request is
// answered with the number of our last promises, and a file URL is not announced to an agent
// without "files"; data above the agent's limit goes out without its bytes; status answers.
TEST(HVPClipboardClient, AutoSyncEndToEnd)
{
    HALVANE_REQUIRE_TOOL("python3");
    halvane::test::LogCapture logs;
    HVPClipboardClientTestSession t;
    ASSERT_TRUE(t.ready);
    LoggedInSession& session = t.session;
    EXPECT_TRUE(session.agentLogged(R"({"open": {"name": "CLIPBOARD", "number": 1}})"));
    // The agent's log is matched as text and has its keys in alphabetical order, so the expected
    // strings must keep that order, whatever order the client filled its dictionary in.
    EXPECT_TRUE(session.agentLogged(R"({"caps": {"autoSyncAvailable": {"int": 1}, "files": {"int": 0}, "maxSize": {"int": 1000000}, )"
                                    R"("supportsPromises": {"int": 0}}, "type": "ClientCaps"})"));
    EXPECT_EQ(t.clipboard->serverMaxSize(), 1000000u);
    EXPECT_FALSE(t.clipboard->serverSupportsFiles());

    session.cue(R"({"send":"CLIPBOARD","message":{"type":"Promises","id":41,"items":[["public.utf8-plain-text",null]]}})");
    // The wait has to come before the next check: the pending number is set just before this event
    // fires.
    ASSERT_TRUE(t.events->recorder.waitFor("promises public.utf8-plain-text=-"));
    EXPECT_EQ(t.clipboard->pendingPromiseID(), 41u);
    // Carries the agent's number 41 and takes none of ours, which is why the promises sent further
    // down are number 1.
    EXPECT_EQ(t.clipboard->sendDataRequest(HVPClipboardClientTestClipboard({{"public.utf8-plain-text", ""}}).get()), 0);
    EXPECT_TRUE(session.agentLogged(R"({"id": 41, "items": [["public.utf8-plain-text", ""]], "type": "DataRequest"})"));
    session.cue(R"({"send":"CLIPBOARD","message":{"type":"Data","id":41,"items":[["public.utf8-plain-text","68656c6c6f"]]}})");
    ASSERT_TRUE(t.events->recorder.waitFor("data public.utf8-plain-text=hello"));

    YSmartPtr<HVClipboard> local = HVPClipboardClientTestClipboard({{"public.utf8-plain-text", "hi"}, {"public.file-url", "file:///x"}});
    EXPECT_EQ(t.clipboard->sendPromises(local.get()), 0);
    EXPECT_TRUE(session.agentLogged(R"({"id": 1, "items": [["public.utf8-plain-text", "6869"]], "type": "Promises"})"));
    // The file type was removed from the caller's own clipboard, so the data sent from it below
    // has no file URL either.
    EXPECT_FALSE(local->hasType(HVClipboard::kFileURLType));
    session.cue(R"({"send":"CLIPBOARD","message":{"type":"DataRequest","id":1,"items":[["public.utf8-plain-text",null]]}})");
    ASSERT_TRUE(t.events->recorder.waitFor("dataRequest public.utf8-plain-text=-"));
    // Answers with number 1 again, since auto-sync data reuses the number of the last promises.
    EXPECT_EQ(t.clipboard->sendData(local.get()), 0);
    EXPECT_TRUE(session.agentLogged(R"({"id": 1, "items": [["public.utf8-plain-text", "6869"]], "type": "Data"})"));

    // Each type would fit the limit of 1000000 alone, but together they are 1500000. Auto-sync
    // does not choose between them: both go out empty, still under number 1.
    YSmartPtr<HVClipboard> big = HVPClipboardClientTestClipboard({{"a", std::string(900000, 'a')}, {"b", std::string(600000, 'b')}});
    EXPECT_EQ(t.clipboard->sendData(big.get()), 0);
    EXPECT_TRUE(session.agentLogged(R"({"id": 1, "items": [["a", ""], ["b", ""]], "type": "Data"})"));
    EXPECT_TRUE(logs.contains("HVPCbClient", 3, "clipboard size is too big (1500000 > 1000000), removing data."));

    session.cue(R"({"send":"CLIPBOARD","message":{"type":"Status","id":1,"status":3}})");
    session.cue(R"({"send":"CLIPBOARD","message":{"type":"Status","id":1,"status":0}})");
    // The status 3 was cued first, so once this one is recorded the earlier one is in the list
    // too.
    ASSERT_TRUE(t.events->recorder.waitFor("status 0"));
    // The complete list in order: status 3 appears as -1, and the sends of ours add no event apart
    // from "waiting" for the data request.
    EXPECT_EQ(t.events->recorder.entries(),
              std::vector<std::string>({"started", "serverCaps maxSize 1000000", "promises public.utf8-plain-text=-", "waiting",
                                        "data public.utf8-plain-text=hello", "dataRequest public.utf8-plain-text=-", "status -1",
                                        "status 0"}));
    EXPECT_EQ(session.agent.readFile("agent.log").find("\"error\""), std::string::npos);
}

// An agent that offers "files" gets file URLs announced.
TEST(HVPClipboardClient, FileURLsGoToAnAgentWithFiles)
{
    HALVANE_REQUIRE_TOOL("python3");
    HVPClipboardClientTestSession t("1");
    ASSERT_TRUE(t.ready);
    EXPECT_TRUE(t.clipboard->serverSupportsFiles());
    YSmartPtr<HVClipboard> local = HVPClipboardClientTestClipboard({{"public.file-url", "file:///x"}});
    EXPECT_EQ(t.clipboard->sendPromises(local.get()), 0);
    EXPECT_TRUE(t.session.agentLogged(R"("items": [["public.file-url", "66696c653a2f2f2f78"]], "type": "Promises")"));
}

// Manual mode: turning auto-sync off clears a pending promise number and tells the agent; its
// promises and requests fire nothing, its data only answers a request of ours (once); our sends
// are numbered one after the other and fitted to the agent's limit by emptying the largest
// types, or cancelled when nothing fits.
TEST(HVPClipboardClient, ManualModeEndToEnd)
{
    HALVANE_REQUIRE_TOOL("python3");
    halvane::test::LogCapture logs;
    HVPClipboardClientTestSession t;
    ASSERT_TRUE(t.ready);
    LoggedInSession& session = t.session;
    // Gives the client a pending number of 77, so there is something for the mode switch to clear.
    session.cue(R"({"send":"CLIPBOARD","message":{"type":"Promises","id":77,"items":[["public.png",null]]}})");
    ASSERT_TRUE(t.events->recorder.waitFor("promises public.png=-"));
    t.clipboard->setAutoSyncAvailable(false);
    EXPECT_EQ(t.clipboard->pendingPromiseID(), 0u);
    EXPECT_FALSE(t.clipboard->isAutoSyncAvailable());
    EXPECT_TRUE(session.agentLogged(R"({"caps": {"autoSyncAvailable": {"int": 0}, )"));
    // Forgets the auto-sync events, so the list at the end holds only what manual mode fired.
    t.events->recorder.clear();

    session.cue(R"({"send":"CLIPBOARD","message":{"type":"Promises","id":78,"items":[["public.png",null]]}})");
    session.cue(R"({"send":"CLIPBOARD","message":{"type":"DataRequest","id":79,"items":[["public.png",null]]}})");
    session.cue(R"({"send":"CLIPBOARD","message":{"type":"Data","id":80,"items":[["public.utf8-plain-text","756e61736b6564"]]}})");
    // The data message was cued last, so once its line is logged the two before it have been
    // handled and their lines can be checked without waiting.
    ASSERT_TRUE(logs.waitForCount("HVPCbClient", "Data in manual mode without a request of ours, ignoring.", 1, 20));
    EXPECT_TRUE(logs.contains("HVPCbClient", 3, "Promises in manual mode, ignoring."));
    EXPECT_TRUE(logs.contains("HVPCbClient", 3, "DataRequest in manual mode, ignoring."));

    // In manual mode the number comes from our own counter, hence 1 and not a successor of the
    // agent's 77 to 80.
    EXPECT_EQ(t.clipboard->sendDataRequest(HVPClipboardClientTestClipboard({{"public.utf8-plain-text", ""}}).get()), 0);
    EXPECT_TRUE(session.agentLogged(R"({"id": 1, "items": [["public.utf8-plain-text", ""]], "type": "DataRequest"})"));
    session.cue(R"({"send":"CLIPBOARD","message":{"type":"Data","id":1,"items":[["public.utf8-plain-text","61736b6564"]]}})");
    // The second answer to the same request: the first used up the single delivery, so this one is
    // dropped.
    session.cue(R"({"send":"CLIPBOARD","message":{"type":"Data","id":1,"items":[["public.utf8-plain-text","616761696e"]]}})");
    // The count of 2 includes the line logged for the unasked data above.
    ASSERT_TRUE(logs.waitForCount("HVPCbClient", "Data in manual mode without a request of ours, ignoring.", 2, 20));

    // Requests and data share one counter, so after request 1 these two sends are 2 and 3.
    EXPECT_EQ(t.clipboard->sendData(HVPClipboardClientTestClipboard({{"public.utf8-plain-text", "one"}}).get()), 0);
    EXPECT_EQ(t.clipboard->sendData(HVPClipboardClientTestClipboard({{"public.utf8-plain-text", "two"}}).get()), 0);
    EXPECT_TRUE(session.agentLogged(R"({"id": 2, "items": [["public.utf8-plain-text", "6f6e65"]], "type": "Data"})"));
    EXPECT_TRUE(session.agentLogged(R"({"id": 3, "items": [["public.utf8-plain-text", "74776f"]], "type": "Data"})"));

    // 800000 and 300000 bytes are 1100000 against a limit of 1000000. Emptying the larger type is
    // enough, so "small" goes out complete and "big" keeps only its name.
    YSmartPtr<HVClipboard> mixed = HVPClipboardClientTestClipboard({{"big", std::string(800000, 'b')}, {"small", std::string(300000, 's')}});
    EXPECT_EQ(t.clipboard->sendData(mixed.get()), 0);
    EXPECT_TRUE(session.agentLogged(R"("id": 4, "items": [["big", ""], ["small", {"length": 300000, "sha256": ")"));
    EXPECT_TRUE(logs.contains("HVPCbClient", 3, "removing [big]"));
    // The only type is too big, so nothing is left after emptying it. The call still returns 0;
    // the cancelled send shows as the "status -1" event.
    EXPECT_EQ(t.clipboard->sendData(HVPClipboardClientTestClipboard({{"huge", std::string(2000000, 'h')}}).get()), 0);
    EXPECT_TRUE(logs.contains("HVPCbClient", 3, "final clipboard is empty (contents don't fit at all?), cancel sending."));
    EXPECT_EQ(t.clipboard->sendDataRequest(HVPClipboardClientTestClipboard({{"public.png", ""}}).get()), 0);
    EXPECT_TRUE(session.agentLogged(R"({"id": 6, "items": [["public.png", ""]], "type": "DataRequest"})"));
    // The cancelled send took number 5 and sent nothing.
    EXPECT_EQ(session.agent.readFile("agent.log").find(R"("id": 5)"), std::string::npos);
    // The dropped promises, request and data left no entry, and "again", the text of the second
    // answer, is missing as well. The two "waiting" lines belong to requests 1 and 6.
    EXPECT_EQ(t.events->recorder.entries(),
              std::vector<std::string>({"waiting", "data public.utf8-plain-text=asked", "status -1", "waiting"}));
}

// Before the channel opened every send is -120 and the mode only changes the capability; a
// refused open is reported; messages the client refuses (unknown types, broken records) fire no
// clipboard event, and the base reports "decoding message fail" once for each.
TEST(HVPClipboardClient, NotReadyRefusedAndBrokenMessages)
{
    halvane::test::LogCapture logs;
    YSmartPtr<HVPClipboardClient> clipboard = YMake<HVPClipboardClient>();
    YSmartPtr<HVPClipboardClientTestEvents> events = YMake<HVPClipboardClientTestEvents>();
    events->watch(clipboard.get());
    YSmartPtr<HVClipboard> local = HVPClipboardClientTestClipboard({{"public.utf8-plain-text", "x"}});
    EXPECT_EQ(clipboard->sendPromises(local.get()), -120);
    EXPECT_EQ(clipboard->sendData(local.get()), -120);
    EXPECT_EQ(clipboard->sendDataRequest(local.get()), -120);
    // The mode changes without a channel; the log check below shows that no message was tried. It
    // also means that the broken messages further down are read in manual mode.
    clipboard->setAutoSyncAvailable(false);
    EXPECT_FALSE(clipboard->isAutoSyncAvailable());
    EXPECT_FALSE(logs.contains("HVPCbClient", 3, "sending changed ClientCaps."));
    // Three refused sends used up no number.
    EXPECT_EQ(clipboard->lastTransactionID(), 0u);
    // The destination may be null here because a refused open returns before using it.
    clipboard->channelOpened(nullptr, 1, -5);
    EXPECT_EQ(clipboard->sendData(local.get()), -120);

    // A raw channel message and the result code that the error event must carry for it.
    struct Case {
        const char* name;
        std::vector<uint8_t> message;
        int32_t code;
    };
    // The codes show where a message was turned down: a type outside the known range gives -1, a
    // record that ends too early gives -9. The data case fails although manual mode would ignore
    // such a message, because decoding comes before the mode check.
    const std::vector<Case> cases = {
        {"type 0", {0x00, 0x00}, -1},
        {"type 6", {0x00, 0x0C}, -1},
        {"caps counts differ", {0x00, 0x02, 0x18, 0x02, 0x61}, -1},
        {"data without its data", {0x00, 0x08, 0x10, 0x02, 0x2C, 0x06, 0x08, 0x02, 0x61}, -9},
        {"status without status", {0x00, 0x0A, 0x10, 0x02}, -9},
        {"no type", {}, -9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Delivered by way of the base class, since it is the one that turns a negative result of
        // handleMessage into the error event.
        hvp_channel_test::deliverMessage(clipboard.get(), c.message);
    }
    // Seven entries: the refused open and one for each of the six cases, in table order.
    EXPECT_EQ(events->recorder.entries(),
              std::vector<std::string>({"error -5 clipboard open fail", "error -1 decoding message fail", "error -1 decoding message fail",
                                        "error -1 decoding message fail", "error -9 decoding message fail",
                                        "error -9 decoding message fail", "error -9 decoding message fail"}));
    // Only the two cases with a type out of range reach this warning.
    EXPECT_TRUE(logs.contains("HVPCbClient", 1, "unknown message: 0."));
    EXPECT_TRUE(logs.contains("HVPCbClient", 1, "unknown message: 6."));
}
