// The session's input against x11vnc under Xvfb, seen by xev (x11-utils) in a window over the
// whole screen, which logs every key and button event with its keysym, and by xdotool for the
// pointer position: typed keys, a string with characters beyond ASCII, the pointer clamp, the
// wheel's clicks and remainder, Caps Lock, and key logs without the keys in them. Against Xvnc:
// keys sent one by one with Shift held, and characters beyond Latin-1.

#include "Engine/RFB/Session/RFBConnectionInputTestSupport.h"
#include "RizuDuvadudova/YLog.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/VNCTestDisplay.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>

using namespace halvane::test;

namespace {

// The key and button events of xev's log, as "press NAME", "release NAME", "button-press N" and
// "button-release N".
std::vector<std::string> xevEvents(const std::string& path)
{
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    std::vector<std::string> events;
    static const std::regex header(R"(^(KeyPress|KeyRelease|ButtonPress|ButtonRelease) event)");
    static const std::regex keysym(R"(\(keysym 0x[0-9a-f]+, ([A-Za-z_0-9]+)\))");
    static const std::regex button(R"(button (\d+),)");
    std::string line, kind;
    while (std::getline(text, line)) {
        std::smatch match;
        if (std::regex_search(line, match, header)) {
            kind = match[1];
            continue;
        }
        if (kind.empty()) continue;
        if (kind.rfind("Key", 0) == 0 && std::regex_search(line, match, keysym)) {
            events.push_back((kind == "KeyPress" ? "press " : "release ") + match[1].str());
            kind.clear();
        } else if (kind.rfind("Button", 0) == 0 && std::regex_search(line, match, button)) {
            events.push_back((kind == "ButtonPress" ? "button-press " : "button-release ") + match[1].str());
            kind.clear();
        }
    }
    return events;
}

// Whether xev logged a key event of the key code with the keysym, as "93 (keysym 0xfc, udiaeresis)".
bool xevSawKey(const std::string& path, const std::string& key)
{
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str().find("keycode " + key + ")") != std::string::npos;
}

// A key press of a character key (x11vnc adds modifier keys around characters of other levels;
// a release's keysym name depends on the modifiers still down, so releases are counted apart).
bool isCharacterPress(const std::string& event)
{
    return event.rfind("press ", 0) == 0 && event.find("Shift") == std::string::npos &&
           event.find("ISO_Level3") == std::string::npos && event.find("Mode_switch") == std::string::npos;
}

bool isRelease(const std::string& event)
{
    return event.rfind("release ", 0) == 0;
}

bool isButton(const std::string& event)
{
    return event.rfind("button", 0) == 0;
}

struct XevDisplay {
    bool start(VNCTestDisplay::Server server = VNCTestDisplay::Server::X11vnc)
    {
        VNCTestDisplay::Options options;
        options.server = server;
        options.width = 1280;
        options.height = 800;
        if (server == VNCTestDisplay::Server::X11vnc) options.extraArguments = {"-add_keysyms"};
        if (!display.start(options)) return false;
        // Free keys get the characters beyond the US keyboard: x11vnc would add them at their
        // first use and take them away later, and xev may read such a press after the change.
        // Xvnc adds a key for a keysym its keyboard lacks and keeps it.
        if (server == VNCTestDisplay::Server::X11vnc &&
            display.run("xmodmap -e 'keycode 93 = udiaeresis Udiaeresis' -e 'keycode 97 = ssharp' "
                        "-e 'keycode 103 = aogonek Aogonek'",
                        10) != 0)
            return false;
        log = display.folder() + "/xev.log";
        if (!display.spawn(
                {"/bin/sh", "-c",
                 "exec stdbuf -oL xev -geometry 1280x800+0+0 -event keyboard -event button > '" + log + "'"}))
            return false;
        return display.run("xdotool search --sync --name 'Event Tester'", 10) == 0;
    }
    // Waits (bounded) until the filtered events of xev's log number as many as asked.
    std::vector<std::string> events(const std::function<bool(const std::string&)>& wanted, size_t count)
    {
        auto filtered = [&] {
            std::vector<std::string> out;
            for (const std::string& event : xevEvents(log))
                if (wanted(event)) out.push_back(event);
            return out;
        };
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        std::vector<std::string> found = filtered();
        while (found.size() < count && std::chrono::steady_clock::now() < end) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            found = filtered();
        }
        return found;
    }
    std::string pointer()
    {
        std::string out;
        display.run("xdotool getmouselocation", 10, &out);
        return out;
    }

