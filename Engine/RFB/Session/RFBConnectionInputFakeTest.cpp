// The session's input and live settings against the fake server, which decrypts the encrypted
// events with the event key it agreed: the keyboard type and Mac key code, the time delta, which
// security types encrypt the pointer, the Apple button order and key substitutions, typing in
// the entry's layout, Caps Lock held while on, the gesture kinds, a quality change, keys and text
// by the server's kind, and what input does while the session cannot send.

#include "Engine/RFB/Session/RFBConnectionInputTestSupport.h"
#include "RizuDuvadudova/YLog.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <regex>

using namespace halvane::test;

namespace {

std::function<void(RFBSettings*)> appleEntry(int32_t security,
                                             const std::function<void(RFBSettings*)>& more = {})
{
    return [security, more](RFBSettings* entry) {
        entry->setServerType(ystr("apple").get());
        entry->setSecurityType(security);
        if (security == 30) entry->setAppleUsername(ystr("user").get(), ystr("secret").get());
        if (more) more(entry);
    };
}

// Reads "EKEY flag down keysym td kbd code" or "EPOINTER mask x y td" into its numbers.
std::vector<long long> numbersOf(const std::string& line)
{
    std::vector<long long> out;
    size_t at = line.find(' ');
    while (at != std::string::npos) {
        size_t next = line.find(' ', at + 1);
        std::string word = line.substr(at + 1, next == std::string::npos ? std::string::npos : next - at - 1);
        out.push_back(std::strtoll(word.c_str(), nullptr, 16 * (out.size() == 2 && line[1] == 'K')));
        at = next;
    }
    return out;
}

// Whether the text holds the number as a word of its own (a port such as 46606 does not hold
// 4660, an address such as 0x62a0 does not hold 0x62).
bool holdsNumber(const std::string& text, const std::string& number)
{
    return std::regex_search(text, std::regex("(^|[^0-9A-Za-z])" + number + "($|[^0-9A-Za-z])"));
}

#define REQUIRE_FAKE(fake)                                                                                   \
    do {                                                                                                     \
        HALVANE_REQUIRE_TOOL("python3");                                                                     \
        ASSERT_TRUE((fake).error.empty()) << (fake).error;                                                   \
    } while (0)

} // namespace

