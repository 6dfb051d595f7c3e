/*
 * Drives the input client in two ways: through a logged-in session with a scripted agent, and by
 * handing it encoded messages directly. In the session tests, cues make the agent send, its log
 * shows what reached it, and the recorder collects the client's callbacks as short strings.
 * Waiting for a log line or a recorded event orders the steps, so each check runs after the work
 * it depends on. The direct test needs no agent and covers repeated capabilities and messages that
 * fail to decode.
 */
#include "Engine/HVP/Client/HVPInputClient.h"

#include "Engine/HVP/Client/HVPChannelTestSupport.h"
#include "Engine/HVP/HVPTestStreams.h"

#include "ZoduDideruz/BinaryCoder/YBinaryEncoder.h"
#include "ZoduDideruz/Sockets/MStreamPriority.h"

#include "RizuDuvadudova/Common/YWriteByteBuffer.h"
#include "RizuDuvadudova/YMutableData.h"
#include "RizuDuvadudova/YStringShortcuts.h"
#include "Tests/Support/ExternalCommand.h"
#include "Tests/Support/ExternalTool.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using hvp_channel_test::LoggedInSession;
using hvp_channel_test::Recorder;

namespace {

// Turns the client's callbacks into strings such as "started" or "error -7 open channel fail", so
// a test can compare the whole history, order included, with one list.
class HVPInputClientTestEvents : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    void* cast(YClassName name) const override { return name == kClassName ? self() : YObject::cast(name); }
    void watch(HVPInputClient* client)
    {
        // Added as synchronous callbacks, which lets the direct test read the recorder right after
        // delivering a message, without waiting.
        client->startedCallback.addSynchronous(this, &HVPInputClientTestEvents::onStarted);
        client->errorCallback.addSynchronous(this, &HVPInputClientTestEvents::onError);
    }
    void onStarted(HVPInputClient*) { recorder.add("started"); }
    void onError(HVPClientModule*, int32_t code, YString* text)
    {
        // A null text is written as "(null)" to keep it apart from an empty one.
        recorder.add("error " + std::to_string(code) + " " + (text ? YUTF8OrEmpty(text) : "(null)"));
    }
    Recorder recorder;
};
const YClassName HVPInputClientTestEvents::kClassName = "HVPInputClientTestEvents";

std::string HVPInputClientTestNames(YArray* names)
{
    // A missing array gives "null" and an empty one gives "", so the two cases stay
    // distinguishable in a comparison.
    if (!names) return "null";
    std::string text;
    for (uint64_t i = 0; i < names->count(); ++i)
        text += (i ? "," : "") + std::string(YUTF8OrEmpty(YCastPtr<YString>(names->objectAtIndex(i))));
    return text;
}

// A message as the agent would send it: field 0 the type, then the fields the test writes.
std::vector<uint8_t> HVPInputClientTestMessage(uint8_t type, void (*fields)(YBinaryEncoder*))
{
    YSmartPtr<YBinaryEncoder> encoder = YMake<YBinaryEncoder>();
    encoder->encodeUInt8(type, 0);
    if (fields) fields(encoder.get());
    // The bytes belong to the encoder, which goes away on return, so they are copied into the
    // vector.
    const uint8_t* bytes = static_cast<const uint8_t*>(encoder->data()->bytes());
    return std::vector<uint8_t>(bytes, bytes + encoder->data()->length());
}

} // namespace

