// The graphics pipeline plugin over a drdynvc channel: the capability advertisement on opening,
// messages in RDP 8 bulk segments read into the client context with one acknowledgement per
// frame, the server's confirmation kept, failures that leave the plugin working, the reset when
// the server closes the channel, the surface table and the cache slots numbered from 1.

#include "RDP/channels/RDPDynVCTestSupport.h"
#include "RDP/channels/RDPGFXChannelCallback.h"
#include "RDP/channels/RDPGFXListenerCallback.h"
#include "RDP/channels/RDPGFXPlugin.h"
#include "RDP/channels/RDPGFXTestSupport.h"

#include "RizuDuvadudova/YClassFactory.h"
#include "RizuDuvadudova/YLog.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

namespace {

using halvane::test::rdp::Bytes;
using halvane::test::rdp::RDPDynVCTest;
using halvane::test::rdp::RDPGFXTestContext;
using halvane::test::rdp::RDPGFXTestMessage;
using halvane::test::rdp::rdpDynVCCreatePDU;
using halvane::test::rdp::rdpDynVCDataPDU;
using halvane::test::rdp::rdpgfxTestBody;

// One uncompressed RDP 8 segment (descriptor 0xE0, type 4) around the PDUs.
Bytes rdpgfxPluginTestSegment(const RDPGFXTestMessage& pdus)
{
    // The two bytes go first because the reader looks at the descriptor before the data; the PDUs
    // follow unchanged.
    Bytes segment{0xE0, 0x04};
    segment.insert(segment.end(), pdus.bytes.begin(), pdus.bytes.end());
    return segment;
}

// One whole frame in three PDUs: start with a zero timestamp and the id, a command for surface 0
// with codec 0 that covers one pixel and carries 4 bytes of data, and end with the same id. A
// recording context notes it as "start 7", "command 0", "end 7" for id 7.
RDPGFXTestMessage rdpgfxPluginTestFrame(uint32_t frameId)
{
    RDPGFXTestMessage m;
    m.pdu(0x000B, rdpgfxTestBody().u32(0).u32(frameId))
        .pdu(0x0001, rdpgfxTestBody().u16(0).u16(0).u8(0x20).u16(0).u16(0).u16(1).u16(1).u32(4).u32(0x00FF00FF))
        .pdu(0x000C, rdpgfxTestBody().u32(frameId));
    return m;
}

// Holds a plugin joined to a recording context. The tests connect for themselves, so some can work
// on the plugin's tables without a channel.
class RDPGFXPluginTest : public RDPDynVCTest {
protected:
    void SetUp() override
    {
        // The base fixture is set up first, since connect() and feed() work on what it makes.
        RDPDynVCTest::SetUp();
        gfx = YMake<RDPGFXPlugin>();
        context = YMake<RDPGFXTestContext>();
        gfx->setClientContext(context.get());
    }
    // Connects and opens the channel; what the client sent after the create response.
    std::vector<Bytes> open(uint8_t id = 5)
    {
        // The answer starts with the create response, checked here and then removed, so callers
        // see just what the plugin sent of its own accord. The checks are EXPECT with guards for
        // an empty answer because ASSERT cannot be used in a function that returns a value.
        std::vector<Bytes> answer = feed(rdpDynVCCreatePDU(id, RDPGFXPlugin::kChannelName));
        EXPECT_GE(answer.size(), 1u);
        if (!answer.empty()) EXPECT_EQ(answer[0], (Bytes{0x10, id, 0, 0, 0, 0}));
        if (!answer.empty()) answer.erase(answer.begin());
        return answer;
    }
    std::vector<Bytes> message(const RDPGFXTestMessage& pdus, uint8_t id = 5)
    {
        // The result is what the client sent back while the message was handled, so an empty
        // vector means no acknowledgement.
        return feed(rdpDynVCDataPDU(id, rdpgfxPluginTestSegment(pdus)));
    }
    YSmartPtr<RDPGFXPlugin> gfx;
    YSmartPtr<RDPGFXTestContext> context;
};

TEST_F(RDPGFXPluginTest, OpeningAdvertisesTheCapabilitiesOfTheSwitches)
{
    connect({YSmartPtr<HVWTSPlugin>(gfx.get())});
    std::vector<Bytes> sent = open();
    ASSERT_EQ(sent.size(), 1u);
    // 2 bytes of channel header, then 70 of message: 8 of PDU header, 2 of set count and 60 for
    // five sets of 12.
    ASSERT_EQ(sent[0].size(), 2u + 70u);
    EXPECT_EQ(Bytes(sent[0].begin(), sent[0].begin() + 4), (Bytes{0x30, 5, 0x12, 0}));
    EXPECT_EQ(sent[0][2 + 8], 5); // capsSetCount

    // H.264 switched off, as the session does for "rdp.disableEGFXH264": 8.0 and 8.1 alone.
    feed({0x40, 5});
    // The switches change while the channel is closed, and the next opening must take them up. Two
    // sets remain, so the message shrinks to 8 + 2 + 2 x 12 = 34 bytes.
    gfx->settings().h264Allowed = gfx->settings().version10 = gfx->settings().version103 = 0;
    sent = open();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].size(), 2u + 34u);
}

