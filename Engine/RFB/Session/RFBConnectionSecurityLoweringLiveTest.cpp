// The strongest security a server has used, kept in the entry: Xvnc with X509Vnc (a certificate
// of the test CA the system-trust stand-in is pointed at) replaced on the same port by one with
// VncAuth or TLSVnc. A counting relay between the session and Xvnc shows what the client sent
// when the question came and when the session ended.

#include "Tests/Support/SourcePath.h"
#include "Engine/RFB/Session/RFBConnection.h"
#include "Engine/RFB/Session/RFBConnectionTestSupport.h"
#include "RizuDuvadudova/YDictionary.h"
#include "ZoduDideruz/SSLStream/OpenSSL/TLSTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

using namespace halvane::test;
using namespace halvane::test::vncsession;
namespace tls = halvane::test::tls;

namespace {

constexpr const char* kLoweringPassword = "lower-pass";
constexpr const char* kStrongestKey = "vnc.strongestSecurity";
// The client's bytes before the question: its ProtocolVersion (12), and for VeNCrypt the type
// (1) and its version (2), never a security choice, a sub-type or a response.
constexpr size_t kVersionBytes = 12;
constexpr size_t kVeNCryptBytes = 12 + 1 + 2;

// Answers the lowering question as the test says and notes it.
class LoweringAnswer : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    void* cast(YClassName name) const override { return name == kClassName ? self() : YObject::cast(name); }

    void lowering(HVRemoteConnection* session, int32_t strongest, int32_t now)
    {
        recorder->note("lowering " + std::to_string(strongest) + " " + std::to_string(now));
        if (answer >= 0) YCastPtr<RFBConnection>(session)->setServerApproval(answer == 1, false);
    }
    void identity(HVRemoteConnection*, YString*, int32_t code, YData*)
    {
        recorder->note("identity " + std::to_string(code));
    }
    void learned(HVRemoteConnection*) { recorder->note("learned"); }

    Recorder* recorder = nullptr;
    // 1 accept, 0 refuse, -1 leave the session waiting.
    int answer = -1;
};
const YClassName LoweringAnswer::kClassName = "RFBConnectionSecurityLoweringLiveTestAnswer";

// A session to the relay's port on "localhost" with the VNC password, the kept levels given.
struct LoweringSession {
    // Without `withPassword` the entry has no security type yet, so that the user is asked.
    LoweringSession(int32_t port, YObject* kept, int answer, uint32_t flags = 0, bool withPassword = true)
        : session(
              port,
              [&](RFBSettings* entry) {
                  entry->setAddress(str("localhost").get());
                  if (withPassword) {
                      entry->setSecurityType(RFBSettings::kSecurityTypeVNC);
                      entry->setVncPassword(str(kLoweringPassword).get());
                  }
                  if (kept) entry->setValueForKey(kept, str(kStrongestKey).get());
              },
              flags)
    {
        answerer = YMake<LoweringAnswer>();
        answerer->recorder = session.recorder.get();
        answerer->answer = answer;
        std::lock_guard<YMutexInline> lock(session.connection->sessionMutex());
        session.rfb->needsSecurityLoweringApproval.addSynchronous(answerer.get(), &LoweringAnswer::lowering);
        session.rfb->needsServerApproval.addSynchronous(answerer.get(), &LoweringAnswer::identity);
        session.connection->onServerIdentityLearned.addSynchronous(answerer.get(), &LoweringAnswer::learned);
    }
    void runToFirstFrame()
    {
        ASSERT_EQ(session.connection->start(), 0);
        ASSERT_TRUE(session.recorder->waitFor("auth 0")) << session.recorder->all();
        session.connection->continueWithInit();
        ASSERT_TRUE(session.recorder->waitFor("validated")) << session.recorder->all();
        session.connection->continueWithInit();
    }
    int32_t keptLevel(int32_t port)
    {
        YSmartPtr<RFBServerSettings> copy = session.connection->settingsCopy();
        RFBSettings* entry = YCastPtr<RFBSettings>(copy.get());
        const std::string key = "localhost:" + std::to_string(port);
        return entry ? entry->strongestSecurityLevel(str(key.c_str()).get()) : -2;
    }
    YSmartPtr<YObject> kept()
    {
        YSmartPtr<RFBServerSettings> copy = session.connection->settingsCopy();
        return copy ? copy->valueForKey(str(kStrongestKey).get()) : nullptr;
    }