// A whole input channel against the agent: opened as "INPUT" with priority 9 and ClientCaps;
// nothing goes out before ServerCaps (-120), an error then is decoded but not reported; after
// ServerCaps the shortcut names are known and every message reaches the agent as its coder reads
// it (the Keyboard one byte for byte); the agent's error is reported; a closed channel gives
// -103; stop sends the close and makes sends -120 again.
TEST(HVPInputClient, InputReachesTheAgentOnceItsCapabilitiesArrived)
{
    HALVANE_REQUIRE_TOOL("python3");
    halvane::test::LogCapture logs;
    LoggedInSession session(R"({"INPUT":{"result":0}})");
    ASSERT_TRUE(session.loggedIn);
    YSmartPtr<HVPInputClient> input = YMake<HVPInputClient>();
    YSmartPtr<HVPInputClientTestEvents> events = YMake<HVPInputClientTestEvents>();
    // Watching begins before start(), so no early callback can be missed.
    events->watch(input.get());
    input->start(session.source(), session.destination());
    ASSERT_TRUE(session.agentLogged(R"({"open": {"name": "INPUT", "number": 1}})"));
    // The client sets the stream's priority before it sends ClientCaps. Once the agent has logged
    // that message, the priority check below cannot run too early.
    ASSERT_TRUE(session.agentLogged(R"("message": {"type": "ClientCaps"}, "name": "INPUT", "number": 1, "raw": "0000")"));
    EXPECT_TRUE(logs.contains("HVPInputClient", 3, "input opened"));
    YSmartPtr<YOutputStream> stream = session.destination()->multichannelDest()->destStreamForChannel(1);
    ASSERT_TRUE(YCastPtr<MStreamPriority>(stream.get()));
    EXPECT_EQ(YCastPtr<MStreamPriority>(stream.get())->priority(), 9);

    // The agent is only told to send its capabilities further down, so these sends are certain to
    // meet a client that has not started.
    EXPECT_EQ(input->sendMouse(1, false, 1.0, 2, 3, 0, 0), -120);
    EXPECT_EQ(input->sendKeyboard(65, true, 1.0), -120);
    EXPECT_EQ(input->sendWheel(1.0, 0, 0, 1, 1), -120);
    EXPECT_EQ(input->sendUnicode(YStr("a").get(), 1.0), -120);
    EXPECT_EQ(input->sendSetDisplay(1), -120);
    EXPECT_EQ(input->sendShortcut(YStr("lock").get()), -120);
    EXPECT_STREQ(HVPInputClientTestNames(input->serverShortcuts().get()).c_str(), "null");

    // The error is cued ahead of the capabilities on the same channel. When "started" is recorded,
    // the error has already been handled, and its absence from the final history shows that it was
    // not reported.
    session.cue(R"({"send":"INPUT","message":{"type":"Error","code":5,"text":"too early"}})");
    session.cue(R"({"send":"INPUT","message":{"type":"ServerCaps","flag":true,"shortcuts":["lock","logout"],"values":[7]}})");
    ASSERT_TRUE(events->recorder.waitFor("started"));
    EXPECT_EQ(HVPInputClientTestNames(input->serverShortcuts().get()), "lock,logout");
    EXPECT_TRUE(logs.contains("HVPInputClient", 3, "error from server"));
    EXPECT_TRUE(logs.contains("HVPInputClient", 3, "got server caps, inform we've started"));

    const double t = 819211234.5;
    uint8_t timeBytes[8];
    // The expected time is taken from the double's own bytes in memory, so the comparison relies
    // on the host storing doubles in the order the message uses.
    std::memcpy(timeBytes, &t, 8);
    EXPECT_EQ(input->sendKeyboard(65, true, t), 0);
    // Key 65 appears as 82 01: it is doubled to 130, then written in groups of seven bits, lowest
    // first. 130 is 1 * 128 + 2, giving 02 with the continuation bit set (82), then 01.
    EXPECT_TRUE(session.agentLogged("\"raw\": \"000614" + halvane::test::hex(timeBytes, 8) + "2082014002\""));
    // The numbers differ from each other, so swapped arguments would show. The fractions are exact
    // in binary and come back from the agent's log unchanged.
    EXPECT_EQ(input->sendMouse(3, true, 2.0, 10.25, 20.5, -1.5, 2.75), 0);
    EXPECT_TRUE(session.agentLogged(
        R"({"buttons": 3, "dx": -1.5, "dy": 2.75, "flag": true, "time": 2.0, "type": "Mouse", "x": 10.25, "y": 20.5})"));
    EXPECT_EQ(input->sendWheel(3.0, 100.5, 200.25, -2.5, 4), 0);
    EXPECT_TRUE(session.agentLogged(
        R"({"horizontal": -2.5, "time": 3.0, "type": "Wheel", "vertical": 4.0, "x": 100.5, "y": 200.25})"));
    EXPECT_EQ(input->sendUnicode(YStr("\xC3\xA9t\xC3\xA9").get(), 4.0), 0);
    EXPECT_TRUE(session.agentLogged(R"({"text": "\u00e9t\u00e9", "time": 4.0, "type": "Unicode"})"));
    EXPECT_EQ(input->sendSetDisplay(2), 0);
    EXPECT_TRUE(session.agentLogged(R"({"display": 2, "type": "SetDisplay"})"));
    EXPECT_EQ(input->sendShortcut(YStr("logout").get()), 0);
    EXPECT_TRUE(session.agentLogged(R"({"name": "logout", "type": "Shortcut"})"));
    // ClientCaps and the six messages sent after ServerCaps: nothing of the refused sends.
    const std::string log = session.agent.readFile("agent.log");
    // Counts the log lines that begin with a channel entry. The search resumes one character after
    // each hit, or it would find the same line forever. The last send was already seen in the log,
    // so the text read above holds all seven.
    size_t messages = 0;
    for (size_t at = log.find("\n{\"channel\": "); at != std::string::npos; at = log.find("\n{\"channel\": ", at + 1)) ++messages;
    EXPECT_EQ(messages, 7u) << log;
    EXPECT_EQ(log.find("\"error\""), std::string::npos);

    session.cue(R"({"send":"INPUT","message":{"type":"Error","code":-12,"text":"no keyboard"}})");
    ASSERT_TRUE(events->recorder.waitFor("error -12 no keyboard"));
    // Called directly to stand in for a channel that closes; the session itself stays up, so
    // stop() can still send its close afterwards.
    input->channelClosed();
    EXPECT_EQ(events->recorder.entries(), std::vector<std::string>({"started", "error -12 no keyboard", "error -103 (null)"}));

    input->stop();
    EXPECT_TRUE(session.agentLogged(R"({"closed": 1})"));
    EXPECT_EQ(input->sendKeyboard(65, false, t), -120);
    // The capabilities object outlives stop(), so null here shows that the started flag decides.
    EXPECT_STREQ(HVPInputClientTestNames(input->serverShortcuts().get()).c_str(), "null");
}

