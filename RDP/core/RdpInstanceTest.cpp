// The instance and its context with a recording MRDPOps: the session's larger context, the
// pre-connect failure (no connection made), the Japanese keyboard, authenticate-only, and the
// last-error mapping and text.

#include "RDP/core/RdpInstance.h"
#include "RDP/core/RecordingRDPOps.h"
#include "RDP/core/TransportTestSupport.h"

#include "Tests/Support/TestDaemon.h"
#include "ZoduDideruz/Sockets/SocketStreamTestSupport.h"

#include <gtest/gtest.h>

#include <poll.h>

#include <cstring>

namespace {

using halvane::test::rdp::RecordingRDPOps;
namespace sockets = halvane::test::sockets;

struct SessionContext {
    rdpInstanceContext base;
    void* session;
    uint8_t trailing[40];
};

class RdpInstanceTest : public testing::Test {
protected:
    void SetUp() override
    {
        instance = YMake<rdpInstance>();
        ops = YMake<RecordingRDPOps>();
        instance->ops = ops.get();
        instance->contextBytes = sizeof(SessionContext);
        ASSERT_TRUE(rdp_context_new(instance.get()));
        settings = instance->context->settings;
    }
    void TearDown() override
    {
        rdp_context_free(instance.get());
        EXPECT_EQ(instance->context, nullptr);
    }
    // A listener on loopback that the connect is pointed at.
    void pointAtListener()
    {
        listener = sockets::loopbackListener(&port);
        ASSERT_TRUE(listener);
        free(settings->serverHost);
        settings->serverHost = strdup("127.0.0.1");
        settings->port = uint32_t(port);
    }
    bool listenerWasReached(double seconds)
    {
        pollfd entry{listener->descriptor(), POLLIN, 0};
        return ::poll(&entry, 1, int(seconds * 1000)) > 0;
    }

