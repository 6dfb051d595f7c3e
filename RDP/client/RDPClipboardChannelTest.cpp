// The clipboard channel on fixtures from the Python encoder of Tests/RDPPeer (written from the
// protocol's description), over a real channel manager: the messages it writes are decoded by that
// same module, the events it pushes are read back from the manager's session queue.

#include "RDP/client/RDPClipboardChannel.h"
#include "RDP/channels/RDPChanMan.h"
#include "RDP/channels/RDPChanManTestSupport.h"
#include "RDP/client/cliprdrPlugin.h"
#include "RDP/core/RdpChannels.h"
#include "RDP/core/RdpConnectionTestSupport.h"
#include "RDP/update/RdpSettings.h"

#include "RizuDuvadudova/YLog.h"
#include "Tests/Support/ExternalCommand.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/SourcePath.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using halvane::test::LogCapture;
using Bytes = std::vector<uint8_t>;

// Filled by the sender below and emptied by written(). It is file-wide because the sender is a
// plain function with no pointer to the fixture, so SetUp clears what an earlier test left.
std::vector<std::string> rdpClipboardChannelTestWritten;

// Takes the place of the network send. The bytes are copied, so nothing here depends on the buffer
// after the return, and true reports the send as done. The channel id is ignored: messages of
// different channels would land in the same list.
bool rdpClipboardChannelTestSender(rdpInstance*, uint16_t, const uint8_t* data, uint64_t length)
{
    rdpClipboardChannelTestWritten.push_back(std::string(reinterpret_cast<const char*>(data), length));
    return true;
}

std::string rdpClipboardChannelTestScript()
{
    // Callers append the mode with its leading space: " fixtures", " decode" or " decode-long".
    return "/usr/bin/python3 " + halvane::test::sourcePath("Tests/RDPPeer/cliprdr_pdus.py").string();
}

const std::map<std::string, Bytes>& rdpClipboardChannelTestFixtures()
{
    // The script runs once per process, at the first call; later calls return the same map.
    static const std::map<std::string, Bytes> fixtures = [] {
        std::map<std::string, Bytes> out;
        std::istringstream lines(halvane::test::runOnBytes(rdpClipboardChannelTestScript() + " fixtures", {}));
        // The output is read as pairs of words, so neither a name nor its hex may be empty or hold
        // a space. If the script prints nothing the map stays empty, which SetUp checks for.
        std::string name, hex;
        while (lines >> name >> hex) out[name] = halvane::test::fromHex(hex);
        return out;
    }();
    return fixtures;
}

// A client message as the encoder's module reads it (one line of JSON).
std::string rdpClipboardChannelTestDecode(const std::string& message, bool longNames)
{
    // The mode has to come from the caller: a format list does not say in itself whether its names
    // are long or short, as that was settled by the capabilities.
    return halvane::test::trimmed(halvane::test::runOnBytes(
        rdpClipboardChannelTestScript() + (longNames ? " decode-long" : " decode"), Bytes(message.begin(), message.end())));
}

// One event pushed to the session, as text: "type" plus its payload.
std::string rdpClipboardChannelTestDescribe(RDP_EVENT* event)
{
    std::ostringstream out;
    // A type without a branch below, such as 1, gives just its number.
    out << event->eventType;
    if (event->eventType == 2) {
        auto* list = reinterpret_cast<RDP_CB_FORMAT_LIST_EVENT*>(event);
        out << " [";
        // Numbers are joined in hex, so 13 and 0xD010 with 72 raw bytes read "2 [d,d010] raw 72".
        for (uint16_t i = 0; i < list->num_formats; ++i) out << (i ? "," : "") << std::hex << list->formats[i];
        // std::hex sticks to the stream; without std::dec the size would come out in hex too.
        out << std::dec << "] raw " << list->raw_format_data_size;
    } else if (event->eventType == 3) {
        out << " " << reinterpret_cast<RDP_CB_DATA_REQUEST_EVENT*>(event)->format;
    } else if (event->eventType == 4) {
        auto* response = reinterpret_cast<RDP_CB_DATA_RESPONSE_EVENT*>(event);
        out << " " << response->size << (response->data ? " data" : " none");
    }
    // Frees the event after its last read, so an event can be described only once and must not be
    // used by the caller afterwards.
    hrdp_event_free(event);
    return out.str();
}

