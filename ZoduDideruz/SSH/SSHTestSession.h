#pragma once
// Shared steps of the SSH tests: one sshd for a test suite, sessions connected and logged in to
// it, and waits on the session's socket instead of sleeps.

#include "ZoduDideruz/SSH/SSHTestServer.h"
#include "ZoduDideruz/SSH/YSSHChannel.h"
#include "ZoduDideruz/Sockets/Platform/Linux/YSocketPosix.h"

#include "RizuDuvadudova/YResult.h"

#include "Tests/Support/ExternalTool.h"

#include <gtest/gtest.h>

#include <memory>

namespace halvane::test::ssh {

inline YSmartPtr<YString> text(const std::string& value)
{
    return YString::stringWithUTF8String(value.c_str());
}

// A session over a new connection to the server, handshake done, in blocking mode; null on failure.
inline YSmartPtr<YSSHSession> connectSession(const SSHServer& server)
{
    YSmartPtr<YSocketPosix> socket = YSocketPosix::streamSocket(1);
    YSmartPtr<YSocketEndpoint> endpoint =
        YSocketEndpoint::endpointWithString(text("127.0.0.1").get(), server.port());
    if (!socket || socket->connectWithTimeout(endpoint.get(), 10) != kYResultOK) return nullptr;
    YSmartPtr<YSSHSession> session = YSSHSession::sessionWithSocket(socket.get());
    if (!session) return nullptr;
    session->setBlocking(true);
    session->setTimeout(30);
    if (session->handshake() != kYResultOK) return nullptr;
    return session;
}

inline YSmartPtr<YSSHSession> loggedInSession(const SSHServer& server)
{
    YSmartPtr<YSSHSession> session = connectSession(server);
    if (!session) return nullptr;
    if (session->authenticateWithPassword(text(SSHServer::kUser).get(), text(SSHServer::kPassword).get()) !=
        0)
        return nullptr;
    return session;
}

// Opens a direct-tcpip channel with the session in non-blocking mode, retrying while the open is
// in progress; each retry waits for the session's socket (at most 10 ms) instead of sleeping.
inline YResult openChannel(YSSHSession* session, int port, YSmartPtr<YSSHChannel>* channel)
{
    session->setBlocking(false);
    YResult result;
    for (int tries = 0; tries < 3000; ++tries) {
        result = session->openDirectTCPIP(text("127.0.0.1").get(), port, channel);
        if (result != kYResultSocketInProgress) return result;
        session->socket()->pollReadWithTimeout(0.01);
    }
    return result;
}

// One sshd per test suite, started by the first test that needs it.
class SSHServerSuite : public ::testing::Test {
protected:
    static void TearDownTestSuite() { sharedServer().reset(); }
    void SetUp() override
    {
        HALVANE_REQUIRE_TOOL("/usr/sbin/sshd");
        HALVANE_REQUIRE_TOOL("ssh-keygen");
        if (!sharedServer()) {
            auto server = std::make_unique<SSHServer>();
            std::string failure = server->start();
            ASSERT_EQ(failure, "");
            sharedServer() = std::move(server);
        }
    }
    SSHServer& server() { return *sharedServer(); }
    static std::unique_ptr<SSHServer>& sharedServer()
    {
        static std::unique_ptr<SSHServer> instance;
        return instance;
    }
};

} // namespace halvane::test::ssh
