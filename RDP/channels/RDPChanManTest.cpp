// The channel manager against a plain instance context: registration limits and the stack's
// channel list, the companion channel, chunk reassembly (whole messages only, totals capped),
// routing of data and events, queued writes and their streams, the plugin thread.

#include "RDP/channels/RDPChanMan.h"
#include "RDP/channels/RDPChanManTestSupport.h"
#include "RDP/core/RdpConnectionTestSupport.h"
#include "RDP/update/RdpSettings.h"

#include "RizuDuvadudova/YLog.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using halvane::test::LogCapture;
using halvane::test::rdp::RecordingSVCPlugin;

struct RDPChanManTestSent {
    uint16_t channelId;
    std::string bytes;
};
// Global because the sender below is a free function that knows no fixture; SetUp empties it, so a
// test sees only its own writes.
std::vector<RDPChanManTestSent> rdpChanManTestSent;

bool rdpChanManTestSender(rdpInstance*, uint16_t channelId, const uint8_t* data, uint64_t length)
{
    // The bytes are copied because the manager drops the write's stream as soon as the sender
    // returns.
    rdpChanManTestSent.push_back({channelId, std::string(reinterpret_cast<const char*>(data), length)});
    return true;
}

// Gives each test a new manager on the base fixture's instance and settings, with sent data
// recorded instead of going to a server.
class RDPChanManTest : public halvane::test::rdp::RdpConnectionTest {
protected:
    void SetUp() override
    {
        RdpConnectionTest::SetUp();
        rdpChanManTestSent.clear();
        instance->channelSender = rdpChanManTestSender;
        manager = YMake<RDPChanMan>();
    }
    void TearDown() override
    {
        // Closing sends what is still queued through the instance, so it comes before the base
        // class takes that down. Tests that closed the manager themselves close it a second time
        // here.
        manager->close(instance.get());
        RdpConnectionTest::TearDown();
    }
    // Expects success, so tests of a refusal call loadPlugin themselves. The manager holds its own
    // reference, and the result may be ignored.
    YSmartPtr<RecordingSVCPlugin> load(const char* name, bool threaded = false)
    {
        auto plugin = YMake<RecordingSVCPlugin>(name, threaded);
        EXPECT_EQ(manager->loadPlugin(settings, plugin.get()), 0) << name;
        return plugin;
    }
    // As the server's channel list answer does: each stack channel gets an id from 1004 on.
    void connect()
    {
        // The ids follow loading order: the first plugin has 1004, the second 1005.
        for (uint32_t i = 0; i < settings->staticChannelCount; ++i) settings->staticChannels[i].channelId = 1004 + i;
        manager->postConnect(instance.get());
    }
    // Every name is followed by a comma, so one comparison checks both the order and the number of
    // channels.
    std::string stackNames() const
    {
        std::string names;
        for (uint32_t i = 0; i < settings->staticChannelCount; ++i)
            names += std::string(settings->staticChannels[i].name) + ",";
        return names;
    }
    // Delivers one received chunk, by default to the channel loaded first. The total is the length
    // of the whole message, not of this chunk.
    int32_t chunk(const std::string& bytes, uint32_t flags, uint64_t total, uint16_t id = 1004)
    {
        return manager->receiveData(instance.get(), id, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(),
                                    flags, total);
    }

    YSmartPtr<RDPChanMan> manager;
};

TEST_F(RDPChanManTest, RegistrationFillsTheTableAndTheStackListWithinTheirLimits)
{
    // "ch0" to "ch28" are shorter than the seven character cut, so none is refused as a duplicate.
    for (int i = 0; i < 29; ++i) load(("ch" + std::to_string(i)).c_str());
    EXPECT_EQ(manager->channelCount(), 29);
    // The stack's list holds 16; the seventeenth and later stay in the manager only.
    EXPECT_EQ(settings->staticChannelCount, 16u);
    RDPChanMan::ChannelEntry entry{};
    ASSERT_TRUE(manager->channelWithName("ch16", &entry));
    EXPECT_EQ(entry.state, RDPChanMan::kChannelInitialised);
    // Handles count from 1, so the channel at index 16 has handle 17.
    EXPECT_EQ(entry.handle, 17u);

    LogCapture logs;
    auto thirtieth = YMake<RecordingSVCPlugin>("ch29", false);
    EXPECT_EQ(manager->loadPlugin(settings, thirtieth.get()), 1);
    EXPECT_TRUE(logs.contains("RDPChanMan", kYLogLevelDebug, "error too many channels"));
    // The refused plugin took no place in the table.
    EXPECT_EQ(manager->channelCount(), 29);
}