// The list in its session form, type 2. The tests hand it to processEvent() and do not free it
// themselves.
RDP_EVENT* rdpClipboardChannelTestList(const std::vector<uint32_t>& formats)
{
    auto* event = reinterpret_cast<RDP_CB_FORMAT_LIST_EVENT*>(hrdp_event_new(RDP_EVENT_CLASS_CLIPRDR, 2, nullptr, nullptr));
    // The 4 spare bytes keep the request above zero for an empty list, as malloc(0) may return
    // null.
    event->formats = static_cast<uint32_t*>(std::malloc(4 * formats.size() + 4));
    // An empty vector's data() may be null, which memcpy does not allow even for 0 bytes.
    if (!formats.empty()) std::memcpy(event->formats, formats.data(), 4 * formats.size());
    event->num_formats = uint16_t(formats.size());
    return &event->event;
}

// Type 3: given to processEvent(), it goes out as a data request, message type 4, for this format.
RDP_EVENT* rdpClipboardChannelTestRequest(uint32_t format)
{
    auto* event = reinterpret_cast<RDP_CB_DATA_REQUEST_EVENT*>(hrdp_event_new(RDP_EVENT_CLASS_CLIPRDR, 3, nullptr, nullptr));
    event->format = format;
    return &event->event;
}

// Type 4. An empty string leaves the data fields as the new event has them, and the channel then
// sends a failure (flags 2) where "ab" goes out with flags 1.
RDP_EVENT* rdpClipboardChannelTestResponse(const std::string& data)
{
    auto* event = reinterpret_cast<RDP_CB_DATA_RESPONSE_EVENT*>(hrdp_event_new(RDP_EVENT_CLASS_CLIPRDR, 4, nullptr, nullptr));
    if (!data.empty()) {
        event->data = static_cast<BYTE*>(std::malloc(data.size()));
        std::memcpy(event->data, data.data(), data.size());
        event->size = uint32_t(data.size());
    }
    return &event->event;
}

