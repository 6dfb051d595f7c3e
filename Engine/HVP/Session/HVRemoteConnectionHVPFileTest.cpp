// A file-transfer-only HVP session against the agent: it asks for a file session, starts its
// file client alone and is ready when the client's channel is open; without a file client, or
// when the client fails, the connection fails.

#include "Engine/HVP/Session/HVPTestFileChannelClient.h"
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

using HVRemoteConnectionHVPFileTestClient = hvp_session_test::FileChannelClient;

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
