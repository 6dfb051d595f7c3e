// The multitouch plugin over a channel of its own manager (the session loads no multitouch
// plugin): the ready exchange, touch frames from the worker thread decoded by the Python decoder
// of Tests/RDPPeer, contact flags over a contact's life, the contact limit and unknown ids, short
// PDUs, the worker's end and the class factory entry.

#include "RDP/channels/HVWTSListenerCallback.h"
#include "RDP/channels/HVWTSVirtualChannel.h"
#include "RDP/channels/HVWTSVirtualChannelCallback.h"
#include "RDP/channels/HVWTSVirtualChannelManager.h"
#include "RDP/channels/MHVRDPExtendedInput.h"
#include "RDP/channels/RDPEIClientContext.h"
#include "RDP/channels/RDPEIPlugin.h"

#include "RizuDuvadudova/YClassFactory.h"
#include "RizuDuvadudova/YLog.h"
#include "Tests/Support/ExternalCommand.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/SourcePath.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;
using halvane::test::LogCapture;

constexpr double kRDPEIPluginTestBound = 10.0;

// One channel and the manager that opens it: records what the plugin writes.
class RDPEIPluginTestChannel : public YObject, public HVWTSVirtualChannel, public HVWTSVirtualChannelManager {
    Y_IMPLEMENTS_INTERFACES()
public:
    YClassName className() const override { return "RDPEIPluginTestChannel"; }
    uint32_t Write(uint32_t size, const uint8_t* bytes, void*) override
    {
        std::lock_guard<std::mutex> lock(mutex_);
        writes_.emplace_back(bytes, bytes + size);
        changed_.notify_all();
        return 0;
    }
    uint32_t Close() override { return 1; }
    uint32_t GetChannelId() override { return 3; }
    uint32_t CreateListener(const char* name, uint32_t, HVWTSListenerCallback* callback, void**) override
    {
        listenedName = name;
        listener = callback;
        return 0;
    }
    uint32_t PushEvent(RDP_EVENT*) override { return 1; }
    HVWTSVirtualChannel* FindChannelById(uint32_t) override { return this; }

    void open()
    {
        int32_t accept = 1;
        ASSERT_EQ(listener->OnNewChannelConnection(this, nullptr, &accept, &callback), 0u);
        ASSERT_NE(callback, nullptr);
        callback->OnOpen();
    }
    // The next write, waited for.
    Bytes next()
    {
        std::unique_lock<std::mutex> lock(mutex_);
        if (!changed_.wait_for(lock, std::chrono::duration<double>(kRDPEIPluginTestBound), [&] { return !writes_.empty(); }))
            return {};
        Bytes first = writes_.front();
        writes_.erase(writes_.begin());
        return first;
    }
    size_t pending()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return writes_.size();
    }

    std::string listenedName;
    HVWTSListenerCallback* listener = nullptr;
    HVWTSVirtualChannelCallback* callback = nullptr;

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Bytes> writes_;
};

// The PDU as the decoder reads it, one line per PDU, frame and contact.
std::string rdpeiPluginTestDecode(const Bytes& pdu)
{
    const std::string script = "/usr/bin/python3 " + halvane::test::sourcePath("Tests/RDPPeer/rdpei_pdus.py").string();
    return halvane::test::trimmed(halvane::test::runOnBytes(script + " decode", pdu));
}

class RDPEIPluginTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        plugin = YMake<RDPEIPlugin>();
        channel = YMake<RDPEIPluginTestChannel>();
        ASSERT_EQ(plugin->Initialize(channel.get()), 0u);
        ASSERT_NO_FATAL_FAILURE(channel->open());
        input = YCastPtr<MHVRDPExtendedInput>(plugin->context());
        ASSERT_NE(input, nullptr);
    }
    void TearDown() override
    {
        plugin->Terminated();
    }
    // The frame the worker sends next: its contacts' lines.
    std::string nextFrame()
    {
        const std::string decoded = rdpeiPluginTestDecode(channel->next());
        const size_t contacts = decoded.find("\ncontact");
        return contacts == std::string::npos ? decoded : decoded.substr(decoded.find('\n', decoded.find("\nframe") + 1) + 1);
    }

    YSmartPtr<RDPEIPlugin> plugin;
    YSmartPtr<RDPEIPluginTestChannel> channel;
    MHVRDPExtendedInput* input = nullptr;
};