TEST_F(RDPGFXPluginTest, EachFrameIsAcknowledgedWithTheTotalSinceTheChannelOpened)
{
    connect({YSmartPtr<HVWTSPlugin>(gfx.get())});
    open();
    halvane::test::LogCapture log;
    // The confirmation holds the version, the length 4 of its data and the flags. It gets no
    // answer; the callback keeps the version for the checks below.
    EXPECT_TRUE(message(RDPGFXTestMessage().pdu(0x0013, rdpgfxTestBody().u32(0x000A0301).u32(4).u32(0))).empty());
    ASSERT_TRUE(gfx->listener()->channelCallback());
    EXPECT_TRUE(gfx->listener()->channelCallback()->capsConfirmReceived());
    EXPECT_EQ(gfx->listener()->channelCallback()->confirmedVersion(), 0x000A0301u);
    EXPECT_TRUE(log.contains("RDPGFX.Main", kYLogLevelDebug, "RecvCapsConfirmPdu: version: 0xA0301 flags: 0x0000"));

    // The ids start at 7 so that the frame id and the running total differ in the acknowledgement:
    // frame 7 must carry total 1 and frame 8 total 2, which is frame - 6.
    for (uint32_t frame : {7u, 8u}) {
        const std::vector<Bytes> acks = message(rdpgfxPluginTestFrame(frame));
        ASSERT_EQ(acks.size(), 1u);
        // The expected PDU is 20 bytes, 8 of header and three 32-bit fields: zero, the frame id
        // and the total.
        EXPECT_EQ(acks[0], rdpDynVCDataPDU(5, RDPGFXTestMessage().u16(0x0D).u16(0).u32(20).u32(0).u32(frame)
                                                  .u32(frame - 6).bytes));
    }
    EXPECT_EQ(gfx->totalFramesDecoded(), 2u);
    // Both acknowledgements went out while their messages were handled, so none is outstanding.
    EXPECT_EQ(gfx->unacknowledgedFrames(), 0u);
    EXPECT_EQ(context->calls, (std::vector<std::string>{"start 7", "command 0", "end 7", "start 8", "command 0", "end 8"}));

    // A segment that does not decompress fails with 1359; the next message is read as usual.
    EXPECT_TRUE(feed(rdpDynVCDataPDU(5, Bytes{0x00, 0x04, 1, 2})).empty());
    EXPECT_TRUE(log.contains("RDPGFX.Main", kYLogLevelDebug, "fail 1359"));
    // The failed segment neither closed the channel nor counted as a frame: frame 9 is the third.
    EXPECT_EQ(message(rdpgfxPluginTestFrame(9)).size(), 1u);
    EXPECT_EQ(gfx->totalFramesDecoded(), 3u);

    // Without a client context frames are still read and acknowledged.
    gfx->setClientContext(nullptr);
    EXPECT_EQ(message(rdpgfxPluginTestFrame(10)).size(), 1u);
    // Three lines for each of frames 7, 8 and 9; frame 10 added none, as the context was detached
    // before it.
    EXPECT_EQ(context->calls.size(), 9u);
}

TEST_F(RDPGFXPluginTest, AClosedChannelLeavesNoSurfaceNorCacheEntryAndCountsAfresh)
{
    connect({YSmartPtr<HVWTSPlugin>(gfx.get())});
    open();
    message(rdpgfxPluginTestFrame(1));
    // The tables take this object as a record, so a second context serves here in place of a real
    // surface or cache entry.
    const auto record = YMake<RDPGFXTestContext>();
    gfx->setSurfaceData(0, record.get());
    gfx->setSurfaceData(3, record.get());
    ASSERT_EQ(gfx->setCacheSlotData(1, record.get()), 0u);
    // 25600 is the highest slot when the thin client switch is off, so both ends of the range are
    // filled.
    ASSERT_EQ(gfx->setCacheSlotData(25600, record.get()), 0u);
    // Drops the lines of frame 1, leaving those caused by the close.
    context->calls.clear();
    feed({0x40, 5});
    // Surfaces go before cache slots, both in ascending order, and the context hears of every one.
    EXPECT_EQ(context->calls, (std::vector<std::string>{"delete 0", "delete 3", "evict 1", "evict 25600"}));
    EXPECT_TRUE(gfx->surfaceIds().empty());
    EXPECT_EQ(gfx->cacheSlotData(1), nullptr);
    EXPECT_EQ(gfx->totalFramesDecoded(), 0u);
    open();
    const std::vector<Bytes> acks = message(rdpgfxPluginTestFrame(2));
    ASSERT_EQ(acks.size(), 1u);
    // The last four bytes are the total, little-endian. It is 1 although the frame id is 2, so
    // counting began again with the new channel.
    EXPECT_EQ(Bytes(acks[0].end() - 4, acks[0].end()), (Bytes{1, 0, 0, 0}));
}