// Runs the clipboard channel over a real manager whose sends end in the list above. A test first
// calls openPlainChannel() or connectWith(), then feeds server messages or local events, and takes
// the results through written() and events(), which pump the manager themselves.
class RDPClipboardChannelTest : public halvane::test::rdp::RdpConnectionTest {
protected:
    void SetUp() override
    {
        // The base goes first, since the instance used below comes from it.
        RdpConnectionTest::SetUp();
        ASSERT_FALSE(rdpClipboardChannelTestFixtures().empty()) << "the fixture encoder did not run";
        rdpClipboardChannelTestWritten.clear();
        instance->channelSender = rdpClipboardChannelTestSender;
        manager = YMake<RDPChanMan>();
    }
    void TearDown() override
    {
        // The manager is closed while the instance it is given still exists, hence before the
        // base's teardown.
        manager->close(instance.get());
        RdpConnectionTest::TearDown();
    }
    void connectWith(RDPSVCPlugin* plugin)
    {
        ASSERT_EQ(manager->loadPlugin(settings, plugin), 0);
        // Ids that a server would assign: the first channel gets 1004, the next 1005. They are set
        // after loading and before postConnect(), and the plugin test receives on 1004.
        for (uint32_t i = 0; i < settings->staticChannelCount; ++i) settings->staticChannels[i].channelId = 1004 + i;
        manager->postConnect(instance.get());
    }
    void openPlainChannel()
    {
        plugin = YMake<halvane::test::rdp::RecordingSVCPlugin>("cliprdr", false);
        connectWith(plugin.get());
        // The channel sits on a recording plugin, so the tests call its receive() and
        // processEvent() directly, on their own thread.
        channel = YMake<RDPClipboardChannel>(plugin.get());
    }
    void feed(const char* fixture)
    {
        // at() throws for a name the encoder did not print, so a mistyped fixture fails the test.
        const Bytes& bytes = rdpClipboardChannelTestFixtures().at(fixture);
        auto stream = YMake<wStream>();
        // One byte over the message keeps the capacity above zero even for an empty fixture; the
        // length set below is the exact size, without the spare byte.
        ASSERT_TRUE(stream->initWithCapacity(bytes.size() + 1));
        ws_put_bytes(stream.get(), bytes.data(), bytes.size());
        ws_set_length(stream.get(), bytes.size());
        channel->receive(stream);
    }
    // What the channel wrote since the last call.
    std::vector<std::string> written()
    {
        // Pumping lets queued writes reach the sender before the list is taken; the swap then
        // leaves it empty for the next call.
        manager->checkFileDescriptor(instance.get());
        std::vector<std::string> out;
        out.swap(rdpClipboardChannelTestWritten);
        return out;
    }
    std::vector<std::string> events()
    {
        // The same pump also sends queued writes, which stay in the list until written() is
        // called.
        manager->checkFileDescriptor(instance.get());
        std::vector<std::string> out;
        while (RDP_EVENT* event = manager->nextEvent()) out.push_back(rdpClipboardChannelTestDescribe(event));
        return out;
    }
    // The one message written since the last call, decoded.
    std::string writtenMessage(bool longNames)
    {
        std::vector<std::string> messages = written();
        // EXPECT, because ASSERT cannot be used in a function that returns a value; the guard
        // below then avoids reading messages[0] of an empty list.
        EXPECT_EQ(messages.size(), 1u);
        return messages.empty() ? "" : rdpClipboardChannelTestDecode(messages[0], longNames);
    }

    // Members are destroyed in reverse order: the channel before the plugin it was given as a
    // plain pointer, the manager last.
    YSmartPtr<RDPChanMan> manager;
    YSmartPtr<halvane::test::rdp::RecordingSVCPlugin> plugin;
    YSmartPtr<RDPClipboardChannel> channel;
};

using Strings = std::vector<std::string>;

TEST_F(RDPClipboardChannelTest, WithoutServerCapabilitiesBothListsUseShortNames)
{
    openPlainChannel();
    feed("monitor_ready");
    EXPECT_EQ(written(), Strings{}); // no capabilities to answer
    EXPECT_EQ(events(), Strings{"1"});
    EXPECT_FALSE(channel->capabilitiesReceived());

    feed("list_short");
    // A short-name entry is 4 bytes of number and 32 of name, so two entries make the 72 raw
    // bytes.
    EXPECT_EQ(events(), (Strings{"2 [d,d010] raw 72"}));
    EXPECT_EQ(writtenMessage(false), R"({"type":3,"flags":1,"dataLen":0,"bytes":0})");

    channel->processEvent(rdpClipboardChannelTestList({0xD011, 13, 0xC0B1}));
    // Three entries of 36 bytes give 108. The standard format 13 goes out with an empty name.
    EXPECT_EQ(writtenMessage(false), R"({"type":2,"flags":0,"dataLen":108,"bytes":108,)"
                                     R"("formats":[[53265,"PNG"],[13,""],[49329,"Rich Text Format"]]})");
}