// An agent that refuses the channel: "input open failed", and the refusal reported with its code.
TEST(HVPInputClient, RefusedOpenIsReported)
{
    HALVANE_REQUIRE_TOOL("python3");
    halvane::test::LogCapture logs;
    LoggedInSession session(R"({"INPUT":{"result":-7}})");
    ASSERT_TRUE(session.loggedIn);
    YSmartPtr<HVPInputClient> input = YMake<HVPInputClient>();
    YSmartPtr<HVPInputClientTestEvents> events = YMake<HVPInputClientTestEvents>();
    events->watch(input.get());
    input->start(session.source(), session.destination());
    // The code is the agent's own result, while the text is the client's fixed wording.
    ASSERT_TRUE(events->recorder.waitFor("error -7 open channel fail"));
    EXPECT_TRUE(logs.contains("HVPInputClient", 3, "input open failed"));
    // No capabilities follow a refused open, so the client never starts and sends stay refused.
    EXPECT_EQ(input->sendKeyboard(1, true, 0), -120);
}

// Messages handled without an agent: a ServerCaps without names keeps the names of the one
// before; an agent error without its code, a ServerCaps without its flag and unknown types fail
// (the base reports each once) and change nothing.
TEST(HVPInputClient, MessagesTheClientRefuses)
{
    YSmartPtr<HVPInputClient> input = YMake<HVPInputClient>();
    YSmartPtr<HVPInputClientTestEvents> events = YMake<HVPInputClientTestEvents>();
    events->watch(input.get());
    // The flag is present with value 0, and that is enough to start the client: the field must
    // exist, but its value is not checked.
    const std::vector<uint8_t> noNames = HVPInputClientTestMessage(1, [](YBinaryEncoder* e) { e->encodeUInt8(0, 1); });
    ASSERT_EQ(input->handleMessage(noNames.data(), noNames.size()), 0);
    // The client has started here, so null means that the agent named no shortcuts.
    EXPECT_STREQ(HVPInputClientTestNames(input->serverShortcuts().get()).c_str(), "null");
    const std::vector<uint8_t> names = HVPInputClientTestMessage(1, [](YBinaryEncoder* e) {
        e->encodeUInt8(1, 1);
        e->encodeString(YStr("lock").get(), 2);
    });
    ASSERT_EQ(input->handleMessage(names.data(), names.size()), 0);
    // Both messages are decoded into the same capabilities object, and the absent field leaves the
    // earlier name in place.
    ASSERT_EQ(input->handleMessage(noNames.data(), noNames.size()), 0);
    EXPECT_EQ(HVPInputClientTestNames(input->serverShortcuts().get()), "lock");

    struct Case {
        const char* name;
        std::vector<uint8_t> message;
        int32_t code;
    };
    // The -9 cases lack a field the decoder requires. The -1 cases are types the client does not
    // take, and a number whose last byte, 0x80, announces another byte that never comes.
    const std::vector<Case> cases = {
        {"error without code", HVPInputClientTestMessage(8, nullptr), -9},
        {"caps without flag", HVPInputClientTestMessage(1, nullptr), -9},
        {"unknown type 6", HVPInputClientTestMessage(6, nullptr), -1},
        {"client message type", HVPInputClientTestMessage(2, nullptr), -1},
        {"no type", {0x10, 0x02}, -9},
        {"cut varint", {0x00, 0x80}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clearing first makes the comparison below prove exactly one report per case.
        events->recorder.clear();
        // Delivered through the base rather than by calling handleMessage(), because the client
        // only returns the code and the base turns it into the error callback.
        hvp_channel_test::deliverMessage(input.get(), c.message);
        EXPECT_EQ(events->recorder.entries(), std::vector<std::string>({"error " + std::to_string(c.code) + " decoding message fail"}));
    }
    // One of the cases was a failed decode into the live capabilities object; the name is still
    // there and the client is still started.
    EXPECT_EQ(HVPInputClientTestNames(input->serverShortcuts().get()), "lock");
}