TEST_F(RDPEIPluginTest, TheServersReadyIsAnsweredWithTheClientsReady)
{
    EXPECT_EQ(channel->listenedName, RDPEIPlugin::kChannelName);
    int ready = 0;
    struct Counter : YObject {
        YClassName className() const override { return "RDPEIPluginTestCounter"; }
        void fired() { ++*count; }
        int* count = nullptr;
    };
    YSmartPtr<Counter> counter = YMake<Counter>();
    counter->count = &ready;
    plugin->onReady.addSynchronous(counter.get(), &Counter::fired);
    LogCapture logs;
    const Bytes scReady{0x01, 0x00, 0x0A, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00};
    EXPECT_EQ(channel->callback->OnDataReceived(uint32_t(scReady.size()), scReady.data()), 0u);
    EXPECT_EQ(channel->next(), (Bytes{0x02, 0x00, 0x10, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01,
                                      0x00, 0x0A, 0x00}));
    EXPECT_EQ(ready, 1);
    EXPECT_TRUE(logs.contains("RDPEI", kYLogLevelDebug, "[MS-RDPEI] protocolVersion: 0x00010000"));

    // Suspend and resume are only logged; short PDUs and other events change nothing.
    const Bytes others[] = {{0x04, 0x00, 0x06, 0x00, 0x00, 0x00}, {0x05, 0x00, 0x06, 0x00, 0x00, 0x00},
                            {0x01, 0x00, 0x06}, {0x01, 0x00, 0x06, 0x00, 0x00, 0x00}, {0x09, 0x00, 0x06, 0x00, 0x00, 0x00}, {}};
    for (const Bytes& pdu : others) EXPECT_EQ(channel->callback->OnDataReceived(uint32_t(pdu.size()), pdu.data()), 0u);
    EXPECT_TRUE(logs.contains("RDPEI", kYLogLevelDebug, "recv_suspend_touch_pdu"));
    EXPECT_TRUE(logs.contains("RDPEI", kYLogLevelDebug, "recv_resume_touch_pdu"));
    EXPECT_EQ(channel->pending(), 0u);
    EXPECT_EQ(ready, 1);
}

TEST_F(RDPEIPluginTest, AContactIsBegunMovedAndEndedOnce)
{
    ASSERT_EQ(input->touchBegin(41, 100, 200), 0);
    // The first frame of the channel: no time has passed.
    const std::string first = rdpeiPluginTestDecode(channel->next());
    EXPECT_NE(first.find("encodeTime 0 frames 1\nframe contacts 1 offset 0\n"), std::string::npos) << first;
    EXPECT_NE(first.find("contact 0 fields 1 x 100 y 200 flags 0x19 rect 98 198 102 202"), std::string::npos) << first;

    // A second contact's change carries the first one as an update; its rectangle, beyond what
    // the rectangle's form holds, is cut to the edge.
    ASSERT_EQ(input->touchBegin(42, -5, 70000), 1);
    EXPECT_EQ(nextFrame(), "contact 0 fields 1 x 100 y 200 flags 0x1a rect 98 198 102 202\n"
                           "contact 1 fields 1 x -5 y 70000 flags 0x19 rect -7 16383 -3 16383");
    ASSERT_EQ(input->touchUpdate(41, 110, 210), 0);
    EXPECT_EQ(nextFrame(), "contact 0 fields 1 x 110 y 210 flags 0x1a rect 108 208 112 212\n"
                           "contact 1 fields 1 x -5 y 70000 flags 0x1a rect -7 16383 -3 16383");

    // An end where only x moved sends no update first; the ended contact goes once, with UP.
    ASSERT_EQ(input->touchEnd(41, 120, 210), 0);
    EXPECT_EQ(nextFrame(), "contact 0 fields 1 x 120 y 210 flags 0x04 rect 118 208 122 212\n"
                           "contact 1 fields 1 x -5 y 70000 flags 0x1a rect -7 16383 -3 16383");
    ASSERT_EQ(input->touchUpdate(42, -6, 70000), 1);
    EXPECT_EQ(nextFrame(), "contact 1 fields 1 x -6 y 70000 flags 0x1a rect -8 16383 -4 16383");
    EXPECT_EQ(input->touchUpdate(41, 1, 1), -1);
    EXPECT_EQ(input->touchEnd(41, 1, 1), -1);
}