    YSmartPtr<rdpInstance> instance;
    YSmartPtr<RecordingRDPOps> ops;
    rdpClientSettings* settings = nullptr;
    YSmartPtr<YSocketPosix> listener;
    int32_t port = 0;
};

TEST_F(RdpInstanceTest, ContextIsTheSessionsSizeZeroedAndWired)
{
    rdpInstanceContext* context = instance->context;
    const auto* session = reinterpret_cast<const SessionContext*>(context);
    for (uint8_t byte : session->trailing)
        EXPECT_EQ(byte, 0);
    EXPECT_EQ(session->session, nullptr);
    EXPECT_EQ(context->instance, instance.get());
    ASSERT_NE(context->core, nullptr);
    EXPECT_EQ(context->core->instance, instance.get());
    EXPECT_EQ(context->settings, context->core->settings);
    EXPECT_EQ(context->settings->owner, instance.get());
    ASSERT_NE(context->graphics, nullptr);
    EXPECT_EQ(context->graphics->context, context);
    EXPECT_EQ(context->gdi, nullptr);
    EXPECT_EQ(context->sessionSlots[0] | context->sessionSlots[1], 0u);
    EXPECT_EQ(instance->channelSender, &rdp_instance_send_channel_data);
    EXPECT_EQ(std::string(instance->className()), "rdpInstance");
}

TEST_F(RdpInstanceTest, FailingPreConnectRecords10001WithoutNetwork)
{
    pointAtListener();
    ops->prepareResult = -42;
    EXPECT_EQ(rdp_instance_connect(instance.get(), nullptr, 30), -42);
    EXPECT_EQ(instance->context->core->result.connectFailureCode, 10001);
    EXPECT_EQ(ops->calls, std::vector<std::string>{"prepareSession 30"});
    EXPECT_FALSE(listenerWasReached(0.2));
}

TEST_F(RdpInstanceTest, JapaneseKeyboardAndAuthenticateOnly)
{
    pointAtListener();
    ops->onPrepare = [this] {
        settings->keyboardLayoutId = kRdpKeyboardLayoutJapanese;
        settings->authenticateOnly = true;
    };
    EXPECT_EQ(rdp_instance_connect(instance.get(), nullptr, 5), -1);
    EXPECT_EQ(settings->keyboardKind, 7u);
    EXPECT_EQ(settings->keyboardSubKind, 2u);
    EXPECT_EQ(settings->keyboardFunctionKeyCount, 12u);
    // The sequence ran (it reached the server) and no failure code was recorded for it.
    EXPECT_TRUE(listenerWasReached(sockets::kBound));
    EXPECT_EQ(instance->context->core->result.connectFailureCode, 0);
    EXPECT_EQ(ops->calls, std::vector<std::string>{"prepareSession 5"});
}

TEST_F(RdpInstanceTest, FailedSequenceRecords10002AndFirstCodeIsKept)
{
    settings->serverHost = strdup("127.0.0.1");
    settings->port = uint32_t(halvane::test::freeLoopbackPort());
    const YResult result = rdp_instance_connect(instance.get(), nullptr, 5);
    EXPECT_LT(result, 0);
    EXPECT_EQ(instance->context->core->result.connectFailureCode, 10002);
    ops->prepareResult = -1;
    rdp_instance_connect(instance.get(), nullptr, 5);
    EXPECT_EQ(instance->context->core->result.connectFailureCode, 10002);
}

TEST_F(RdpInstanceTest, PumpDeliversThroughTheCoresTransport)
{
    halvane::test::rdp::SocketPairTransport pair;
    rdpCore* core = instance->context->core;
    std::swap(core->transport, pair.transport);
    pair.send(std::string("\x03\x00\x00\x07\x02\xf0\x80", 7));
    bool arrived = false;
    EXPECT_EQ(rdp_instance_check_fds(core, &arrived), 0);
    EXPECT_TRUE(arrived);
    EXPECT_EQ(pair.delivered.size(), 1u);
    arrived = false;
    EXPECT_EQ(rdp_instance_check_fds(core, &arrived), 0);
    EXPECT_FALSE(arrived);
    EXPECT_FALSE(rdp_instance_should_disconnect(instance.get()));
    core->result.disconnectRequested = true;
    EXPECT_TRUE(rdp_instance_should_disconnect(instance.get()));
    pair.closePeer();
    EXPECT_EQ(rdp_instance_check_fds(core, nullptr), -1);
    std::swap(core->transport, pair.transport);
}

TEST_F(RdpInstanceTest, LastErrorMapping)
{
    const struct {
        uint32_t code;
        int32_t result;
    } table[] = {{0, 0},
                 {1, -3001},
                 {2, -3002},
                 {3, -3003},
                 {4, -3004},
                 {5, -3005},
                 {6, -1},
                 {7, -3006},
                 {8, -1},
                 {9, -3007},
                 {10, -3008},
                 {11, -3009},
                 {12, -3010},
                 {13, -1},
                 {0x10001, -3031},
                 {0x10002, -3034},
                 {0x800759D8, -3036},
                 {0x800759DA, -3032},
                 {0x800759DB, -3033},
                 {0x800759DD, -3035},
                 {0xC000005E, -3014},
                 {0xC000006D, -2050},
                 {0xC0000224, -3012},
                 {0xFFFFFFFF, -1}};
    for (const auto& row : table)
        EXPECT_EQ(rdp_map_error_code(row.code), row.result) << std::hex << row.code;

    rdp_instance_set_last_error(instance.get(), 0);
    EXPECT_EQ(rdp_instance_get_last_error(instance.get()), 0);
    rdp_instance_set_last_error(instance.get(), 0xC0000224);
    rdp_instance_set_last_error(instance.get(), 1);
    EXPECT_EQ(rdp_instance_get_last_error(instance.get()), -3012);
}

TEST_F(RdpInstanceTest, LastErrorTextIsRetainedAndReleased)
{
    YSmartPtr<YString> first = YString::stringWithUTF8String("first reason");
    YSmartPtr<YString> second = YString::stringWithUTF8String("second reason");
    const int32_t firstCount = first->retainCount();
    rdp_instance_set_last_error_text(instance.get(), first.get());
    EXPECT_EQ(first->retainCount(), firstCount + 1);
    rdp_instance_set_last_error_text(instance.get(), second.get());
    EXPECT_EQ(first->retainCount(), firstCount);
    EXPECT_EQ(instance->context->core->result.lastResultText.get(), second.get());
    rdp_instance_set_last_error_text(instance.get(), nullptr);
    EXPECT_EQ(instance->context->core->result.lastResultText.get(), nullptr);
}

} // namespace