    VNCTestDisplay display;
    std::string log;
};

} // namespace

TEST(RFBConnectionInputLive, KeysTextPointerWheelAndCapsLockReachTheXServer)
{
    for (const std::string& tool : VNCTestDisplay::missingTools(VNCTestDisplay::Server::X11vnc))
        HALVANE_REQUIRE_TOOL(tool);
    HALVANE_REQUIRE_TOOL("xev");
    HALVANE_REQUIRE_TOOL("xdotool");
    HALVANE_REQUIRE_TOOL("xmodmap");
    XevDisplay x;
    ASSERT_TRUE(x.start()) << x.display.error();
    LogCapture logs;
    InputSession session(x.display.port(),
                         [](RFBSettings* entry) { entry->setServerType(ystr("x11vnc").get()); });
    ASSERT_TRUE(session.startAndShow());
    HVRemoteConnection* c = session.connection.get();
    EXPECT_EQ(c->keyboardKind(), 1);

    // Clamped to the 1280 x 800 screen; the pointer then rests over xev's window for the keys.
    ASSERT_EQ(c->sendPointerEvent(0, -5, 10000), 0);
    std::string where;
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while ((where = x.pointer()).rfind("x:0 y:799 ", 0) != 0 && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(where.rfind("x:0 y:799 ", 0), 0u) << where;

    // x11vnc learns the keys given above at its next look at the keyboard mapping: until then
    // it would add keys of its own. Probe with "ü" until it takes the given key.
    size_t probes = 0;
    for (; probes < 100 && !xevSawKey(x.log, "93 (keysym 0xfc, udiaeresis"); ++probes) {
        ASSERT_EQ(c->sendString(ystr("ü").get()), 0);
        ASSERT_EQ(x.events(isCharacterPress, probes + 1).size(), probes + 1);
    }
    ASSERT_TRUE(xevSawKey(x.log, "93 (keysym 0xfc, udiaeresis"));

    // "A" typed as a key with its characters.
    EXPECT_EQ(c->sendKeyWithCharacters(0x41, ystr("A").get(), true, false), 0);
    EXPECT_EQ(c->sendKeyWithCharacters(0x41, ystr("A").get(), false, false), 0);
    // Characters already sent by other means are not sent again.
    EXPECT_EQ(c->sendKeyWithCharacters(0x42, ystr("B").get(), true, true), 0);
    // Text beyond ASCII, each character as its own keysym.
    EXPECT_EQ(c->sendString(ystr("Grüße @ ą").get()), 0);
    // Caps Lock with the given down flag.
    EXPECT_EQ(c->changeCapsLockState(true, true, false), 0);
    EXPECT_EQ(c->changeCapsLockState(false, true, false), 0);
    const std::vector<std::string> typed = {
        "press A",     "press G",  "press r",     "press udiaeresis", "press ssharp",   "press e",
        "press space", "press at", "press space", "press aogonek",    "press Caps_Lock"};
    std::vector<std::string> presses = x.events(isCharacterPress, probes + typed.size());
    ASSERT_GE(presses.size(), probes);
    EXPECT_EQ(std::vector<std::string>(presses.begin() + probes, presses.end()), typed);
    // Every press has its release.
    const size_t pressCount =
        x.events([](const std::string& e) { return e.rfind("press ", 0) == 0; }, 0).size();
    EXPECT_EQ(x.events(isRelease, pressCount).size(), pressCount);

    // Wheel: 4, 4, 4 make one click up after the third and keep 2; -25 two clicks down, keeping -5.
    EXPECT_EQ(c->sendScroll(100, 100, 0, 4), 0);
    EXPECT_EQ(c->sendScroll(100, 100, 0, 4), 0);
    EXPECT_FLOAT_EQ(session.rfb->wheelAccumulator(), 8);
    EXPECT_EQ(c->sendScroll(100, 100, 7, 4), 0);
    EXPECT_FLOAT_EQ(session.rfb->wheelAccumulator(), 2);
    EXPECT_EQ(c->sendScroll(100, 100, 0, -2), 0);
    EXPECT_EQ(c->sendScroll(100, 100, 0, -25), 0);
    EXPECT_FLOAT_EQ(session.rfb->wheelAccumulator(), -5);
    std::vector<std::string> buttons = x.events(isButton, 6);
    EXPECT_EQ(buttons, (std::vector<std::string>{"button-press 4", "button-release 4", "button-press 5",
                                                 "button-release 5", "button-press 5", "button-release 5"}));

    // The key logs tell the direction only.
    EXPECT_TRUE(logs.contains("RFBConnection", kYLogLevelDebug, "Sending plain key <REDACTED>, down 1."));
    EXPECT_TRUE(logs.contains("RFBConnection", kYLogLevelDebug, "Sending plain key <REDACTED>, down 0."));
    for (const LogRecord& record : logs.records()) {
        EXPECT_EQ(record.message.find("Grüße"), std::string::npos) << record.message;
        EXPECT_EQ(record.message.find("0x41"), std::string::npos) << record.message;
    }
}

TEST(RFBConnectionInputLive, XvncTypesShiftedKeysAndCharactersBeyondLatin1AsTyped)
{
    for (const std::string& tool : VNCTestDisplay::missingTools(VNCTestDisplay::Server::Xvnc))
        HALVANE_REQUIRE_TOOL(tool);
    HALVANE_REQUIRE_TOOL("xev");
    HALVANE_REQUIRE_TOOL("xdotool");
    XevDisplay x;
    ASSERT_TRUE(x.start(VNCTestDisplay::Server::Xvnc)) << x.display.error();
    InputSession session(x.display.port());
    ASSERT_TRUE(session.startAndShow());
    HVRemoteConnection* c = session.connection.get();
    ASSERT_EQ(c->sendPointerEvent(0, 640, 400), 0);

    // Keys as the raw keyboard sends them: Shift, then the key's own keysym. Shift+A Shift+B, then
    // ":" and "X" with Shift let go before the key it shifted.
    auto key = [&](uint32_t keysym) {
        EXPECT_EQ(c->sendKeyWithCharacters(keysym, nullptr, true, false), 0);
        EXPECT_EQ(c->sendKeyWithCharacters(keysym, nullptr, false, false), 0);
    };
    constexpr uint32_t kShift = 0xFFE1;
    EXPECT_EQ(c->sendKeyWithCharacters(kShift, nullptr, true, false), 0);
    key('a');
    key('b');
    EXPECT_EQ(c->sendKeyWithCharacters(kShift, nullptr, false, false), 0);
    EXPECT_EQ(c->sendKeyWithCharacters(kShift, nullptr, true, false), 0);
    EXPECT_EQ(c->sendKeyWithCharacters(';', nullptr, true, false), 0);
    EXPECT_EQ(c->sendKeyWithCharacters(kShift, nullptr, false, false), 0);
    EXPECT_EQ(c->sendKeyWithCharacters(';', nullptr, false, false), 0);
    EXPECT_EQ(c->sendKeyWithCharacters(kShift, nullptr, true, false), 0);
    key('x');
    EXPECT_EQ(c->sendKeyWithCharacters(kShift, nullptr, false, false), 0);
    // Text: each character as the keysym X defines for it.
    EXPECT_EQ(c->sendString(ystr("€Œ‘’“”—中").get()), 0);

    const std::vector<std::string> typed = {"press A",
                                            "press B",
                                            "press colon",
                                            "press X",
                                            "press EuroSign",
                                            "press OE",
                                            "press leftsinglequotemark",
                                            "press rightsinglequotemark",
                                            "press leftdoublequotemark",
                                            "press rightdoublequotemark",
                                            "press emdash",
                                            "press U4E2D"};
    EXPECT_EQ(x.events(isCharacterPress, typed.size()), typed);
    // Nothing stays held: every press has its release.
    const size_t presses = x.events([](const std::string& e) { return e.rfind("press ", 0) == 0; }, 0).size();
    EXPECT_EQ(x.events(isRelease, presses).size(), presses);
}