TEST(RFBConnectionInputFake, EncryptedEventsFollowTheSecurityType)
{
    struct Case {
        int32_t security;
        bool pointerEncrypted;
    };
    for (const Case& c : {Case{30, true}, Case{31, false}, Case{32, true}}) {
        SCOPED_TRACE(c.security);
        AppleInputFake fake(c.security, "-");
        REQUIRE_FAKE(fake);
        LogCapture logs;
        const auto begin = std::chrono::steady_clock::now();
        InputSession session(fake.port, appleEntry(c.security));
        ASSERT_TRUE(session.startAndShow()) << fake.output();
        // Type 31 encrypts the keys but not the pointer, and does not count as encrypted input.
        EXPECT_EQ(session.connection->isInputEncrypted(), c.pointerEncrypted);

        // The keysym's Mac key code with keyboard type 44; the caller's own type and code; and a
        // keysym without a Mac key, sent with type 0.
        ASSERT_EQ(session.connection->sendKeyEvent(0x62, true, 0, 0), 0);
        const auto first = std::chrono::steady_clock::now();
        ASSERT_EQ(session.connection->sendKeyEvent(0x62, false, 7, 99), 0);
        const auto second = std::chrono::steady_clock::now();
        ASSERT_EQ(session.connection->sendKeyEvent(0x1234, true, 0, 0), 0);
        // Right button (bit 2) goes out as bit 1 on an Apple server, and middle as bit 2.
        ASSERT_EQ(session.connection->sendPointerEvent(4, 10, 20), 0);
        ASSERT_EQ(session.connection->sendPointerEvent(2, 11, 21), 0);
        const std::string lastPointer = c.pointerEncrypted ? "EPOINTER 4 11 21" : "POINTER 4 11 21";
        ASSERT_TRUE(fake.daemon.waitForContent("output.log", [&](const std::string& text) {
            return text.find(lastPointer) != std::string::npos;
        })) << fake.output();

        std::vector<std::string> keys = fake.linesStartingWith("EKEY");
        ASSERT_EQ(keys.size(), 3u) << fake.output();
        std::vector<long long> down = numbersOf(keys[0]), up = numbersOf(keys[1]),
                               unknown = numbersOf(keys[2]);
        EXPECT_EQ(down, (std::vector<long long>{1, 1, 0x62, down[3], 44, 11})) << keys[0];
        EXPECT_EQ(up, (std::vector<long long>{1, 0, 0x62, up[3], 7, 99})) << keys[1];
        EXPECT_EQ(unknown, (std::vector<long long>{0, 1, 0x1234, unknown[3], 0, 0})) << keys[2];
        // Microseconds since the previous input event (the first: since the connection began).
        using us = std::chrono::microseconds;
        EXPECT_GT(down[3], 0);
        EXPECT_LE(down[3], std::chrono::duration_cast<us>(first - begin).count());
        EXPECT_LE(up[3], std::chrono::duration_cast<us>(second - begin).count() -
                             std::chrono::duration_cast<us>(first - begin).count() + down[3]);
        EXPECT_TRUE(logs.contains("RFBConnection", kYLogLevelDebug,
                                  "failed to convert xk <REDACTED> to mac virtual key code"));

        if (c.pointerEncrypted) {
            std::vector<std::string> pointers = fake.linesStartingWith("EPOINTER");
            ASSERT_EQ(pointers.size(), 2u) << fake.output();
            EXPECT_EQ(pointers[0].rfind("EPOINTER 2 10 20 ", 0), 0u) << pointers[0];
            EXPECT_TRUE(fake.linesStartingWith("POINTER").empty());
        } else {
            EXPECT_EQ(fake.linesStartingWith("POINTER"),
                      (std::vector<std::string>{"POINTER 2 10 20", "POINTER 4 11 21"}));
            EXPECT_TRUE(fake.linesStartingWith("EPOINTER").empty());
        }
        EXPECT_TRUE(fake.linesStartingWith("KEY").empty());
        for (const LogRecord& record : logs.records()) {
            EXPECT_FALSE(holdsNumber(record.message, "0x62")) << record.message;
            EXPECT_FALSE(holdsNumber(record.message, "4660")) << record.message;
        }
    }
}

TEST(RFBConnectionInputFake, AppleKeysLayoutTextAndCapsLock)
{
    AppleInputFake fake(1, "-");
    REQUIRE_FAKE(fake);
    InputSession session(fake.port, appleEntry(1, [](RFBSettings* entry) {
                             entry->setServerKeyboardLayout(ystr("de_DE").get());
                         }));
    ASSERT_TRUE(session.startAndShow()) << fake.output();
    EXPECT_EQ(session.connection->keyboardKind(), 0);
    // Insert becomes Help and Home becomes Begin.
    EXPECT_EQ(session.connection->sendKeyWithCharacters(0xFF63, nullptr, true, false), 0);
    EXPECT_EQ(session.connection->sendKeyWithCharacters(0xFF63, nullptr, false, false), 0);
    EXPECT_EQ(session.connection->sendKeyWithCharacters(0xFF50, nullptr, true, false), 0);
    EXPECT_EQ(session.connection->sendKeyWithCharacters(0xFF50, nullptr, false, false), 0);
    // "@" on a German Mac keyboard is Option (Meta_L) with "l".
    EXPECT_EQ(session.connection->sendString(ystr("@").get()), 0);
    // Caps Lock is held down while it is on: a second "on" sends nothing.
    EXPECT_EQ(session.connection->changeCapsLockState(true, true, false), 0);
    EXPECT_EQ(session.connection->changeCapsLockState(false, true, false), 0);
    EXPECT_EQ(session.connection->changeCapsLockState(true, false, false), 0);
    ASSERT_TRUE(fake.waitForLine("KEY 0 ffe5")) << fake.output();
    EXPECT_EQ(fake.linesStartingWith("KEY"),
              (std::vector<std::string>{"KEY 1 ff6a", "KEY 0 ff6a", "KEY 1 ff58", "KEY 0 ff58", "KEY 1 ffe7",
                                        "KEY 1 6c", "KEY 0 6c", "KEY 0 ffe7", "KEY 1 ffe5", "KEY 0 ffe5"}));
}