    Session session;
    YSmartPtr<LoweringAnswer> answerer;
};

std::vector<std::string> relayCommand(int32_t target)
{
    const std::string script =
        (halvane::test::sourceFolder(__FILE__) / "TestData" / "rfb_counting_relay.py").string();
    return {"timeout", "120", "/usr/bin/python3", script, std::to_string(target)};
}

// Xvnc with the types on the port (0: a free one), the VNC password and the test certificate.
std::unique_ptr<VNCTestDisplay> loweringXvnc(const std::string& types, int32_t port, std::string* error)
{
    auto display = std::make_unique<VNCTestDisplay>();
    VNCTestDisplay::Options options;
    options.server = VNCTestDisplay::Server::Xvnc;
    options.password = kLoweringPassword;
    options.port = port;
    options.extraArguments = {"-SecurityTypes",        types,      "-X509Cert",
                              tls::pki("good.pem"), "-X509Key", tls::pki("leaf.key")};
    if (!display->start(options)) {
        *error = display->error();
        return nullptr;
    }
    return display;
}

std::string line(int connection, size_t bytes, const char* kind = "C")
{
    return kind + std::to_string(connection) + " " + std::to_string(bytes) + "\n";
}

TEST(RFBConnectionLiveSecurityLowering, WeakerServerOnTheSamePortIsAskedAboutBeforeAnyAuthenticationByte)
{
    REQUIRE_VNC_SERVER(VNCTestDisplay::Server::Xvnc);
    HALVANE_REQUIRE_PKI();
    HALVANE_REQUIRE_TOOL("python3");
    tls::TrustTestCA trust;
    struct Case {
        const char* types;
        int32_t level;
        size_t bytesBeforeAnswer;
    } cases[] = {{"VncAuth", RFBSettings::kSecurityLevelNone, kVersionBytes},
                 {"TLSVnc", RFBSettings::kSecurityLevelAnonymousTLS, kVeNCryptBytes}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.types);
        std::string error;
        std::unique_ptr<VNCTestDisplay> server = loweringXvnc("X509Vnc", 0, &error);
        ASSERT_TRUE(server) << error;
        const int32_t serverPort = server->port();
        tls::Peer relay(relayCommand(serverPort), "READY");
        ASSERT_GT(relay.port(), 0);
        YSmartPtr<YObject> kept;
        {
            // A server never seen: no question, and its certificate-checked TLS is kept, told
            // as soon as the server's security result came, for the entry to keep at once.
            LoweringSession first(relay.port(), nullptr, 0);
            ASSERT_NO_FATAL_FAILURE(first.runToFirstFrame());
            EXPECT_EQ(first.keptLevel(relay.port()), RFBSettings::kSecurityLevelCertificateTLS);
            EXPECT_EQ(first.session.recorder->all().find("lowering"), std::string::npos);
            EXPECT_NE(first.session.recorder->all().find("[learned][auth 0]"), std::string::npos)
                << first.session.recorder->all();
            kept = first.kept();
        }
        ASSERT_TRUE(relay.waitFor("END1 ")) << relay.output();
        server.reset();
        server = loweringXvnc(c.types, serverPort, &error);
        ASSERT_TRUE(server) << error;
        const std::string asked =
            "lowering " + std::to_string(RFBSettings::kSecurityLevelCertificateTLS) + " " + std::to_string(c.level);
        {
            // Refused: the session ends with its own code, having sent only what came before the
            // choice of a security type.
            LoweringSession refused(relay.port(), kept.get(), -1);
            ASSERT_EQ(refused.session.connection->start(), 0);
            ASSERT_TRUE(refused.session.recorder->waitFor(asked)) << refused.session.recorder->all();
            refused.session.rfb->setServerApproval(false, false);
            ASSERT_TRUE(refused.session.recorder->waitFor("auth -2073")) << refused.session.recorder->all();
            ASSERT_TRUE(refused.session.waitForState(RFBConnection::kStateCancelled));
            EXPECT_TRUE(relay.waitFor(line(2, c.bytesBeforeAnswer, "END"))) << relay.output();
            EXPECT_EQ(refused.keptLevel(relay.port()), RFBSettings::kSecurityLevelCertificateTLS);
        }
        {
            // No password stored: the lowered security is asked about before the password is,
            // so that nothing is typed for a server that may be someone else.
            LoweringSession unstored(relay.port(), kept.get(), -1, 0, false);
            ASSERT_EQ(unstored.session.connection->start(), 0);
            ASSERT_TRUE(unstored.session.recorder->waitFor(asked)) << unstored.session.recorder->all();
            EXPECT_EQ(unstored.session.recorder->all().find("needs"), std::string::npos)
                << unstored.session.recorder->all();
            unstored.session.rfb->setServerApproval(false, false);
            ASSERT_TRUE(unstored.session.recorder->waitFor("auth -2073")) << unstored.session.recorder->all();
            EXPECT_TRUE(relay.waitFor(line(3, c.bytesBeforeAnswer, "END"))) << relay.output();
            EXPECT_EQ(unstored.session.recorder->all().find("needs"), std::string::npos)
                << unstored.session.recorder->all();
        }
        {
            // Accepted: the server's lower protection is told at once, and kept.
            LoweringSession accepted(relay.port(), kept.get(), -1);
            ASSERT_EQ(accepted.session.connection->start(), 0);
            ASSERT_TRUE(accepted.session.recorder->waitFor(asked)) << accepted.session.recorder->all();
            EXPECT_TRUE(relay.waitFor(line(4, c.bytesBeforeAnswer))) << relay.output();
            accepted.session.rfb->setServerApproval(true, false);
            ASSERT_TRUE(accepted.session.recorder->waitFor("learned")) << accepted.session.recorder->all();
            ASSERT_TRUE(accepted.session.recorder->waitFor("auth 0")) << accepted.session.recorder->all();
            accepted.session.connection->continueWithInit();
            ASSERT_TRUE(accepted.session.recorder->waitFor("validated")) << accepted.session.recorder->all();
            accepted.session.connection->continueWithInit();
            EXPECT_EQ(accepted.keptLevel(relay.port()), c.level);
            kept = accepted.kept();
        }
        // Asked once: the next session takes the server as it is now.
        LoweringSession again(relay.port(), kept.get(), 0);
        ASSERT_NO_FATAL_FAILURE(again.runToFirstFrame());
        EXPECT_EQ(again.session.recorder->all().find("lowering"), std::string::npos) << again.session.recorder->all();
    }
}

