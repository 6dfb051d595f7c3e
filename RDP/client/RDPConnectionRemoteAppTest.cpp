// The RDP session's RemoteApp state without a session: launch results become the session's
// results, a successful launch marks nothing, and a new attempt forgets a failure.

#include "RDP/client/RDPConnectionRemoteApp.h"

#include <gtest/gtest.h>

TEST(RDPConnectionRemoteApp, LaunchResultsBecomeSessionResults)
{
    const struct {
        uint16_t execResult;
        YResult code;
    } cases[] = {{3, -3100}, {5, -3102}, {6, -3104}, {7, -3103}, {4, -1}, {1, -1}, {8, -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.execResult);
        EXPECT_EQ(RDPConnectionRemoteApp::execResultCode(c.execResult), c.code);
        RDPConnectionRemoteApp remoteApp;
        remoteApp.takeExecResult(c.execResult);
        EXPECT_EQ(remoteApp.failure(), c.code);
    }
}

TEST(RDPConnectionRemoteApp, ASuccessfulLaunchKeepsAFailureAndANewAttemptForgetsIt)
{
    RDPConnectionRemoteApp remoteApp;
    remoteApp.takeExecResult(0);
    EXPECT_EQ(remoteApp.failure(), 0);
    remoteApp.takeExecResult(5);
    remoteApp.takeExecResult(0);
    EXPECT_EQ(remoteApp.failure(), -3102);
    remoteApp.resetFailure();
    EXPECT_EQ(remoteApp.failure(), 0);
}