TEST(RFBConnectionInputFake, GesturesNeedTheGestureCommand)
{
    for (const char* commands : {"23", "-"}) {
        SCOPED_TRACE(commands);
        const bool supported = commands[0] == '2';
        AppleInputFake fake(1, commands);
        REQUIRE_FAKE(fake);
        InputSession session(fake.port, appleEntry(1));
        ASSERT_TRUE(session.startAndShow()) << fake.output();
        MHVAppleGestures* gestures = YCastPtr<MHVAppleGestures>(session.connection.get());
        ASSERT_TRUE(gestures);
        EXPECT_EQ(gestures->appleGesturesSupported(), supported);
        const YResult expected = supported ? 0 : -1;
        EXPECT_EQ(gestures->sendAppleGestureStart(1, 2, 3), expected);
        EXPECT_EQ(gestures->sendAppleGestureLookup(2, 3), expected);
        EXPECT_EQ(gestures->sendAppleGestureMagnify(2, 3, 0.5), expected);
        EXPECT_EQ(gestures->sendAppleGesturePageSwipe(MHVAppleGestures::AppleSwipe{}), expected);
        EXPECT_EQ(gestures->sendAppleGestureRotation(2, 3, 45.0), expected);
        EXPECT_EQ(gestures->sendAppleGesture8(MHVAppleGestures::AppleGesture8{}), expected);
        EXPECT_EQ(gestures->sendAppleGesture11(std::array<uint32_t, 15>{}), expected);
        EXPECT_EQ(gestures->sendAppleGestureSmartMagnify(2, 3), expected);
        EXPECT_EQ(gestures->sendAppleGestureEnd(1, 2, 3), expected);
        // A key after them shows that everything before it has arrived.
        ASSERT_EQ(session.connection->sendKeyEvent(0x61, true, 0, 0), 0);
        ASSERT_TRUE(fake.waitForLine("KEY 1 61")) << fake.output();
        std::vector<std::string> expectedLines;
        if (supported)
            expectedLines = {"GESTURE 1 16", "GESTURE 7 12",  "GESTURE 3 20", "GESTURE 6 52", "GESTURE 5 20",
                             "GESTURE 8 36", "GESTURE 11 58", "GESTURE 4 12", "GESTURE 2 16"};
        EXPECT_EQ(fake.linesStartingWith("GESTURE"), expectedLines);
    }
}