TEST_F(RDPClipboardChannelTest, LongNamesMapRegisteredFormatsBothWays)
{
    openPlainChannel();
    feed("caps_long_names");
    EXPECT_TRUE(channel->capabilitiesReceived());
    EXPECT_TRUE(channel->usesLongFormatNames());
    feed("monitor_ready");
    // The answer holds one set of 12 bytes behind 4 bytes of count and padding, hence 16.
    EXPECT_EQ(writtenMessage(false), R"({"type":7,"flags":0,"dataLen":16,"bytes":16,"sets":[[1,12,2,2]]})");
    EXPECT_EQ(events(), Strings{"1"});

    // CF_UNICODETEXT, "HTML Format" under the server's number, an unknown name, an unnamed number.
    feed("list_long");
    // Four entries came in and three numbers are reported; HTML appears under the client's own
    // 0xD010.
    EXPECT_EQ(events(), (Strings{"2 [d,d010,c0b9] raw 74"}));
    EXPECT_EQ(written().size(), 1u); // the list response

    channel->processEvent(rdpClipboardChannelTestRequest(0xD010));
    // 49315 is 0xC0A3, the server's number for HTML: the request is mapped back through the table
    // of its last list, while 13 below passes unchanged.
    EXPECT_EQ(writtenMessage(true), R"({"type":4,"flags":0,"dataLen":4,"bytes":4,"format":49315})");
    channel->processEvent(rdpClipboardChannelTestRequest(13));
    EXPECT_EQ(writtenMessage(true), R"({"type":4,"flags":0,"dataLen":4,"bytes":4,"format":13})");

    channel->processEvent(rdpClipboardChannelTestList({0xD011, 13}));
    // A long name takes only its UTF-16 length and terminator: 4 + 8 bytes for "PNG" and 4 + 2 for
    // the unnamed 13 make 18.
    EXPECT_EQ(writtenMessage(true), R"({"type":2,"flags":0,"dataLen":18,"bytes":18,"formats":[[53265,"PNG"],[13,""]]})");

    // An event with the raw list goes out as those bytes.
    auto* raw = reinterpret_cast<RDP_CB_FORMAT_LIST_EVENT*>(rdpClipboardChannelTestList({}));
    raw->raw_format_data = static_cast<BYTE*>(std::malloc(6));
    // One long-name entry: 13 in little-endian order, then an empty name's terminator. The length
    // is explicit because the literal holds zero bytes.
    std::memcpy(raw->raw_format_data, "\x0d\x00\x00\x00\x00\x00", 6);
    raw->raw_format_data_size = 6;
    channel->processEvent(&raw->event);
    EXPECT_EQ(writtenMessage(true), R"({"type":2,"flags":0,"dataLen":6,"bytes":6,"formats":[[13,""]]})");
}

TEST_F(RDPClipboardChannelTest, ShortListsOfOddLengthsAndASCIINames)
{
    openPlainChannel();
    LogCapture logs;
    feed("list_short_100");
    EXPECT_TRUE(logs.contains("RDPClipboardChannel", kYLogLevelWarn, "dataLen 100 not divided by 36!"));
    // 100 bytes hold two entries of 36 with 28 left over, and two formats are reported.
    EXPECT_EQ(events(), (Strings{"2 [d,8] raw 100"}));
    feed("list_short_ascii");
    EXPECT_EQ(events(), (Strings{"2 [c0b1,8] raw 72"}));
    feed("list_short_30");
    // 30 bytes are less than one entry: the list is empty but still reported and answered.
    EXPECT_EQ(events(), (Strings{"2 [] raw 30"}));
    EXPECT_EQ(written().size(), 3u); // each list answered

    // Unknown settings of the capabilities are skipped by their length.
    feed("caps_other_then_general");
    EXPECT_TRUE(logs.contains("RDPClipboardChannel", kYLogLevelWarn, "unknown cliprdr capability set: 9"));
    EXPECT_TRUE(channel->usesLongFormatNames());
}

TEST_F(RDPClipboardChannelTest, DataRequestsAndResponsesBothWays)
{
    openPlainChannel();
    feed("data_request_13");
    feed("data_response_fail");
    feed("data_response_text");
    feed("list_response");
    // Four messages give three events, as the list response pushes none.
    EXPECT_EQ(events(), (Strings{"3 13", "4 0 none", "4 6 data"}));

    channel->processEvent(rdpClipboardChannelTestResponse(""));
    EXPECT_EQ(writtenMessage(false), R"({"type":5,"flags":2,"dataLen":0,"bytes":0,"hex":""})");
    channel->processEvent(rdpClipboardChannelTestResponse("ab"));
    EXPECT_EQ(writtenMessage(false), R"({"type":5,"flags":1,"dataLen":2,"bytes":2,"hex":"6162"})");

    LogCapture logs;
    // Type 1 is what the channel itself pushes when the monitor is ready; coming from the session
    // it is logged and nothing is sent.
    channel->processEvent(hrdp_event_new(RDP_EVENT_CLASS_CLIPRDR, 1, nullptr, nullptr));
    EXPECT_TRUE(logs.contains("RDPClipboardChannel", kYLogLevelWarn, "unknown event type 1"));
    EXPECT_EQ(written(), Strings{});
}