TEST_F(RDPChanManTest, RegistrationRefusals)
{
    LogCapture logs;
    // Outside a plugin's loading no channel may be registered.
    EXPECT_EQ(manager->initChannel("cliprdr", 0, 1), CHANNEL_RC_NOT_IN_VIRTUALCHANNELENTRY);
    // Eight characters keep seven; the name is then taken.
    load("longname");
    EXPECT_STREQ(settings->staticChannels[0].name, "longnam");
    EXPECT_TRUE(manager->channelWithName("longnam", nullptr));
    // Differs from "longname" only in the eighth character, which is cut off.
    auto again = YMake<RecordingSVCPlugin>("longnamX", false);
    EXPECT_EQ(manager->loadPlugin(settings, again.get()), 1);
    EXPECT_TRUE(logs.contains("RDPChanMan", kYLogLevelDebug, "error channel already used"));
    connect();
    // Only two plugins were loaded before, so the limit is not reached and the refusal comes from
    // the connection alone.
    auto late = YMake<RecordingSVCPlugin>("late", false);
    EXPECT_EQ(manager->loadPlugin(settings, late.get()), 1);
    EXPECT_TRUE(logs.contains("RDPChanMan", kYLogLevelDebug, "error already connected"));
}

TEST_F(RDPChanManTest, AudioOutputWithoutDeviceRedirectionGetsAnRdpdrChannel)
{
    load("rdpsnd");
    manager->pre_connect(instance.get());
    EXPECT_EQ(stackNames(), "rdpsnd,rdpdr,");
    RDPChanMan::ChannelEntry entry{};
    ASSERT_TRUE(manager->channelWithName("rdpdr", &entry));
    EXPECT_EQ(entry.options, 0xC0000000u);

    // With its own rdpdr nothing is added.
    TearDown();
    // Starts over with a new manager and an empty channel list; the framework's own TearDown then
    // matches this second SetUp.
    SetUp();
    load("rdpdr");
    load("rdpsnd");
    manager->pre_connect(instance.get());
    EXPECT_EQ(stackNames(), "rdpdr,rdpsnd,");
}

TEST_F(RDPChanManTest, ChunksReachThePluginAsWholeMessagesOnly)
{
    auto plugin = load("cliprdr");
    connect();
    struct Chunk {
        std::string bytes;
        // In these cases 1 marks the first chunk of a message, 2 the last, 3 a message in one
        // chunk and 0 a middle one.
        uint32_t flags;
        uint64_t total;
    };
    struct Case {
        const char* what;
        std::vector<Chunk> chunks;
        std::vector<std::string> delivered;
        // Null means that no warning is looked for, not that none may be logged.
        const char* warning;
    } cases[] = {
        {"one chunk", {{"abc", 3, 3}}, {"abc"}, nullptr},
        {"three chunks", {{"ab", 1, 5}, {"cd", 0, 5}, {"e", 2, 5}}, {"abcde"}, nullptr},
        {"suspend and resume ignored", {{"ab", 1, 4}, {"xx", 0x20, 4}, {"yy", 0x40, 4}, {"cd", 2, 4}}, {"abcd"},
         nullptr},
        {"short of the total", {{"ab", 1, 6}, {"cd", 2, 6}}, {}, "read error"},
        {"beyond the total", {{"ab", 1, 3}, {"cd", 2, 3}}, {}, "beyond the total"},
        {"a new first chunk drops the unfinished one", {{"ab", 1, 9}, {"xyz", 3, 3}}, {"xyz"}, nullptr},
        {"a chunk with no message begun", {{"cd", 2, 2}}, {}, nullptr},
        {"a total above 32 MiB", {{"ab", 1, (32ull << 20) + 1}, {"cd", 2, (32ull << 20) + 1}}, {}, "refused"},
    };
    // All cases share one plugin, so the order matters. The chunk with no message begun follows a
    // case that ended with a complete message; after an unfinished one, its bytes would have been
    // taken as a continuation.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LogCapture logs;
        plugin->messages.clear();
        // Even chunks of a dropped message answer 0, because receiveData reports only that a
        // plugin was found.
        for (const Chunk& ch : c.chunks) EXPECT_EQ(chunk(ch.bytes, ch.flags, ch.total), 0);
        EXPECT_EQ(plugin->messages, c.delivered);
        // The warnings carry the plugin's tag, since messages are put together there and not in
        // the manager. For "short of the total" 4 of 6 bytes arrived; for "beyond the total" it
        // was 4 against 3.
        if (c.warning) EXPECT_TRUE(logs.contains("RDPSVCPlugin", kYLogLevelWarn, c.warning));
    }
}