TEST(RFBConnectionInputFake, QualityChangeSendsEncodingsPixelFormatAndFullUpdate)
{
    AppleInputFake fake(1, "-");
    REQUIRE_FAKE(fake);
    InputSession session(fake.port, appleEntry(1, [](RFBSettings* entry) {
                             entry->setAppleServer10_4(true);
                             entry->setAppleQualityLevel(ystr("apple.qualityLevelMedium").get());
                         }));
    ASSERT_TRUE(session.startAndShow()) << fake.output();
    ASSERT_EQ(fake.linesStartingWith("PIXELFORMAT"), (std::vector<std::string>{"PIXELFORMAT 16"}));
    // The session turns continuous updates on after its first frame is shown; a change made before
    // that (a loaded machine) has none to turn off.
    ASSERT_TRUE(fake.waitForLine("AUTOUPDATE 0")) << fake.output();

    YSmartPtr<RFBSettings> changed = session.copy();
    changed->setAppleQualityLevel(ystr("apple.qualityLevelHigh").get());
    session.connection->applyLiveSettings(changed.get());
    ASSERT_TRUE(session.recorder->waitUntil([&] { return session.recorder->settingsCount() == 1; }));
    ASSERT_TRUE(fake.waitForLine("PIXELFORMAT 32")) << fake.output();
    ASSERT_TRUE(fake.daemon.waitForContent("output.log", [](const std::string& text) {
        size_t at = text.find("PIXELFORMAT 32\n");
        return at != std::string::npos && text.find("UPDATE 0\n", at) != std::string::npos;
    })) << fake.output();

    // After the first frame: the new encodings, then the pixel format, then a full update.
    std::vector<std::string> encodings = fake.linesStartingWith("ENCODINGS");
    ASSERT_EQ(encodings.size(), 2u) << fake.output();
    std::vector<int32_t> expected = {1011, 1002, 6, 16};
    std::vector<int32_t> list = RFBConnection::encodingsFor(changed.get(), false);
    std::string wanted = "ENCODINGS ";
    for (int32_t n : list)
        wanted += std::to_string(n) + ",";
    EXPECT_EQ(std::vector<int32_t>(list.begin(), list.begin() + 4), expected);
    EXPECT_EQ(encodings[1].rfind(wanted, 0), 0u) << encodings[1];
    // Continuous updates, which the entry asks for, are turned off before the pixel format
    // changes (and on again later).
    std::vector<std::string> after;
    for (const std::string& line : fake.linesStartingWith("", encodings[1]))
        if (line != "UPDATE 1" && line != "AUTOUPDATE 0") after.push_back(line);
    ASSERT_GE(after.size(), 3u) << fake.output();
    EXPECT_EQ(after[0], "AUTOUPDATE 4294967295");
    EXPECT_EQ(after[1], "PIXELFORMAT 32");
    EXPECT_EQ(after[2], "UPDATE 0");

    // The display type: the hardware display is command 1, any other 0.
    const char* types[] = {"apple.virtualDisplay", "apple.hardwareDisplay"};
    for (int32_t i = 0; i < 2; ++i) {
        YSmartPtr<RFBSettings> display = session.copy();
        display->setAppleDisplayType(ystr(types[i]).get());
        session.connection->applyLiveSettings(display.get());
        ASSERT_TRUE(session.recorder->waitUntil([&] { return session.recorder->settingsCount() == 2 + i; }));
    }
    ASSERT_TRUE(fake.waitForLine("VISIBILITY2 1")) << fake.output();
    EXPECT_EQ(fake.linesStartingWith("VISIBILITY2"),
              (std::vector<std::string>{"VISIBILITY2 0", "VISIBILITY2 1"}));
}

TEST(RFBConnectionInputFake, EncryptedTypeWithoutEventKeyWritesNothing)
{
    AppleInputFake fake(1, "-");
    REQUIRE_FAKE(fake);
    InputSession session(fake.port, appleEntry(1));
    ASSERT_TRUE(session.startAndShow()) << fake.output();
    // A stored Apple type on a connection that agreed no event key: refused, nothing written.
    session.rfb->setSecurityChoice(32, nullptr, nullptr, false);
    EXPECT_EQ(session.connection->sendKeyEvent(0x61, true, 0, 0), kYResultNotReady);
    EXPECT_EQ(session.connection->sendPointerEvent(1, 5, 5), kYResultNotReady);
    session.rfb->setSecurityChoice(1, nullptr, nullptr, false);
    ASSERT_EQ(session.connection->sendKeyEvent(0x62, true, 0, 0), 0);
    ASSERT_TRUE(fake.waitForLine("KEY 1 62")) << fake.output();
    EXPECT_EQ(fake.linesStartingWith("KEY"), (std::vector<std::string>{"KEY 1 62"}));
    EXPECT_TRUE(fake.linesStartingWith("EVENT").empty());
    EXPECT_TRUE(fake.linesStartingWith("OTHER").empty());
}

TEST(RFBConnectionInputFake, InputWhileReconnectingIsRefused)
{
    AppleInputFake fake(1, "23", true);
    REQUIRE_FAKE(fake);
    InputSession session(fake.port, appleEntry(1), 0x8);
    ASSERT_TRUE(session.startAndShow()) << fake.output();
    ASSERT_TRUE(session.recorder->waitUntil([&] { return session.recorder->reconnectCount() > 0; }));
    RFBConnection* rfb = session.rfb;
    EXPECT_EQ(rfb->sendKeyEvent(0x61, true, 0, 0), -1504);
    EXPECT_EQ(rfb->sendPointerEvent(1, 5, 5, false), -1504);
    EXPECT_EQ(rfb->sendScroll(5, 5, 0, 30), -1504);
    EXPECT_EQ(rfb->sendString(ystr("a").get()), -1504);
    EXPECT_EQ(rfb->sendKeyWithCharacters(0x61, ystr("a").get(), true, false), -1504);
    EXPECT_EQ(rfb->changeCapsLockState(true, true, false), -1504);
    EXPECT_EQ(rfb->sendAppleGestureSmartMagnify(1, 1), -1504);
    EXPECT_EQ(rfb->wheelAccumulator(), 0.0f);
}