TEST_F(RDPGFXPluginTest, SurfacesByIdAndCacheSlotsFromOne)
{
    const auto a = YMake<RDPGFXTestContext>(), b = YMake<RDPGFXTestContext>();
    // 0 and 65535 are the ends of the 16-bit id range; both are ordinary ids, unlike cache slot 0.
    gfx->setSurfaceData(0, a.get());
    gfx->setSurfaceData(65535, b.get());
    EXPECT_EQ(gfx->surfaceData(0).get(), a.get());
    EXPECT_EQ(gfx->surfaceData(65535).get(), b.get());
    EXPECT_EQ(gfx->surfaceIds(), (std::vector<uint16_t>{0, 65535}));
    // Storing null removes the entry.
    gfx->setSurfaceData(0, nullptr);
    EXPECT_EQ(gfx->surfaceData(0), nullptr);

    // Servers number slots from 1 to the maximum.
    for (bool thin : {false, true}) {
        SCOPED_TRACE(thin);
        auto plugin = YMake<RDPGFXPlugin>();
        // The switch is set before connecting, and a new plugin is made for each round, so no slot
        // is carried over.
        plugin->settings().thinClient = thin;
        connect({YSmartPtr<HVWTSPlugin>(plugin.get())});
        const uint16_t max = thin ? 4096 : 25600;
        EXPECT_EQ(plugin->maxCacheSlots(), max);
        // Both sides of both limits: for a thin client 0 and 4097 are refused with 1413, while 1
        // and 4096 are stored.
        const struct {
            uint16_t slot;
            uint32_t result;
        } slots[] = {{0, 1413}, {1, 0}, {max, 0}, {uint16_t(max + 1), 1413}};
        for (const auto& s : slots) {
            EXPECT_EQ(plugin->setCacheSlotData(s.slot, a.get()), s.result) << s.slot;
            // A refused slot reads as null, so reading out of range is allowed and finds nothing.
            EXPECT_EQ(plugin->cacheSlotData(s.slot), s.result ? nullptr : a.get()) << s.slot;
        }
        // Null empties a valid slot and counts as success.
        EXPECT_EQ(plugin->setCacheSlotData(max, nullptr), 0u);
        EXPECT_EQ(plugin->cacheSlotData(max), nullptr);
        // The next round connects another plugin, which needs a closed connection and a fresh
        // channel manager.
        chanMan->close(instance.get());
        chanMan = YMake<RDPChanMan>();
    }
}

TEST_F(RDPGFXPluginTest, TerminationStopsAtTheFirstFailure)
{
    const auto record = YMake<RDPGFXTestContext>();
    gfx->setSurfaceData(1, record.get());
    gfx->setSurfaceData(2, record.get());
    // The context now answers every call with this error, starting with the first deletion.
    context->result = 1359;
    EXPECT_EQ(gfx->Terminated(), 1359u);
    // Surface 2 is not tried once the deletion of surface 1 has failed, and the context's error is
    // what the caller gets.
    EXPECT_EQ(context->calls, (std::vector<std::string>{"delete 1"}));
    context->result = 0;
    // A failed termination can be repeated: with the context succeeding again, the second call
    // finishes the work.
    EXPECT_EQ(gfx->Terminated(), 0u);
    EXPECT_TRUE(gfx->surfaceIds().empty());
}

TEST(RDPGFXPluginFactoryTest, TheClassFactoryFindsThePluginAmongDynamicChannelPlugins)
{
    YSmartPtr<YClassFactory> factory = YClassFactory::sharedFactory();
    bool found = false;
    // Walks all implementations registered for the interface, since the plugin's position among
    // them is not fixed. An entry that yields no object is passed over.
    for (int64_t i = 0; i < factory->implementationCount(true, HVWTSPlugin::kClassName); ++i) {
        YSmartPtr<YObject> plugin = factory->createInstance(true, HVWTSPlugin::kClassName, i);
        found = found || (plugin && plugin->className() == RDPGFXPlugin::kClassName);
    }
    EXPECT_TRUE(found);
}

} // namespace