TEST_F(RDPChanManTest, DataForAChannelNoPluginOwnsIsRefused)
{
    load("cliprdr");
    connect();
    LogCapture logs;
    // Only 1004 was given out, so the lookup already fails at the id.
    EXPECT_EQ(chunk("ab", 3, 2, 999), 1);
    EXPECT_TRUE(logs.contains("RDPChanMan", kYLogLevelDebug, "could not find channel id 999"));
    // A stack channel whose plugin is gone (here: one the manager never had).
    std::strcpy(settings->staticChannels[settings->staticChannelCount].name, "other");
    // The count goes up only now, so the name above and this id land in the same slot. The id is
    // then found, and the refusal comes from the plugin lookup.
    settings->staticChannels[settings->staticChannelCount++].channelId = 1010;
    EXPECT_EQ(chunk("ab", 3, 2, 1010), 1);
    EXPECT_TRUE(logs.contains("RDPChanMan", kYLogLevelDebug, "could not find channel name"));
}

// Uses retain counts to see who holds a stream: 1 is the test alone, 2 the test and the queue.
TEST_F(RDPChanManTest, WritesAreRefusedWithTheirCodeAndReleaseTheirStream)
{
    auto plugin = load("cliprdr");
    auto other = load("rdpdr");
    auto payload = [](const char* text) {
        auto s = YMake<wStream>();
        s->initWithCapacity(16);
        ws_put_bytes(s.get(), text, std::strlen(text));
        return s;
    };
    YSmartPtr<wStream> early = payload("early");
    EXPECT_EQ(svc_plugin_send(plugin.get(), early), CHANNEL_RC_BAD_CHANNEL_HANDLE); // not opened yet
    // The refused send left no reference behind.
    EXPECT_EQ(early->retainCount(), 1);
    connect();
    const uint32_t handle = plugin->openHandle();
    ASSERT_NE(handle, 0u);
    // The three direct calls each break one rule on an otherwise valid write. They need no stream,
    // because nothing gets queued.
    EXPECT_EQ(manager->write(handle, nullptr, 3, nullptr), CHANNEL_RC_NULL_DATA);
    EXPECT_EQ(manager->write(handle, reinterpret_cast<const uint8_t*>("x"), 0, nullptr), CHANNEL_RC_ZERO_LENGTH);
    EXPECT_EQ(manager->write(4242, reinterpret_cast<const uint8_t*>("x"), 1, nullptr), CHANNEL_RC_BAD_CHANNEL_HANDLE);

    YSmartPtr<wStream> sent = payload("hello");
    EXPECT_EQ(svc_plugin_send(plugin.get(), sent), CHANNEL_RC_OK);
    EXPECT_EQ(sent->retainCount(), 2); // held by the queued write
    EXPECT_TRUE(manager->checkFileDescriptor(instance.get()));
    ASSERT_EQ(rdpChanManTestSent.size(), 1u);
    EXPECT_EQ(rdpChanManTestSent[0].channelId, 1004);
    EXPECT_EQ(rdpChanManTestSent[0].bytes, "hello");
    EXPECT_EQ(sent->retainCount(), 1);
    // The queue was emptied by the call before and no event waits.
    EXPECT_FALSE(manager->checkFileDescriptor(instance.get()));

    EXPECT_EQ(manager->closeChannel(handle), CHANNEL_RC_OK);
    // The closed channel keeps its entry, so its handle is still recognised, unlike 4242, which
    // was never given out.
    EXPECT_EQ(manager->closeChannel(handle), CHANNEL_RC_NOT_OPEN);
    EXPECT_EQ(manager->closeChannel(4242), CHANNEL_RC_BAD_CHANNEL_HANDLE);
    YSmartPtr<wStream> closed = payload("late");
    EXPECT_EQ(svc_plugin_send(plugin.get(), closed), CHANNEL_RC_NOT_OPEN);
    EXPECT_EQ(closed->retainCount(), 1);
    // The other channel still writes.
    EXPECT_EQ(svc_plugin_send(other.get(), payload("b")), CHANNEL_RC_OK);
    manager->close(instance.get());
    // One write from before and the one close flushed; the refused "late" is not among them.
    ASSERT_EQ(rdpChanManTestSent.size(), 2u);
    EXPECT_EQ(rdpChanManTestSent[1].channelId, 1005);
    YSmartPtr<wStream> afterClose = payload("z");
    // The connection is checked before the channel's state, so this is the answer whatever state
    // the channel is in by now.
    EXPECT_EQ(svc_plugin_send(other.get(), afterClose), CHANNEL_RC_NOT_CONNECTED);
    EXPECT_EQ(afterClose->retainCount(), 1);
}