TEST(RFBConnectionInputFake, KeyboardIsANSIUnlessTheEntrySaysISO)
{
    struct Case {
        const char* type;
        bool ansi;
    } cases[] = {{nullptr, true}, {"vnc.keyboardTypeANSI", true}, {"vnc.keyboardTypeISO", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type ? c.type : "unset");
        vncsession::LoopbackSession session(
            5900,
            [&](RFBSettings* e) {
                if (c.type) e->setValueForKey(ystr(c.type).get(), ystr("vnc.keyboardType").get());
            },
            0);
        ASSERT_TRUE(session.rfb);
        EXPECT_EQ(session.rfb->isKeyboardANSI(), c.ansi);
    }
}

TEST(RFBConnectionInputFake, KeysAndTextFollowTheServerKind)
{
    struct Case {
        const char* name;
        std::function<void(RFBSettings*)> entry;
        std::function<void(HVRemoteConnection*)> send;
        std::vector<std::string> keys;
    };
    const std::vector<Case> cases = {
        {"ultra: a shifted key as its US counterpart",
         [](RFBSettings* e) { e->setServerType(ystr("ultra").get()); },
         [](HVRemoteConnection* c) {
             c->sendKeyEvent(0xFFE1, true, 0, 0);
             c->sendKeyWithCharacters(0x31, ystr("!").get(), true, false);
             c->sendKeyEvent(0xFFE1, false, 0, 0);
             c->sendKeyWithCharacters(0x31, ystr("1").get(), true, false);
         },
         {"KEY 1 ffe1", "KEY 1 21", "KEY 0 ffe1", "KEY 1 31"}},
        {"unicode mode: the first character, nothing when already sent",
         [](RFBSettings* e) { e->setVncKeyboardMode(ystr("vnc.keyboardModeUnicode").get()); },
         [](HVRemoteConnection* c) {
             c->sendKeyWithCharacters(0x65, ystr("é").get(), true, false);
             c->sendKeyWithCharacters(0x65, ystr("é").get(), false, true);
             c->sendKeyWithCharacters(0xFF0D, nullptr, true, false);
         },
         {"KEY 1 e9", "KEY 1 ff0d"}},
        {"other servers: the given keysym, text by keysym",
         [](RFBSettings* e) {
             e->setVncKeyboardMode(ystr("vnc.keyboardModeKeysyms").get());
             e->setServerKeyboardLayout(ystr("ru_RU").get());
         },
         [](HVRemoteConnection* c) {
             c->sendKeyWithCharacters(0x65, ystr("é").get(), true, false);
             // The rouble sign has no named keysym: X's keysym of the Unicode character.
             c->sendString(ystr("₽").get());
             c->sendKeyEvent(0xFFE1, true, 0, 0);
             c->sendString(ystr("1").get());
             c->sendKeyEvent(0xFFE1, false, 0, 0);
         },
         {"KEY 1 65", "KEY 1 10020bd", "KEY 0 10020bd", "KEY 1 ffe1", "KEY 1 21", "KEY 0 21", "KEY 0 ffe1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AppleInputFake fake(1, "-", false, true);
        REQUIRE_FAKE(fake);
        InputSession session(fake.port, c.entry);
        ASSERT_TRUE(session.startAndShow()) << fake.output();
        c.send(session.connection.get());
        // Escape last: once it arrived, everything before it has.
        ASSERT_EQ(session.connection->sendKeyEvent(0xFF1B, true, 0, 0), 0);
        ASSERT_TRUE(fake.waitForLine("KEY 1 ff1b")) << fake.output();
        std::vector<std::string> expected = c.keys;
        expected.push_back("KEY 1 ff1b");
        EXPECT_EQ(fake.linesStartingWith("KEY"), expected);
    }
}
