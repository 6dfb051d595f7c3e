// The RemoteApp channel through the channel manager: server orders from an encoder written from
// the channel's description (Tests/RDPPeer/rail_pdus.py), the client's answers decoded by the same
// script, and the events that go to the session and come from it.

#include "RDP/channels/rdpRailOrder.h"

#include "RDP/channels/railPlugin.h"
#include "RDP/channels/RDPChanMan.h"
#include "RDP/core/RdpConnectionTestSupport.h"
#include "RDP/update/RdpSettings.h"
#include "RDP/encoding/RailHelpers.h"

#include "RizuDuvadudova/YLog.h"
#include "Tests/Support/ExternalCommand.h"
#include "Tests/Support/ExternalTool.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/SourcePath.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

using halvane::test::LogCapture;

// Each write of the channel as one hex string. It is global because the sender is a plain function
// with no context argument, so SetUp clears what an earlier test left.
std::vector<std::string> rdpRailOrderTestSent;

// Takes the place of the connection's sender: it records the bytes and reports success, so nothing
// leaves the process.
bool rdpRailOrderTestSender(rdpInstance*, uint16_t, const uint8_t* data, uint64_t length)
{
    rdpRailOrderTestSent.push_back(halvane::test::hex(data, length));
    return true;
}

std::string rdpRailOrderTestScript()
{
    return "/usr/bin/python3 " + halvane::test::sourcePath("Tests/RDPPeer/rail_pdus.py").string();
}

// The script prints three words per order; the first is read and dropped, the other two are the
// name and the bytes in hex. If the script prints nothing the map is empty, which SetUp refuses.
std::map<std::string, std::vector<uint8_t>> rdpRailOrderTestFixtures()
{
    std::istringstream lines(halvane::test::runOnBytes(rdpRailOrderTestScript() + " fixtures", {}));
    std::map<std::string, std::vector<uint8_t>> orders;
    std::string word, name, text;
    while (lines >> word >> name >> text) orders[name] = halvane::test::fromHex(text);
    return orders;
}

// Keeps the low byte of each UTF-16 unit, which is enough for the ASCII names used here. The
// length counts bytes, so 22 of them give the 11 characters of "notepad.exe"; an odd last byte is
// left out.
std::string rdpRailOrderTestText(const RAIL_UNICODE_STRING& string)
{
    std::string text;
    for (uint16_t i = 0; i + 1 < string.length; i += 2) text += char(string.string[i]);
    return text;
}