TEST_F(RDPChanManTest, EventsGoToTheChannelOfTheirClassAndBackToTheSession)
{
    auto clip = load("cliprdr");
    connect();
    LogCapture logs;
    EXPECT_EQ(manager->sendEvent(hrdp_event_new(RDP_EVENT_CLASS_CLIPRDR, 1, nullptr, nullptr)), 0);
    // The note reads class/type. A wait of 0 is enough because this plugin has no thread and has
    // handled the event before sendEvent returns.
    EXPECT_TRUE(clip->waitForNote("event 1/1", 0));
    // The class is known and maps to a name, but no rail plugin was loaded.
    EXPECT_EQ(manager->sendEvent(hrdp_event_new(RDP_EVENT_CLASS_RAIL, 8, nullptr, nullptr)), 1);
    EXPECT_TRUE(logs.contains("RDPChanMan", kYLogLevelDebug, "could not find channel name rail"));
    RDP_EVENT* unknown = hrdp_event_new(RDP_EVENT_CLASS_DEBUG, 0, nullptr, nullptr);
    // The table has four names, for classes 0 to 3, so 4 is the first value outside it.
    unknown->eventClass = 4;
    EXPECT_EQ(manager->sendEvent(unknown), 1);
    EXPECT_TRUE(logs.contains("RDPChanMan", kYLogLevelDebug, "unknown event_class 4"));

    EXPECT_EQ(manager->nextEvent(), nullptr);
    EXPECT_EQ(svc_plugin_send_event(clip.get(), hrdp_event_new(RDP_EVENT_CLASS_CLIPRDR, 2, nullptr, nullptr)), 0);
    // The refused null is not queued, which the last check of this test confirms.
    EXPECT_EQ(manager->pushEvent(clip->openHandle(), nullptr), CHANNEL_RC_NULL_DATA);
    // No write is queued here: the waiting event alone makes this true, and it is still there for
    // nextEvent.
    EXPECT_TRUE(manager->checkFileDescriptor(instance.get()));
    RDP_EVENT* back = manager->nextEvent();
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->eventType, 2);
    hrdp_event_free(back);
    EXPECT_EQ(manager->nextEvent(), nullptr);
}

// The work is done on another thread, so the test waits for each result before comparing it.
TEST_F(RDPChanManTest, AThreadedPluginTakesItsWorkOnItsOwnThreadUntilClosed)
{
    auto plugin = load("cliprdr", true);
    connect();
    ASSERT_TRUE(plugin->waitForNote("connected on RDPSVCPlugin"));
    EXPECT_EQ(chunk("ab", 1, 4), 0);
    EXPECT_EQ(chunk("cd", 2, 4), 0);
    // A complete message right behind the two halves of the first: both must arrive, separately
    // and in order.
    EXPECT_EQ(chunk("ef", 3, 2), 0);
    EXPECT_EQ(manager->sendEvent(hrdp_event_new(RDP_EVENT_CLASS_CLIPRDR, 3, nullptr, nullptr)), 0);
    // The plugin's lists are read only after both waits, when all the work sent so far has been
    // done.
    ASSERT_TRUE(plugin->waitForMessages(2));
    ASSERT_TRUE(plugin->waitForNote("event 1/3"));
    EXPECT_EQ(plugin->messages, (std::vector<std::string>{"abcd", "ef"}));
    EXPECT_EQ(plugin->messageThreads, (std::vector<std::string>{"RDPSVCPlugin", "RDPSVCPlugin"}));
    manager->close(instance.get());
    // No waiting here: once close has returned, the plugin must already have noted its end, with
    // nothing after it.
    const std::vector<std::string> notes = plugin->notesSoFar();
    ASSERT_FALSE(notes.empty());
    EXPECT_EQ(notes.back(), "terminated");
    RDPChanMan::ChannelEntry entry{};
    ASSERT_TRUE(manager->channelWithName("cliprdr", &entry));
    EXPECT_EQ(entry.state, RDPChanMan::kChannelClosed);
    // Nothing reaches a terminated plugin.
    EXPECT_EQ(chunk("gh", 3, 2), 0);
    EXPECT_EQ(plugin->messages.size(), 2u);
}

} // namespace