TEST_F(RDPEIPluginTest, AnEndWhereBothCoordinatesMovedIsPrecededByAnUpdate)
{
    ASSERT_EQ(input->touchBegin(7, 10, 10), 0);
    channel->next();
    ASSERT_EQ(input->touchEnd(7, 20, 30), 0);
    EXPECT_EQ(nextFrame(), "contact 0 fields 1 x 20 y 30 flags 0x1a rect 18 28 22 32");
    EXPECT_EQ(nextFrame(), "contact 0 fields 1 x 20 y 30 flags 0x04 rect 18 28 22 32");
    EXPECT_EQ(input->touchEnd(7, 20, 30), -1);
    // Changes made faster than the worker sends are each sent, in order.
    ASSERT_EQ(input->touchBegin(8, 1, 1), 0);
    ASSERT_EQ(input->touchUpdate(8, 2, 2), 0);
    ASSERT_EQ(input->touchUpdate(8, 3, 3), 0);
    EXPECT_EQ(nextFrame(), "contact 0 fields 1 x 1 y 1 flags 0x19 rect -1 -1 3 3");
    EXPECT_EQ(nextFrame(), "contact 0 fields 1 x 2 y 2 flags 0x1a rect 0 0 4 4");
    EXPECT_EQ(nextFrame(), "contact 0 fields 1 x 3 y 3 flags 0x1a rect 1 1 5 5");
}

TEST_F(RDPEIPluginTest, TheEleventhContactAndUnknownIdsSendNothing)
{
    for (int32_t i = 0; i < 10; ++i) {
        ASSERT_EQ(input->touchBegin(100 + i, i, i), i);
        channel->next();
    }
    EXPECT_EQ(input->touchBegin(200, 5, 5), -1);
    EXPECT_EQ(input->touchUpdate(999, 5, 5), -1);
    EXPECT_EQ(input->touchEnd(999, 5, 5), -1);
    // An ended contact frees its point for the next one at once.
    ASSERT_EQ(input->touchEnd(103, 3, 3), 3);
    const std::string frame = nextFrame();
    EXPECT_NE(frame.find("contact 3 fields 1 x 3 y 3 flags 0x04"), std::string::npos) << frame;
    EXPECT_EQ(input->touchBegin(200, 5, 5), 3);
    channel->next();
    EXPECT_EQ(channel->pending(), 0u);
}

TEST_F(RDPEIPluginTest, AClosedChannelDropsFramesAndTheWorkerEndsWhenTerminated)
{
    channel->callback->OnClose();
    ASSERT_EQ(input->touchBegin(1, 1, 1), 0);
    plugin->Terminated();
    EXPECT_EQ(channel->pending(), 0u);
    // A second end is harmless.
    EXPECT_EQ(plugin->Terminated(), 0u);
}

TEST(RDPEIPluginFactoryTest, ThePluginIsADynamicChannelPluginOfTheClassFactory)
{
    YSmartPtr<YClassFactory> factory = YClassFactory::sharedFactory();
    bool found = false;
    for (int64_t i = 0; i < factory->implementationCount(true, HVWTSPlugin::kClassName); ++i) {
        YSmartPtr<YObject> plugin = factory->createInstance(true, HVWTSPlugin::kClassName, i);
        found = found || (plugin && plugin->className() == RDPEIPlugin::kClassName);
    }
    EXPECT_TRUE(found);
}

} // namespace