// A connected rail plugin behind a real channel manager. Tests deliver server bytes or post
// session events, then collect what was sent and what was raised; both collectors empty their
// queue, so each check sees just what is new.
class RdpRailOrderTest : public halvane::test::rdp::RdpConnectionTest {
protected:
    void SetUp() override
    {
        RdpConnectionTest::SetUp();
        HALVANE_REQUIRE_TOOL("python3");
        fixtures = rdpRailOrderTestFixtures();
        ASSERT_FALSE(fixtures.empty());
        rdpRailOrderTestSent.clear();
        instance->channelSender = rdpRailOrderTestSender;
        manager = YMake<RDPChanMan>();
        plugin = YMake<railPlugin>(settings);
        ASSERT_EQ(manager->loadPlugin(settings, plugin.get()), 0);
        // The first channel gets 1004, the id that deliver() uses, so the rail plugin has to be
        // the first channel loaded.
        for (uint32_t i = 0; i < settings->staticChannelCount; ++i) settings->staticChannels[i].channelId = 1004 + i;
        manager->postConnect(instance.get());
        // The order context is made in onConnected, so this shows that postConnect reached the
        // plugin.
        ASSERT_TRUE(plugin->orders());
    }
    void TearDown() override
    {
        // gtest runs TearDown even when SetUp stopped early, for example without python3, so the
        // manager may still be null here and in drainEvents.
        if (manager) manager->close(instance.get());
        drainEvents();
        RdpConnectionTest::TearDown();
    }
    void deliver(const std::vector<uint8_t>& bytes)
    {
        // The size is given both as the piece's and as the total, so each fixture arrives as one
        // whole message.
        ASSERT_EQ(manager->receiveData(instance.get(), 1004, bytes.data(), bytes.size(), 3, bytes.size()), 0);
    }
    void deliverNamed(const std::string& name)
    {
        // Checked first because operator[] would add an empty order for a misspelt name, and a
        // test of ignored orders would then pass for nothing.
        ASSERT_EQ(fixtures.count(name), 1u) << name;
        deliver(fixtures[name]);
    }
    // What the channel wrote since the last call, each order decoded by the script.
    std::vector<std::string> sentOrders()
    {
        // The manager gets its turn before the list is read, so that orders still queued reach the
        // sender.
        manager->checkFileDescriptor(instance.get());
        std::string hexLines;
        for (const std::string& order : rdpRailOrderTestSent) hexLines += order + "\n";
        rdpRailOrderTestSent.clear();
        // With nothing sent there is nothing to decode, and the script is not started.
        if (hexLines.empty()) return {};
        std::istringstream lines(
            halvane::test::runOnBytes(rdpRailOrderTestScript() + " decode", std::vector<uint8_t>(hexLines.begin(), hexLines.end())));
        std::vector<std::string> decoded;
        for (std::string line; std::getline(lines, line);) decoded.push_back(line);
        return decoded;
    }
    // The events for the session since the last call; the caller frees them.
    std::vector<RDP_EVENT*> events()
    {
        manager->checkFileDescriptor(instance.get());
        std::vector<RDP_EVENT*> taken;
        while (RDP_EVENT* event = manager->nextEvent()) taken.push_back(event);
        return taken;
    }
    void drainEvents()
    {
        if (!manager) return;
        while (RDP_EVENT* event = manager->nextEvent()) hrdp_event_free(event);
    }
    // The one event expected, of that type, handed to the check and freed.
    template <class Record, class Check> void expectOneEvent(uint16_t type, Check check)
    {
        std::vector<RDP_EVENT*> got = events();
        ASSERT_EQ(got.size(), 1u) << "event " << type;
        EXPECT_EQ(got[0]->eventClass, RDP_EVENT_CLASS_RAIL);
        EXPECT_EQ(got[0]->eventType, type);
        ASSERT_NE(got[0]->userData, nullptr);
        // The record belongs to the event, so the check must finish with it before the event is
        // freed on the next line.
        check(*static_cast<const Record*>(got[0]->userData));
        hrdp_event_free(got[0]);
    }
    // The event carries a clone, so tests can pass records from the stack and change them
    // afterwards. Once sent, the event is no longer the test's: the plugin frees it after
    // processing.
    void post(uint16_t type, const void* record)
    {
        RDP_EVENT* event = rdp_rail_event_new(type, record);
        ASSERT_NE(event, nullptr);
        EXPECT_EQ(manager->sendEvent(event), 0);
    }
    // The settings hold a malloc'd string, hence free and strdup. The order context reads it at
    // launch, so a change takes effect with the next event 8.
    void setProgram(const char* program)
    {
        std::free(settings->remoteApplicationProgram);
        settings->remoteApplicationProgram = program ? strdup(program) : nullptr;
    }

    std::map<std::string, std::vector<uint8_t>> fixtures;
    YSmartPtr<RDPChanMan> manager;
    YSmartPtr<railPlugin> plugin;
};

// Three handshakes on one connection, so this also covers a repeated one. Both kinds get the same
// answer; the flag in the extended one changes nothing but the high-definition state.
TEST_F(RdpRailOrderTest, HandshakesAreAnsweredWithBuildAndStatusThenAskForSystemParameters)
{
    const struct {
        const char* fixture;
        bool highDefinition;
    } cases[] = {{"handshake", false}, {"handshake-ex-plain", false}, {"handshake-ex-hidef", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fixture);
        // A handshake can set this flag but does not clear it; the reset keeps each case
        // independent of those before it.
        plugin->setHighDefinition(false);
        deliverNamed(c.fixture);
        EXPECT_EQ(sentOrders(), (std::vector<std::string>{"Handshake length=8 buildNumber=7600",
                                                          "ClientStatus length=8 flags=0x11"}));
        EXPECT_EQ(plugin->isHighDefinition(), c.highDefinition);
        expectOneEvent<RAIL_SYSPARAM_ORDER>(1, [](const RAIL_SYSPARAM_ORDER& r) {
            EXPECT_EQ(r.params, 0x9Fu);
            EXPECT_FALSE(r.dragFullWindows || r.keyboardCues || r.keyboardPref || r.mouseButtonSwap);
            EXPECT_EQ(r.workArea.right, 1024);
            EXPECT_EQ(r.workArea.bottom, 768);
            EXPECT_EQ(r.highContrast.flags, 0x7Eu);
            EXPECT_EQ(r.highContrast.colorScheme.length, 0);
        });
    }
}