TEST(RFBConnectionLiveSecurityLowering, ReconnectToAWeakerServerFailsWithoutSendingTheResponse)
{
    REQUIRE_VNC_SERVER(VNCTestDisplay::Server::Xvnc);
    HALVANE_REQUIRE_PKI();
    HALVANE_REQUIRE_TOOL("python3");
    tls::TrustTestCA trust;
    std::string error;
    std::unique_ptr<VNCTestDisplay> server = loweringXvnc("X509Vnc", 0, &error);
    ASSERT_TRUE(server) << error;
    const int32_t serverPort = server->port();
    tls::Peer relay(relayCommand(serverPort), "READY");
    ASSERT_GT(relay.port(), 0);
    // Automatic reconnect on (flag 0x8); the question would be accepted if it came.
    LoweringSession session(relay.port(), nullptr, 1, 0x8);
    ASSERT_NO_FATAL_FAILURE(session.runToFirstFrame());
    server.reset();
    server = loweringXvnc("VncAuth", serverPort, &error);
    ASSERT_TRUE(server) << error;
    ASSERT_TRUE(session.session.recorder->waitFor("error -2073", 60)) << session.session.recorder->all();
    const std::string events = session.session.recorder->all();
    EXPECT_NE(events.find("reconnect starting"), std::string::npos) << events;
    EXPECT_EQ(events.find("lowering"), std::string::npos) << events;
    // The reconnects sent their ProtocolVersion at most, and one of them met the new server.
    relay.send("?\n");
    ASSERT_TRUE(relay.waitFor("MARK")) << relay.output();
    const std::string output = relay.output();
    bool metTheServer = false;
    for (size_t at = output.find("\nC"); at != std::string::npos; at = output.find("\nC", at + 1)) {
        int connection = 0;
        long bytes = 0;
        if (std::sscanf(output.c_str() + at + 2, "%d %ld", &connection, &bytes) != 2 || connection < 2) continue;
        EXPECT_LE(bytes, long(kVersionBytes)) << output;
        metTheServer = metTheServer || bytes == long(kVersionBytes);
    }
    EXPECT_TRUE(metTheServer) << output;
    EXPECT_EQ(session.keptLevel(relay.port()), RFBSettings::kSecurityLevelCertificateTLS);
}

} // namespace
