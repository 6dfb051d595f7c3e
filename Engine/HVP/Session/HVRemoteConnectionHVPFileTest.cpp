// A file-transfer-only HVP session against the agent: it asks for a file session, starts its
// file client alone and is ready when the client's channel is open; without a file client, or
// when the client fails, the connection fails.

#include "Engine/HVP/Session/HVRemoteConnectionHVPTestSupport.h"

#include "Engine/HVP/Client/HVPClientModule.h"
#include "Engine/HVP/MHVPFileClient.h"
#include "RizuDuvadudova/YClassFactory.h"
#include "RizuDuvadudova/YData.h"
#include "RizuDuvadudova/YLog.h"
#include "Tests/Support/ExternalTool.h"

#include <gtest/gtest.h>

namespace {

using hvp_session_test::AgentLogin;
using hvp_session_test::Session;

// A file client that only opens its channel ("FILE") and tells how that went.
class HVRemoteConnectionHVPFileTestClient : public HVPClientModule, public MHVPFileClient {
    Y_DECLARE_CLASS_NAME()
    Y_IMPLEMENTS_INTERFACES()
public:
    static YObject* create() { return new HVRemoteConnectionHVPFileTestClient(); }
    void* cast(YClassName name) const override
    {
        if (name == kClassName) return self();
        if (name == MHVPFileClient::kClassName) return const_cast<MHVPFileClient*>(static_cast<const MHVPFileClient*>(this));
        return HVPClientModule::cast(name);
    }
    using YObject::className;
    void start(HVPTransportSrc* source, HVPTransportDest* destination) override
    {
        std::lock_guard<YMutexInline> lock(mutex_);
        openChannel(source, destination, YData::dataWithBytes("FILE", 4).get(), &channel_);
    }
    void stop() override
    {
        std::lock_guard<YMutexInline> lock(mutex_);
        closeChannel(channel_);
    }
    bool hasJobInProgress() override { return false; }
    void channelOpened(HVPTransportDest* destination, uint64_t channel, int64_t result) override
    {
        std::lock_guard<YMutexInline> lock(mutex_);
        if (result < 0) {
            errorCallback.call(this, int32_t(result), YStr("file channel refused").get());
            return;
        }
        takeChannelStreamLocked(destination, channel);
        onStarted.call(this);
    }
    void channelClosed() override {}
    YResult handleMessage(const uint8_t*, uint64_t) override { return 0; }
};
const YClassName HVRemoteConnectionHVPFileTestClient::kClassName = "HVRemoteConnectionHVPFileTestClient";

AgentLogin HVRemoteConnectionHVPFileTestAgent(int result)
{
    AgentLogin login;
    login.channels = R"({"FILE":{"result":)" + std::to_string(result) + "}}";
    return login;
}

} // namespace

// Without a file client the session cannot transfer files and fails with -7; with one it asks
// the agent for a file session (kind 102), opens only "FILE", goes 2 to 12 and is ready; a
// refused file channel fails the connection with its code.
TEST(HVRemoteConnectionHVPFile, AFileTransferOnlySessionStartsOnlyItsFileClient)
{
    HALVANE_REQUIRE_TOOL("python3");
    YClassFactory* factory = YClassFactory::sharedFactory().get();
    // Once registered (an earlier repetition), the test client stays.
    if (factory->indexOfClass(true, HVRemoteConnectionHVPFileTestClient::kClassName) == YNotFound &&
        factory->implementationCount(true, MHVPFileClient::kClassName) == 0) {
        SCOPED_TRACE("no file client");
        Session session(hvp_session_test::script({HVRemoteConnectionHVPFileTestAgent(0)}), kHVInitFlagFileTransferOnly);
        ASSERT_TRUE(session.hvp);
        ASSERT_EQ(session.connection->start(), 0);
        EXPECT_TRUE(session.recorder->waitFor("error -7")) << session.recorder->all();
    }
    // Ahead of any other file client (lower priorities come first).
    if (factory->indexOfClass(true, HVRemoteConnectionHVPFileTestClient::kClassName) == YNotFound)
        factory->registerImplementation(HVRemoteConnectionHVPFileTestClient::kClassName, MHVPFileClient::kClassName,
                                        &HVRemoteConnectionHVPFileTestClient::create, 0);
    {
        SCOPED_TRACE("file client");
        halvane::test::LogCapture logs;
        Session session(hvp_session_test::script({HVRemoteConnectionHVPFileTestAgent(0)}), kHVInitFlagFileTransferOnly);
        ASSERT_TRUE(session.hvp);
        ASSERT_EQ(session.connection->start(), 0);
        ASSERT_TRUE(session.recorder->waitFor("file ready")) << session.recorder->all();
        EXPECT_EQ(session.hvp->state(), HVRemoteConnectionHVP::kHVPStatePlaying);
        EXPECT_TRUE(session.agentLogged(R"({"frame": {"body": "0266", "type": 11}})"));
        EXPECT_TRUE(session.agentLogged(R"({"open": {"name": "FILE", "number": 1}})"));
        EXPECT_EQ(session.agentLogCount(R"({"open": )"), 1u);
        EXPECT_TRUE(session.connection->isFileTransferReady());
        EXPECT_TRUE(session.hvp->fileClient());
        EXPECT_FALSE(session.recorder->seen("auth 0"));
        EXPECT_TRUE(logs.contains("HVRemoteConnHVP", kYLogLevelDebug, "state change 2 -> 12"));
    }
    {
        SCOPED_TRACE("refused file channel");
        Session session(hvp_session_test::script({HVRemoteConnectionHVPFileTestAgent(-9)}), kHVInitFlagFileTransferOnly);
        ASSERT_TRUE(session.hvp);
        ASSERT_EQ(session.connection->start(), 0);
        EXPECT_TRUE(session.recorder->waitFor("error -9")) << session.recorder->all();
        EXPECT_TRUE(session.hvp->isCancelled());
        EXPECT_STREQ(YUTF8OrEmpty(session.connection->errorMessage().get()), "file channel refused");
    }
}