// Checks the sending order of the parameters, which is not the order of their bits, and that the
// program comes last.
TEST_F(RdpRailOrderTest, SystemParametersGoOutInOrderThenTheProgramLaunches)
{
    setProgram("C:\\Windows\\notepad.exe");
    std::free(settings->remoteApplicationWorkDir);
    settings->remoteApplicationWorkDir = strdup("C:\\Users");
    RAIL_SYSPARAM_ORDER record{};
    record.params = 0x9F;
    record.keyboardCues = true;
    record.workArea = RECTANGLE_16{0, 0, 1680, 1050};
    record.highContrast.flags = 0x7E;
    post(8, &record);
    // The lengths add up from the 4-byte header and 4-byte parameter: 9 with a one-byte switch, 16
    // with a rectangle of 8 bytes, 18 with the high-contrast flags and an empty scheme. Execute
    // has 4 + 8 bytes before texts of 46 and 18, which makes 76; each of these two counts its
    // terminator.
    EXPECT_EQ(sentOrders(),
              (std::vector<std::string>{
                  "SysParam length=18 param=0x43 flags=0x7E colorSchemeLength=2 colorScheme=''",
                  "SysParam length=9 param=0x21 value=0", "SysParam length=9 param=0x45 value=0",
                  "SysParam length=9 param=0x25 value=0", "SysParam length=9 param=0x100B value=1",
                  "SysParam length=16 param=0x2F rect=0,0,1680,1050",
                  "Exec length=76 flags=0xC exeOrFile='C:\\\\Windows\\\\notepad.exe\\x00' "
                  "workingDir='C:\\\\Users\\x00' arguments='' lengths=46,18,0"}));

    // The taskbar position has its own bit; a high-contrast scheme travels with its length.
    record.params = 0xC0;
    record.taskbarPos = RECTANGLE_16{0, 1050, 1680, 1080};
    // "HC" in little-endian UTF-16 without a terminator, so the length is 4 bytes.
    const char scheme[] = {'H', 0, 'C', 0};
    ASSERT_TRUE(rail_unicode_string_alloc(&record.highContrast.colorScheme, 4));
    std::memcpy(record.highContrast.colorScheme.string, scheme, 4);
    post(8, &record);
    // Freed before the orders are read: the event made by post() has its own copy of the scheme.
    rail_unicode_string_free(&record.highContrast.colorScheme);
    std::vector<std::string> sent = sentOrders();
    // 0xC0 selects two parameters, high contrast and taskbar position; the third order is the
    // launch, which follows each event 8.
    ASSERT_EQ(sent.size(), 3u);
    // Four bytes of scheme raise the order from 18 to 22 bytes, and the announced length of 6
    // includes the string's 2-byte prefix.
    EXPECT_EQ(sent[0], "SysParam length=22 param=0x43 flags=0x7E colorSchemeLength=6 colorScheme='HC'");
    EXPECT_EQ(sent[1], "SysParam length=16 param=0xF000 rect=0,1050,1680,1080");
}