TEST_F(RDPClipboardChannelTest, MalformedMessagesAreDroppedAndTheChannelGoesOn)
{
    openPlainChannel();
    // Long names must be on for bad_long_name to be read as such. No answer follows yet: the first
    // written() below is empty without a monitor_ready.
    feed("caps_long_names");
    struct Case {
        const char* fixture;
        const char* logged;
    } cases[] = {
        {"bad_header", "no header"},
        {"bad_data_len", "dataLen 72 past the message"},
        {"bad_caps_length", "capability length 40 past the message"},
        {"bad_caps_count", "capability set 1 past the message"},
        {"bad_long_name", "format name without its end"},
        {"bad_data_request", "data request of 2 bytes dropped"},
        {"unknown_type", "unknown msgType 12"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fixture);
        // A fresh capture per case, so a warning from an earlier fixture cannot satisfy this one.
        LogCapture logs;
        feed(c.fixture);
        EXPECT_TRUE(logs.contains("RDPClipboardChannel", kYLogLevelWarn, c.logged));
        EXPECT_EQ(events(), Strings{});
        EXPECT_EQ(written(), Strings{});
        // A good request after each bad message shows that the channel still works.
        feed("data_request_13");
        EXPECT_EQ(events(), Strings{"3 13"});
    }
    // The table of the last good list is kept.
    feed("list_long");
    events();
    feed("bad_long_name");
    // ASSERT, since the next line indexes the table.
    ASSERT_EQ(channel->serverFormatTable().size(), 3u);
    EXPECT_EQ(channel->serverFormatTable()[1].serverFormat, 0xC0A3u);
}

TEST_F(RDPClipboardChannelTest, ThePluginRunsTheChannelOnItsThread)
{
    auto clip = YMake<cliprdrPlugin>();
    EXPECT_EQ(clip->channelOptions(), 0xC0A00000u);
    connectWith(clip.get());
    const Bytes& ready = rdpClipboardChannelTestFixtures().at("monitor_ready");
    // Both flags mark a message that fits in one chunk, so the chunk size and the total size are
    // equal.
    EXPECT_EQ(manager->receiveData(instance.get(), 1004, ready.data(), ready.size(),
                                   kChannelFlagFirst | kChannelFlagLast, ready.size()),
              0);
    EXPECT_EQ(manager->sendEvent(rdpClipboardChannelTestRequest(13)), 0);
    // The plugin's thread pushes the event and queues the write; bounded wait for both.
    std::vector<std::string> seen;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Waits for both results, as the event and the write can arrive in either order; the steady
    // clock keeps the limit independent of clock changes.
    while ((seen.empty() || rdpClipboardChannelTestWritten.empty()) && std::chrono::steady_clock::now() < deadline) {
        manager->checkFileDescriptor(instance.get());
        while (RDP_EVENT* event = manager->nextEvent()) seen.push_back(rdpClipboardChannelTestDescribe(event));
        std::this_thread::yield();
    }
    EXPECT_EQ(seen, Strings{"1"});
    ASSERT_EQ(rdpClipboardChannelTestWritten.size(), 1u);
    EXPECT_EQ(rdpClipboardChannelTestDecode(rdpClipboardChannelTestWritten[0], false),
              R"({"type":4,"flags":0,"dataLen":4,"bytes":4,"format":13})");
    // Closing releases the plugin's channel. TearDown closes the manager again, so close() has to
    // bear a second call.
    manager->close(instance.get());
    EXPECT_FALSE(clip->channel());
}

} // namespace
