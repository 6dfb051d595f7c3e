// The HVP session's input against the agent, which logs every input message it decodes: nothing
// goes out before the first frame, keys go as keysyms or as Unicode by the keyboard mode and the
// held modifiers, text and shortcuts take the agent's way where it has one, and the pointer is
// kept on the desktop.

#include "Engine/HVP/Session/HVRemoteConnectionHVPTestSupport.h"

#include "Engine/HVP/Client/HVPInputClient.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YOutputStream.h"
#include "Tests/Support/ExternalCommand.h"
#include "Tests/Support/ExternalTool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <sstream>

namespace {

using hvp_session_test::AgentLogin;
using hvp_session_test::Session;

constexpr uint32_t kHVPInputEndMarker = 0xFFFFFF;

// The input messages the agent decoded, in order and without their times: "K97d", "K97u",
// "U:text", "S:name", "M x y dx dy", "W x y h v".
std::vector<std::string> HVRemoteConnectionHVPInputMessages(Session& session)
{
    std::vector<std::string> out;
    std::istringstream log(session.agent.readFile("agent.log"));
    const std::regex keyboard(R"re("message": \{"down": (true|false), "key": (-?\d+), "time": [^,]+, "type": "Keyboard"\})re");
    const std::regex unicode(R"re("message": \{"text": "([^"]*)", "time": [^,]+, "type": "Unicode"\})re");
    const std::regex shortcut(R"re("message": \{"name": "([^"]*)", "type": "Shortcut"\})re");
    const std::regex mouse(R"re("dx": (-?[\d.]+), "dy": (-?[\d.]+), "flag": \w+, "time": [^,]+, "type": "Mouse", "x": (-?[\d.]+), "y": (-?[\d.]+)\})re");
    const std::regex wheel(R"re("horizontal": (-?[\d.]+), "time": [^,]+, "type": "Wheel", "vertical": (-?[\d.]+), "x": (-?[\d.]+), "y": (-?[\d.]+)\})re");
    for (std::string line; std::getline(log, line);) {
        std::smatch m;
        if (line.find(R"("name": "INPUT")") == std::string::npos) continue;
        if (std::regex_search(line, m, keyboard)) out.push_back("K" + m[2].str() + (m[1] == "true" ? "d" : "u"));
        else if (std::regex_search(line, m, unicode)) out.push_back("U:" + m[1].str());
        else if (std::regex_search(line, m, shortcut)) out.push_back("S:" + m[1].str());
        else if (std::regex_search(line, m, mouse)) out.push_back("M " + m[3].str() + " " + m[4].str() + " " + m[1].str() + " " + m[2].str());
        else if (std::regex_search(line, m, wheel)) out.push_back("W " + m[3].str() + " " + m[4].str() + " " + m[1].str() + " " + m[2].str());
    }
    return out;
}

// Sends an end marker and waits until the agent has it: the messages between the one before and
// this one, which are then all in.
std::vector<std::string> HVRemoteConnectionHVPInputSent(Session& session)
{
    const std::string marker = "K" + std::to_string(kHVPInputEndMarker) + "d";
    auto markers = [&](const std::vector<std::string>& messages) { return size_t(std::count(messages.begin(), messages.end(), marker)); };
    const size_t before = markers(HVRemoteConnectionHVPInputMessages(session));
    EXPECT_EQ(session.connection->sendKeyEvent(kHVPInputEndMarker, true, 0, 0), 0);
    std::vector<std::string> messages;
    const bool arrived = session.waitUntil([&] {
        messages = HVRemoteConnectionHVPInputMessages(session);
        return markers(messages) > before;
    });
    EXPECT_TRUE(arrived) << "the end marker never came";
    if (!arrived) return messages;
    messages.pop_back();
    const auto last = std::find(messages.rbegin(), messages.rend(), marker);
    if (last != messages.rend()) messages.erase(messages.begin(), last.base());
    return messages;
}

std::string HVRemoteConnectionHVPInputJoined(const std::vector<std::string>& messages)
{
    std::string out;
    for (const std::string& m : messages) out += "[" + m + "]";
    return out;
}

// The session with the keyboard mode set ("" leaves the entry's default).
std::unique_ptr<Session> HVRemoteConnectionHVPInputSession(const AgentLogin& login, const char* keyboardMode)
{
    return std::make_unique<Session>(hvp_session_test::script({login}), kHVInitFlagClipboard, [keyboardMode](HVPSettings* entry) {
        if (*keyboardMode) entry->setValueForKey(YStr(keyboardMode).get(), YStr("hvp.keyboardMode").get());
    });
}

// The agent's input channel with the shortcuts it lists.
AgentLogin HVRemoteConnectionHVPInputAgent(const std::string& systemName, const std::string& shortcuts)
{
    AgentLogin login;
    login.systemName = systemName;
    std::string channels = hvp_session_test::channelsJSON();
    const std::string caps = R"({"type":"ServerCaps","flag":true})";
    channels.replace(channels.find(caps), caps.size(), R"({"type":"ServerCaps","flag":true,"shortcuts":)" + shortcuts + "}");
    login.channels = channels;
    return login;
}

} // namespace

// Until the first frame was shown every operation answers 0 and the agent gets nothing; after it
// the first message the agent decodes is the first one sent then.
TEST(HVRemoteConnectionHVPInput, NothingGoesOutBeforeTheFirstFrame)
{
    HALVANE_REQUIRE_TOOL("python3");
    Session session(hvp_session_test::script({AgentLogin()}));
    ASSERT_TRUE(session.hvp);
    ASSERT_EQ(session.connection->start(), 0);
    ASSERT_TRUE(session.recorder->waitFor("auth 0")) << session.recorder->all();
    session.connection->continueWithInit();
    ASSERT_TRUE(session.agentLogged(R"("type": "StartVideo")"));
    ASSERT_TRUE(session.waitUntil([&] { return session.hvp->inputClient() != nullptr; }));
    EXPECT_EQ(session.hvp->state(), HVRemoteConnectionHVP::kHVPStateWaitFirstFrame);
    HVRemoteConnectionHVP* hvp = session.hvp;
    EXPECT_EQ(hvp->sendKeyEvent(0x61, true, 0, 0), 0);
    EXPECT_EQ(hvp->sendKeyWithCharacters(0x62, YStr("b").get(), true, false), 0);
    EXPECT_EQ(hvp->sendString(YStr("early").get(), nullptr, true), 0);
    EXPECT_EQ(hvp->sendPointerEvent(1, 10, 10, false), 0);
    EXPECT_EQ(hvp->sendScroll(10, 10, 0, 1), 0);

    session.cue(hvp_session_test::yvsStream(64, 48));
    ASSERT_TRUE(session.recorder->waitFor("validated")) << session.recorder->all();
    EXPECT_EQ(HVRemoteConnectionHVPInputJoined(HVRemoteConnectionHVPInputSent(session)), "");
}

// Unicode mode: a plain character goes as text on key-down only, a dead key is dropped, Return
// and keysyms of the 0x01000000 range go as keysyms, a key-up of a key never pressed is not
// sent, and with a modifier held characters go as keysyms, each key-up of a pressed key again.
// In the keysym mode a dead key goes as a keysym. Nothing typed reaches the log.
TEST(HVRemoteConnectionHVPInput, KeysGoAsUnicodeOrKeysymsByModeAndModifiers)
{
    HALVANE_REQUIRE_TOOL("python3");
    halvane::test::LogCapture logs;
    std::unique_ptr<Session> session = HVRemoteConnectionHVPInputSession(AgentLogin(), "hvp.keyboardModeUnicode");
    ASSERT_TRUE(session->hvp);
    ASSERT_TRUE(session->run()) << session->recorder->all();
    HVRemoteConnectionHVP* hvp = session->hvp;
    EXPECT_EQ(hvp->sendKeyWithCharacters(0x61, YStr("a").get(), true, false), 0);
    EXPECT_EQ(hvp->sendKeyWithCharacters(0x61, YStr("a").get(), false, false), 0);
    EXPECT_EQ(hvp->sendKeyWithCharacters(0xFE51, YStr("\xC2\xB4").get(), true, true), 0);
    EXPECT_EQ(hvp->sendKeyWithCharacters(0xFF0D, YStr("\r").get(), true, false), 0);
    EXPECT_EQ(hvp->sendKeyWithCharacters(0xFF0D, YStr("\r").get(), false, false), 0);
    EXPECT_EQ(hvp->sendKeyWithCharacters(0x62, nullptr, false, false), 0);
    EXPECT_EQ(hvp->sendKeyEvent(0x010020AC, true, 0, 0), 0);
    EXPECT_EQ(hvp->changeKeyModifierState(YStr("modifier_ctrl").get(), true), 0);
    EXPECT_EQ(hvp->sendKeyWithCharacters(0x71, YStr("q").get(), true, false), 0);
    EXPECT_EQ(hvp->sendKeyWithCharacters(0x71, YStr("q").get(), false, false), 0);
    EXPECT_EQ(hvp->sendKeyWithCharacters(0x71, YStr("q").get(), false, false), 0);
    EXPECT_EQ(hvp->changeKeyModifierState(YStr("modifier_ctrl").get(), false), 0);
    std::vector<std::string> sent = HVRemoteConnectionHVPInputSent(*session);
    // The Control key's own strokes stand around the keysyms of "q".
    ASSERT_EQ(sent.size(), 9u) << HVRemoteConnectionHVPInputJoined(sent);
    EXPECT_EQ(sent[4].back(), 'd');
    EXPECT_EQ(sent[8], sent[4].substr(0, sent[4].size() - 1) + "u");
    sent.erase(sent.begin() + 8);
    sent.erase(sent.begin() + 4);
    EXPECT_EQ(HVRemoteConnectionHVPInputJoined(sent), "[U:a][K65293d][K65293u][K16785580d][K113d][K113u][K113u]");
    EXPECT_TRUE(logs.contains("HVRemoteConnHVP", kYLogLevelDebug, "Skipping dead key <REDACTED>"));
    EXPECT_TRUE(logs.contains("HVRemoteConnHVP", kYLogLevelInfo, "sendXKeysym <REDACTED> - IGNORING, NOT PRESSED"));
    EXPECT_TRUE(logs.contains("HVRemoteConnHVP", kYLogLevelDebug, "uchar '<REDACTED>' AS UNICODE"));

    std::unique_ptr<Session> keysyms = HVRemoteConnectionHVPInputSession(AgentLogin(), "hvp.keyboardModeKeysyms");
    ASSERT_TRUE(keysyms->hvp);
    ASSERT_TRUE(keysyms->run()) << keysyms->recorder->all();
    EXPECT_EQ(keysyms->hvp->sendKeyWithCharacters(0xFE51, YStr("\xC2\xB4").get(), true, true), 0);
    EXPECT_EQ(keysyms->hvp->sendKeyWithCharacters(0x61, YStr("a").get(), true, false), 0);
    EXPECT_EQ(HVRemoteConnectionHVPInputJoined(HVRemoteConnectionHVPInputSent(*keysyms)), "[K65105d][K97d]");
}

// Text: to a macOS agent with a modifier held and the as-keys flag, lower-cased key strokes of
// the layout, one character after the other; otherwise one Unicode message, logged by its length only. Shortcuts the agent
// lists go by name, others as key strokes, unknown ones not at all.
TEST(HVRemoteConnectionHVPInput, TextAndShortcutsTakeTheAgentsWay)
{
    HALVANE_REQUIRE_TOOL("python3");
    halvane::test::LogCapture logs;
    std::unique_ptr<Session> session = HVRemoteConnectionHVPInputSession(HVRemoteConnectionHVPInputAgent("macOS", R"(["copy"])"), "");
    ASSERT_TRUE(session->hvp);
    ASSERT_TRUE(session->run()) << session->recorder->all();
    HVRemoteConnectionHVP* hvp = session->hvp;
    ASSERT_TRUE(session->waitUntil([&] {
        YSmartPtr<YArray> listed = hvp->inputClient()->serverShortcuts();
        return listed && listed->count() == 1;
    }));
    EXPECT_EQ(hvp->sendString(YStr("sesame").get(), nullptr, true), 0);
    EXPECT_EQ(hvp->sendShortcut(YStr("copy").get(), nullptr), 0);
    EXPECT_EQ(hvp->sendShortcut(YStr("no_such_shortcut").get(), nullptr), kYResultFail);
    EXPECT_EQ(hvp->changeKeyModifierState(YStr("modifier_cmd").get(), true), 0);
    EXPECT_EQ(hvp->sendString(YStr("Sesame").get(), nullptr, false), 0);
    HVRemoteConnectionHVPInputSent(*session);
    EXPECT_EQ(hvp->sendString(YStr("AB").get(), YStr("en_US").get(), true), 0);
    std::vector<std::string> sent = HVRemoteConnectionHVPInputSent(*session);
    EXPECT_EQ(HVRemoteConnectionHVPInputJoined(sent), "[K97d][K97u][K98d][K98u]");
    const std::vector<std::string> all = HVRemoteConnectionHVPInputMessages(*session);
    ASSERT_GE(all.size(), 3u);
    EXPECT_EQ(all[0], "U:sesame");
    EXPECT_EQ(all[1], "S:copy");
    EXPECT_NE(HVRemoteConnectionHVPInputJoined(all).find("[U:Sesame]"), std::string::npos);
    EXPECT_TRUE(logs.contains("HVRemoteConnHVP", kYLogLevelDebug, "sending unicode: [length 6]."));
    for (int32_t level : {kYLogLevelDebug, kYLogLevelInfo, kYLogLevelWarn})
        EXPECT_FALSE(logs.contains("HVRemoteConnHVP", level, "esame")) << "typed text in the log";

    // A shortcut the agent does not list goes as key strokes of the keymap.
    EXPECT_EQ(hvp->sendShortcut(YStr("paste").get(), nullptr), 0);
    sent = HVRemoteConnectionHVPInputSent(*session);
    ASSERT_FALSE(sent.empty());
    for (const std::string& message : sent) EXPECT_EQ(message[0], 'K') << message;
}

// The pointer is kept on the renderer's desktop, its deltas go from the last position (the
// first from the base's starting one), and scrolling keeps its position as it is.
TEST(HVRemoteConnectionHVPInput, PointerIsClampedToTheDesktop)
{
    HALVANE_REQUIRE_TOOL("python3");
    Session session(hvp_session_test::script({AgentLogin()}));
    ASSERT_TRUE(session.hvp);
    ASSERT_TRUE(session.run()) << session.recorder->all();
    HVRemoteConnectionHVP* hvp = session.hvp;
    session.renderer->setDesktopRect(YIntRect{0, 0, 1920, 1080});
    const YIntPoint start = hvp->pointerPosition();
    EXPECT_EQ(hvp->sendPointerEvent(1, -5, 3, false), 0);
    EXPECT_EQ(hvp->sendPointerEvent(0, 5000, 5000, false), 0);
    EXPECT_EQ(hvp->sendScroll(7000, -20, 0.5f, -1.5f), 0);
    EXPECT_EQ(hvp->pointerPosition(), (YIntPoint{7000, -20}));
    session.renderer->setDesktopRect(YIntRect{-1920, 0, 3840, 1080});
    EXPECT_EQ(hvp->sendPointerEvent(0, 2500, 10, false), 0);
    EXPECT_EQ(hvp->sendPointerEvent(0, -3000, 10, false), 0);
    auto number = [](int64_t v) { return std::to_string(v) + ".0"; };
    EXPECT_EQ(HVRemoteConnectionHVPInputJoined(HVRemoteConnectionHVPInputSent(session)),
              "[M 0.0 3.0 " + number(0 - start.x) + " " + number(3 - start.y) + "][M 1919.0 1079.0 1919.0 1076.0]" +
                  "[W 7000.0 -20.0 0.5 -1.5][M 1919.0 10.0 -5081.0 30.0][M -1920.0 10.0 -3839.0 0.0]");
}

// While a recording runs, pointer and scroll positions go into it as the main display's cursor
// locations: the pointer's clamped, the scroll's as it was.
TEST(HVRemoteConnectionHVPInput, PointerPositionsGoIntoARunningRecording)
{
    HALVANE_REQUIRE_TOOL("python3");
    AgentLogin login;
    login.messageTypes = "[52]";
    Session session(hvp_session_test::script({login}));
    ASSERT_TRUE(session.hvp);
    ASSERT_TRUE(session.run()) << session.recorder->all();
    const std::string path = session.agent.path("input.hvrec");
    session.hvp->startRecording(YOutputStream::outputStreamWithFile(YStr(path.c_str()).get()).get());
    ASSERT_TRUE(session.waitUntil([&] { return session.agentLogCount(R"("type": "StartVideo")") == 2; }));
    session.cue(hvp_session_test::yvsStream(64, 48));
    ASSERT_TRUE(session.waitUntil([&] { return session.recorder->count("validated") == 2; })) << session.recorder->all();
    session.connection->continueWithInit();
    session.renderer->setDesktopRect(YIntRect{0, 0, 1920, 1080});
    EXPECT_EQ(session.hvp->sendPointerEvent(0, 5000, 33, false), 0);
    EXPECT_EQ(session.hvp->sendScroll(7000, 33, 0, 1), 0);
    HVRemoteConnectionHVPInputSent(session);
    session.hvp->finishRecording();
    ASSERT_TRUE(session.recorder->waitFor("recording off"));
    const std::string reading = halvane::test::commandOutput("/usr/bin/python3 '" + hvp_client_test::agentFolder() +
                                                             "/hvp_tool.py' recording '" + path + "'");
    // 1919.0, 7000.0 and 33.0 as the little-endian floats of the cursor-location messages.
    EXPECT_NE(reading.find("00e0ef44"), std::string::npos) << reading;
    EXPECT_NE(reading.find("00c0da45"), std::string::npos) << reading;
    EXPECT_NE(reading.find("00000442"), std::string::npos) << reading;
}

// With the input channel refused the session runs without an input client: every operation
// answers 0, and a shortcut falls back to the key strokes, which go nowhere either.
TEST(HVRemoteConnectionHVPInput, WithoutAnInputClientNothingIsSent)
{
    HALVANE_REQUIRE_TOOL("python3");
    AgentLogin login;
    login.channels = hvp_session_test::channelsJSON(hvp_session_test::displaysMessage({64}, 48), "-9");
    Session session(hvp_session_test::script({login}));
    ASSERT_TRUE(session.hvp);
    ASSERT_TRUE(session.run()) << session.recorder->all();
    HVRemoteConnectionHVP* hvp = session.hvp;
    EXPECT_FALSE(hvp->inputClient());
    EXPECT_EQ(hvp->sendKeyEvent(0x61, true, 0, 0), 0);
    EXPECT_EQ(hvp->sendKeyWithCharacters(0x61, YStr("a").get(), true, false), 0);
    EXPECT_EQ(hvp->sendString(YStr("text").get(), nullptr, true), 0);
    EXPECT_EQ(hvp->sendShortcut(YStr("copy").get(), nullptr), 0);
    EXPECT_EQ(hvp->sendShortcut(YStr("no_such_shortcut").get(), nullptr), kYResultFail);
    EXPECT_EQ(hvp->sendPointerEvent(1, 10, 10, false), 0);
    EXPECT_EQ(hvp->sendScroll(10, 10, 0, 1), 0);
    EXPECT_TRUE(HVRemoteConnectionHVPInputMessages(session).empty());
}