// The path gets the file flag; the "||" name, a single character and a missing program do not.
TEST_F(RdpRailOrderTest, ExecuteFlagsFollowTheProgramText)
{
    const struct {
        const char* program;
        const char* flags;
    } cases[] = {{"||notepad", "flags=0x8"}, {"C:\\calc.exe", "flags=0xC"}, {"x", "flags=0x8"}, {nullptr, "flags=0x8"}};
    // With params at 0 no system parameter goes out, so the launch is the one order of each round.
    RAIL_SYSPARAM_ORDER record{};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.program ? c.program : "none");
        setProgram(c.program);
        post(8, &record);
        std::vector<std::string> sent = sentOrders();
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_NE(sent[0].find(std::string("Exec ")), std::string::npos) << sent[0];
        EXPECT_NE(sent[0].find(c.flags), std::string::npos) << sent[0];
    }
    // The last case had no program, so the "x" of the case before must be gone from the record.
    EXPECT_EQ(rdpRailOrderTestText(plugin->orders()->exec().exeOrFile), "");
}

// Feeds one order of each kind that becomes an event and checks the copied record, including the
// two screen-saver settings that the context also keeps for itself.
TEST_F(RdpRailOrderTest, EachServerOrderBecomesItsEvent)
{
    deliverNamed("server-sysparam-screensaver");
    expectOneEvent<RAIL_SERVER_SYSPARAM_ORDER>(3, [](const RAIL_SERVER_SYSPARAM_ORDER& r) {
        EXPECT_EQ(r.param, 0x11u);
        EXPECT_TRUE(r.body);
    });
    EXPECT_TRUE(plugin->orders()->sysparam().setScreenSaveActive);
    deliverNamed("server-sysparam-lock");
    expectOneEvent<RAIL_SERVER_SYSPARAM_ORDER>(3, [](const RAIL_SERVER_SYSPARAM_ORDER& r) { EXPECT_EQ(r.param, 0x77u); });
    EXPECT_TRUE(plugin->orders()->sysparam().setScreenSaveSecure);

    deliverNamed("localmovesize-start");
    expectOneEvent<RAIL_LOCALMOVESIZE_ORDER>(5, [](const RAIL_LOCALMOVESIZE_ORDER& r) {
        EXPECT_EQ(r.windowId, 0x20Au);
        EXPECT_TRUE(r.isMoveSizeStart);
        EXPECT_EQ(r.moveSizeType, 9);
        EXPECT_EQ(r.posX, 640);
        EXPECT_EQ(r.posY, 480);
    });
    deliverNamed("localmovesize-end");
    expectOneEvent<RAIL_LOCALMOVESIZE_ORDER>(5, [](const RAIL_LOCALMOVESIZE_ORDER& r) {
        EXPECT_FALSE(r.isMoveSizeStart);
        // Positions are stored as unsigned 16-bit values, so a negative one needs the cast: -20 is
        // held as 65516.
        EXPECT_EQ(int16_t(r.posY), -20);
    });
    deliverNamed("minmaxinfo");
    expectOneEvent<RAIL_MINMAXINFO_ORDER>(4, [](const RAIL_MINMAXINFO_ORDER& r) {
        EXPECT_EQ(r.maxWidth, 1920);
        EXPECT_EQ(r.maxHeight, 1080);
        EXPECT_EQ(int16_t(r.maxPosX), -8);
        EXPECT_EQ(r.minTrackWidth, 112);
        EXPECT_EQ(r.maxTrackHeight, 1104);
    });
    deliverNamed("langbarinfo");
    expectOneEvent<RAIL_LANGBAR_INFO_ORDER>(7, [](const RAIL_LANGBAR_INFO_ORDER& r) { EXPECT_EQ(r.languageBarStatus, 8u); });
    deliverNamed("get-appid-resp");
    expectOneEvent<RAIL_GET_APPID_RESP_ORDER>(6, [](const RAIL_GET_APPID_RESP_ORDER& r) {
        EXPECT_EQ(r.windowId, 0x20Au);
        // The id is UTF-16 seen as bytes, so the second character is at index 2.
        EXPECT_EQ(r.applicationId[0], 'M');
        EXPECT_EQ(r.applicationId[2], 'i');
    });
    deliverNamed("exec-result-not-found");
    expectOneEvent<RAIL_EXEC_RESULT_ORDER>(2, [](const RAIL_EXEC_RESULT_ORDER& r) {
        EXPECT_EQ(r.flags, 8);
        EXPECT_EQ(r.execResult, 5);
        EXPECT_EQ(r.rawResult, 0x80070002u);
        EXPECT_EQ(rdpRailOrderTestText(r.exeOrFile), "notepad.exe");
    });
    deliverNamed("exec-result-ok");
    expectOneEvent<RAIL_EXEC_RESULT_ORDER>(2, [](const RAIL_EXEC_RESULT_ORDER& r) {
        EXPECT_EQ(r.execResult, 0);
        // The record is reused, so this also shows that the name from the previous result does not
        // linger.
        EXPECT_EQ(r.exeOrFile.length, 0);
    });
    EXPECT_EQ(sentOrders(), std::vector<std::string>{}) << "no server order but the handshake is answered";
}

// Covers a cut header, fields cut short, a length beyond the data, a name that passes its order
// and an unknown type. Each must leave no answer and no event behind.
TEST_F(RdpRailOrderTest, CutMalformedAndUnknownOrdersAreIgnored)
{
    LogCapture log;
    for (const char* name : {"cut-header", "cut-handshake", "cut-handshake-ex", "cut-sysparam", "cut-localmovesize",
                             "cut-minmaxinfo", "cut-langbarinfo", "cut-get-appid-resp", "exec-result-6",
                             "exec-result-long-name", "length-past-data", "unknown"}) {
        SCOPED_TRACE(name);
        deliverNamed(name);
        EXPECT_EQ(sentOrders(), std::vector<std::string>{});
        std::vector<RDP_EVENT*> got = events();
        EXPECT_TRUE(got.empty());
        for (RDP_EVENT* event : got) hrdp_event_free(event);
    }
    // The cut extended handshake was dropped before its flags were read.
    EXPECT_FALSE(plugin->isHighDefinition());
    // The text has to match the logged one letter for letter, spelling included.
    EXPECT_TRUE(log.contains("RDPRailOrders", kYLogLevelDebug, "Unknown RAIL PDU order reveived."));
    // The header is logged before the length is checked, so a refused handshake still leaves its
    // line.
    EXPECT_TRUE(log.contains("RDPRailOrders", kYLogLevelDebug, "Received Handshake PDU, length:8"));
}

// Posts event types 10 to 16 in turn and expects one order for each, in the same sequence.
TEST_F(RdpRailOrderTest, TheSessionsWindowActionsBecomeTheirOrders)
{
    LogCapture log;
    RAIL_ACTIVATE_ORDER activate{0x20A, true};
    post(10, &activate);
    // The field is unsigned, so -4 is stored as 65532; the script reads the same 16 bits back as
    // -4.
    RAIL_SYSMENU_ORDER menu{0x20A, 12, uint16_t(-4)};
    post(11, &menu);
    RAIL_SYSCOMMAND_ORDER command{0x20A, 0xF020};
    post(12, &command);
    RAIL_NOTIFY_EVENT_ORDER notify{0x20A, 3, 0x0204};
    post(13, &notify);
    RAIL_WINDOW_MOVE_ORDER move{0x20A, 1240, 0, 1280, 30};
    post(14, &move);
    RAIL_GET_APPID_REQ_ORDER appId{0x20A};
    post(15, &appId);
    RAIL_LANGBAR_INFO_ORDER langBar{0x2};
    post(16, &langBar);
    // Each length is the 4-byte header plus the fields: 9 for a window id and one byte, 16 for
    // three 32-bit values or for an id and four 16-bit edges.
    EXPECT_EQ(sentOrders(), (std::vector<std::string>{
                                "Activate length=9 windowId=0x20A enabled=1",
                                "SysMenu length=12 windowId=0x20A left=12 top=-4",
                                "SysCommand length=10 windowId=0x20A command=0xF020",
                                "NotifyEvent length=16 windowId=0x20A notifyIconId=3 message=0x204",
                                "WindowMove length=16 windowId=0x20A left=1240 top=0 right=1280 bottom=30",
                                "GetAppIdReq length=8 windowId=0x20A",
                                "LangBarInfo length=8 status=0x2",
                            }));
    EXPECT_TRUE(log.contains("RDPRailOrders", kYLogLevelDebug, "Sending Window Move PDU, length:16"));
    EXPECT_EQ(rdp_rail_event_new(9, nullptr), nullptr) << "a launch carries no record to copy";
}

} // namespace
