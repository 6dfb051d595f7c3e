// The session's security over TLS: VeNCrypt against Xvnc for each TLS and X509 sub-type (the
// certificates from a test CA that the system-trust stand-in is pointed at), the server identity
// that the peer check refuses going to the user with its SHA-256 fingerprint and pinned in the
// entry once accepted, Vino's TLS and VeNCrypt's failures against a Python fake, and cancel during a TLS
// handshake.

#include "Tests/Support/SourcePath.h"
#include "Engine/RFB/Session/RFBConnection.h"
#include "Engine/RFB/Session/RFBConnectionTestSupport.h"
#include "RizuDuvadudova/YDictionary.h"
#include "Tests/Support/ExternalTool.h"
#include "Tests/Support/TestDaemon.h"
#include "ZoduDideruz/SSLStream/OpenSSL/TLSTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

using namespace halvane::test;
using namespace halvane::test::vncsession;
namespace tls = halvane::test::tls;

namespace {

constexpr const char* kPlainUser = "halvtest";
constexpr const char* kPlainPassword = "Plain-Secret-42";
// The statistics' words for TLS without a checked identity.
constexpr const char* kAnonymousTLSText = "TLS (encrypted, identity not checked)";

// Answers the server-identity question as the test says, noting it in the recorder.
class Approver : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    void* cast(YClassName name) const override { return name == kClassName ? self() : YObject::cast(name); }

    void asked(HVRemoteConnection* session, YString* fingerprint, int32_t code, YData*)
    {
        shown = fingerprint ? fingerprint->UTF8String() : "";
        recorder->note(std::string("approval ") + (fingerprint ? "certificate " : "anonymous ") +
                       std::to_string(code));
        if (answer >= 0) YCastPtr<RFBConnection>(session)->setServerApproval(answer == 1, remember);
    }

    Recorder* recorder = nullptr;
    // 1 accept, 0 refuse, -1 leave the session waiting.
    int answer = 1;
    // Accepted always (pinned) or once.
    bool remember = true;
    std::string shown;
};
const YClassName Approver::kClassName = "RFBConnectionSecurityLiveTestApprover";

struct SecureSession {
    SecureSession(int32_t port, const std::function<void(RFBSettings*)>& adjust, int answer = 1,
                  uint32_t flags = 0)
        : session(
              port,
              [&](RFBSettings* entry) {
                  entry->setAddress(str("localhost").get());
                  if (adjust) adjust(entry);
              },
              flags)
    {
        approver = YMake<Approver>();
        approver->recorder = session.recorder.get();
        approver->answer = answer;
        std::lock_guard<YMutexInline> lock(session.connection->sessionMutex());
        session.rfb->needsServerApproval.addSynchronous(approver.get(), &Approver::asked);
    }
    // Starts, goes on at both continues and waits for the first frame.
    void runToFirstFrame()
    {
        ASSERT_EQ(session.connection->start(), 0);
        ASSERT_TRUE(session.recorder->waitFor("auth 0")) << session.recorder->all();
        session.connection->continueWithInit();
        ASSERT_TRUE(session.recorder->waitFor("validated")) << session.recorder->all();
        session.connection->continueWithInit();
    }
    std::string encryption()
    {
        YSmartPtr<YDictionary> info = session.connection->connectionInfo();
        YString* text =
            info ? YCastPtr<YString>(info->objectForKey(str("kRemoteConnectionEncryption").get())) : nullptr;
        return text ? text->UTF8String() : "(none)";
    }

    Session session;
    YSmartPtr<Approver> approver;
};

void useVncPassword(RFBSettings* entry, const char* password)
{
    entry->setSecurityType(RFBSettings::kSecurityTypeVNC);
    entry->setVncPassword(str(password).get());
}

void usePlainAccount(RFBSettings* entry, const char* password)
{
    entry->setSecurityType(RFBSettings::kSecurityTypeVeNCryptPlain);
    entry->setPlainUsername(str(kPlainUser).get(), str(password).get());
}

// Xvnc offering the security types with the certificate (a file of the test PKI) and the leaf key.
bool startXvnc(VNCTestDisplay& display, const std::string& types, const std::string& certificate,
               const std::string& password = "")
{
    VNCTestDisplay::Options options;
    options.server = VNCTestDisplay::Server::Xvnc;
    options.password = password;
    options.extraArguments = {"-SecurityTypes",      types,      "-X509Cert",
                              tls::pki(certificate), "-X509Key", tls::pki("leaf.key")};
    return display.start(options);
}

// Xvnc checking Plain credentials through PAM against a test account: it runs in a mount
// namespace that shows it copies of passwd and shadow with the account added.
class PlainXvnc {
public:
    // On the port given, or a free one.
    std::string start(const std::string& types, const std::string& certificate, int port = 0)
    {
        const std::string dir = daemon_.dir();
        int status = -1;
        std::string output = tls::shell(
            "cd '" + dir + "' && cp /etc/passwd passwd && cp /etc/shadow shadow && echo '" +
                std::string(kPlainUser) +
                ":x:4243:4243:Halvane test:/nonexistent:/bin/sh' >> passwd && echo \"" + kPlainUser +
                ":$(openssl passwd -6 '" + kPlainPassword + "'):19000:0:99999:7:::\" >> shadow 2>&1",
            &status);
        if (status != 0) return "account setup failed: " + output;
        if (port == 0) port = freeLoopbackPort();
        const std::string command =
            "mount --bind '" + dir + "/passwd' /etc/passwd && mount --bind '" + dir +
            "/shadow' /etc/shadow && exec Xvnc -displayfd 1 -geometry 64x48 -depth 24 "
            "-rfbport " +
            std::to_string(port) + " -localhost -nolisten tcp -noreset -SecurityTypes " + types +
            " -PlainUsers " + kPlainUser + " -X509Cert '" + tls::pki(certificate) + "' -X509Key '" +
            tls::pki("leaf.key") + "'";
        return daemon_.start({"unshare", "-m", "--propagation", "private", "sh", "-c", command}, port);
    }
    int port() const { return daemon_.port(); }

private:
    TestDaemon daemon_{"XvncPlain"};
};

// `openssl x509 -fingerprint -sha256` of a PKI file, in lower case.
std::string opensslFingerprint(const std::string& certificate)
{
    std::string line =
        tls::shell("openssl x509 -noout -fingerprint -sha256 -in '" + tls::pki(certificate) + "'");
    std::string value = line.substr(line.find('=') + 1);
    value.erase(std::remove(value.begin(), value.end(), '\n'), value.end());
    std::transform(value.begin(), value.end(), value.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    return value;
}

constexpr const char* kPinsKey = "vnc.pinnedServerIdentities";

// The pins the session's entry holds now.
YSmartPtr<YDictionary> pinsOf(Session& session)
{
    YSmartPtr<RFBServerSettings> copy = session.connection->settingsCopy();
    YSmartPtr<YObject> pins = copy ? copy->valueForKey(str(kPinsKey).get()) : nullptr;
    return YCast<YDictionary>(pins.get());
}

std::string pinOf(Session& session, const std::string& key)
{
    YSmartPtr<YDictionary> pins = pinsOf(session);
    YSmartPtr<YString> pin = pins ? pins->objectForKeyAs<YString>(str(key.c_str()).get()) : nullptr;
    return pin ? pin->UTF8String() : "";
}

void setPins(RFBSettings* entry, YDictionary* pins)
{
    entry->setValueForKey(pins, str(kPinsKey).get());
}

std::string fakeScript()
{
    return (halvane::test::sourceFolder(__FILE__) / "TestData" / "rfb_security_fake.py").string();
}

std::vector<std::string> fake(const char* mode)
{
    return {"timeout", "30", "/usr/bin/python3", fakeScript(), mode};
}

TEST(RFBConnectionLiveSecurity, VeNCryptSubTypesAgainstXvnc)
{
    REQUIRE_VNC_SERVER(VNCTestDisplay::Server::Xvnc);
    HALVANE_REQUIRE_PKI();
    tls::TrustTestCA trust;
    struct Case {
        const char* types;
        bool password;
        const char* encryption;
    } cases[] = {{"TLSNone", false, kAnonymousTLSText},
                 {"TLSVnc", true, kAnonymousTLSText},
                 {"X509None", false, "TLS"},
                 {"X509Vnc", true, "TLS"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.types);
        VNCTestDisplay display;
        ASSERT_TRUE(startXvnc(display, c.types, "good.pem", c.password ? "tls-pass" : "")) << display.error();
        SecureSession secure(display.port(), [&](RFBSettings* entry) {
            if (c.password) useVncPassword(entry, "tls-pass");
        });
        ASSERT_NO_FATAL_FAILURE(secure.runToFirstFrame());
        EXPECT_EQ(secure.encryption(), c.encryption);
        // A certificate of the trusted CA for the entry's host needs nobody's approval.
        EXPECT_EQ(secure.session.recorder->all().find("approval"), std::string::npos)
            << secure.session.recorder->all();
        EXPECT_EQ(secure.session.recorder->all().find("needs"), std::string::npos);
    }
}

TEST(RFBConnectionLiveSecurity, WrongVncPasswordOverTLSIsAnAuthResult)
{
    REQUIRE_VNC_SERVER(VNCTestDisplay::Server::Xvnc);
    HALVANE_REQUIRE_PKI();
    tls::TrustTestCA trust;
    VNCTestDisplay display;
    ASSERT_TRUE(startXvnc(display, "X509Vnc", "good.pem", "tls-pass")) << display.error();
    SecureSession secure(display.port(), [](RFBSettings* entry) { useVncPassword(entry, "wrong"); });
    ASSERT_EQ(secure.session.connection->start(), 0);
    ASSERT_TRUE(secure.session.recorder->waitFor("auth -2050")) << secure.session.recorder->all();
    ASSERT_TRUE(secure.session.waitForState(RFBConnection::kStateCancelled));
    EXPECT_EQ(secure.session.recorder->all().find("error"), std::string::npos)
        << secure.session.recorder->all();
}

TEST(RFBConnectionLiveSecurity, CertificateSubTypeChosenAndItsFingerprintShownWhenUntrusted)
{
    REQUIRE_VNC_SERVER(VNCTestDisplay::Server::Xvnc);
    HALVANE_REQUIRE_PKI();
    // No trust in the test CA: only the certificate-based sub-type shows a certificate to refuse,
    // so the question proves that 261 was chosen over 258.
    VNCTestDisplay display;
    ASSERT_TRUE(startXvnc(display, "TLSVnc,X509Vnc", "good.pem", "tls-pass")) << display.error();
    SecureSession secure(
        display.port(), [](RFBSettings* entry) { useVncPassword(entry, "tls-pass"); }, 0);
    ASSERT_EQ(secure.session.connection->start(), 0);
    ASSERT_TRUE(secure.session.recorder->waitForPrefix("approval certificate"))
        << secure.session.recorder->all();
    EXPECT_EQ(secure.approver->shown, opensslFingerprint("good.pem"));
    // Refused: reported like a refused login, nothing pinned, no error event.
    ASSERT_TRUE(secure.session.recorder->waitFor("auth -2072")) << secure.session.recorder->all();
    ASSERT_TRUE(secure.session.waitForState(RFBConnection::kStateCancelled));
    EXPECT_EQ(secure.session.recorder->all().find("error"), std::string::npos)
        << secure.session.recorder->all();
    EXPECT_EQ(pinOf(secure.session, "localhost:" + std::to_string(display.port())), "");
}

TEST(RFBConnectionLiveSecurity, CertificateForAnotherHostAcceptedIsPinnedAndAChangedOneFails)
{
    REQUIRE_VNC_SERVER(VNCTestDisplay::Server::Xvnc);
    HALVANE_REQUIRE_PKI();
    tls::TrustTestCA trust;
    VNCTestDisplay display;
    ASSERT_TRUE(startXvnc(display, "X509None", "wronghost.pem")) << display.error();
    const std::string key = "localhost:" + std::to_string(display.port());
    YSmartPtr<YDictionary> pins;
    {
        SecureSession first(display.port(), {});
        ASSERT_NO_FATAL_FAILURE(first.runToFirstFrame());
        // The chain verifies but the name does not.
        EXPECT_FALSE(first.session.recorder->seen("approval certificate 0")) << first.session.recorder->all();
        EXPECT_NE(first.session.recorder->all().find("approval certificate"), std::string::npos)
            << first.session.recorder->all();
        EXPECT_EQ(first.approver->shown, opensslFingerprint("wronghost.pem"));
        EXPECT_EQ(pinOf(first.session, key), opensslFingerprint("wronghost.pem"));
        pins = pinsOf(first.session);
    }
    {
        // The entry as saved after that session: its pinned certificate is taken without a question.
        SecureSession again(
            display.port(), [&](RFBSettings* e) { setPins(e, pins.get()); }, 0);
        ASSERT_NO_FATAL_FAILURE(again.runToFirstFrame());
        EXPECT_EQ(again.session.recorder->all().find("approval"), std::string::npos)
            << again.session.recorder->all();
    }
    // Another certificate than the pinned one for this host and port fails with its own code.
    YSmartPtr<YDictionary> other = YDictionary::dictionaryWithObjectForKey(
        str(std::string(95, '0').c_str()).get(), str(key.c_str()).get());
    SecureSession changed(
        display.port(), [&](RFBSettings* e) { setPins(e, other.get()); }, 1);
    ASSERT_EQ(changed.session.connection->start(), 0);
    ASSERT_TRUE(changed.session.recorder->waitFor("error -2071")) << changed.session.recorder->all();
    EXPECT_EQ(changed.session.recorder->all().find("approval"), std::string::npos);
    EXPECT_EQ(pinOf(changed.session, key), std::string(95, '0'));
}

TEST(RFBConnectionLiveSecurity, PlainCredentialsOverTLSOnlyAfterTheUserAccepted)
{
    REQUIRE_VNC_SERVER(VNCTestDisplay::Server::Xvnc);
    HALVANE_REQUIRE_TOOL("unshare");
    HALVANE_REQUIRE_PKI();
    HALVANE_REQUIRE(geteuid() == 0, "the PAM test account needs a mount namespace (root)");
    tls::TrustTestCA trust;
    {
        // X509Plain with a trusted certificate: the credentials go at once.
        PlainXvnc server;
        ASSERT_EQ(server.start("X509Plain", "good.pem"), "");
        SecureSession secure(
            server.port(), [](RFBSettings* e) { usePlainAccount(e, kPlainPassword); }, 0);
        ASSERT_NO_FATAL_FAILURE(secure.runToFirstFrame());
        EXPECT_EQ(secure.session.recorder->all().find("approval"), std::string::npos);
        EXPECT_EQ(secure.encryption(), "TLS");
    }
    PlainXvnc server;
    ASSERT_EQ(server.start("TLSPlain", "good.pem"), "");
    const std::string key = "localhost:" + std::to_string(server.port());
    {
        // Anonymous TLS: refused, so the password never leaves.
        SecureSession refused(
            server.port(), [](RFBSettings* e) { usePlainAccount(e, kPlainPassword); }, 0);
        ASSERT_EQ(refused.session.connection->start(), 0);
        ASSERT_TRUE(refused.session.recorder->waitFor("auth -2072")) << refused.session.recorder->all();
        EXPECT_TRUE(refused.session.recorder->seen("approval anonymous -12000"));
        EXPECT_EQ(pinOf(refused.session, key), "");
    }
    YSmartPtr<YDictionary> pins;
    {
        // A wrong password, accepted anonymity: the server's refusal, and the acceptance pinned.
        SecureSession wrong(
            server.port(), [](RFBSettings* e) { usePlainAccount(e, "not-it"); }, 1);
        ASSERT_EQ(wrong.session.connection->start(), 0);
        ASSERT_TRUE(wrong.session.recorder->waitFor("auth -2050")) << wrong.session.recorder->all();
        EXPECT_EQ(pinOf(wrong.session, key), "anonymous");
        pins = pinsOf(wrong.session);
    }
    SecureSession pinned(
        server.port(),
        [&](RFBSettings* e) {
            usePlainAccount(e, kPlainPassword);
            setPins(e, pins.get());
        },
        0);
    ASSERT_NO_FATAL_FAILURE(pinned.runToFirstFrame());
    EXPECT_EQ(pinned.session.recorder->all().find("approval"), std::string::npos)
        << pinned.session.recorder->all();
}

TEST(RFBConnectionLiveSecurity, ReconnectThatWouldNeedTheUserForTheServerFails)
{
    REQUIRE_VNC_SERVER(VNCTestDisplay::Server::Xvnc);
    HALVANE_REQUIRE_TOOL("unshare");
    HALVANE_REQUIRE_PKI();
    HALVANE_REQUIRE(geteuid() == 0, "the test server on a port of its own runs in a mount namespace (root)");
    auto server = std::make_unique<PlainXvnc>();
    ASSERT_EQ(server->start("TLSNone", "good.pem"), "");
    const int port = server->port();
    SecureSession secure(port, {}, 1, 0x8);
    ASSERT_NO_FATAL_FAILURE(secure.runToFirstFrame());
    // The server comes back showing a certificate nobody has accepted: no question during a
    // reconnect, the session ends with a connection error.
    server.reset();
    server = std::make_unique<PlainXvnc>();
    ASSERT_EQ(server->start("X509None", "wronghost.pem", port), "");
    ASSERT_TRUE(secure.session.recorder->waitFor("error -1502", 30)) << secure.session.recorder->all();
    const std::string events = secure.session.recorder->all();
    EXPECT_EQ(events.find("approval"), std::string::npos) << events;
    EXPECT_NE(events.find("reconnect starting"), std::string::npos) << events;
}

TEST(RFBConnectionLiveSecurity, CertificateAcceptedOnceHoldsForTheSessionsReconnectsButIsNotPinned)
{
    REQUIRE_VNC_SERVER(VNCTestDisplay::Server::Xvnc);
    HALVANE_REQUIRE_PKI();
    tls::TrustTestCA trust;
    auto display = std::make_unique<VNCTestDisplay>();
    ASSERT_TRUE(startXvnc(*display, "X509None", "wronghost.pem")) << display->error();
    const int port = display->port();
    SecureSession secure(port, {}, 1, 0x8);
    secure.approver->remember = false;
    ASSERT_NO_FATAL_FAILURE(secure.runToFirstFrame());
    ASSERT_NE(secure.session.recorder->all().find("approval certificate"), std::string::npos)
        << secure.session.recorder->all();
    EXPECT_EQ(pinOf(secure.session, "localhost:" + std::to_string(port)), "");
    // The same server back on the port: the reconnect takes the certificate without asking.
    display = std::make_unique<VNCTestDisplay>();
    VNCTestDisplay::Options options;
    options.server = VNCTestDisplay::Server::Xvnc;
    options.port = port;
    options.extraArguments = {"-SecurityTypes", "X509None", "-X509Cert", tls::pki("wronghost.pem"),
                              "-X509Key", tls::pki("leaf.key")};
    ASSERT_TRUE(display->start(options)) << display->error();
    ASSERT_TRUE(secure.session.recorder->waitFor("reconnect finished", 30)) << secure.session.recorder->all();
    const std::string events = secure.session.recorder->all();
    EXPECT_EQ(events.find("approval"), events.rfind("approval")) << "asked again: " << events;
}

TEST(RFBConnectionLiveSecurity, ServerQuestionThatNobodyListensToIsARefusalNotAWait)
{
    REQUIRE_VNC_SERVER(VNCTestDisplay::Server::Xvnc);
    HALVANE_REQUIRE_PKI();
    VNCTestDisplay display;
    ASSERT_TRUE(startXvnc(display, "X509Vnc", "good.pem", "tls-pass")) << display.error();
    // The untrusted certificate, and no handler for the question.
    Session session(display.port(), [](RFBSettings* entry) {
        entry->setAddress(str("localhost").get());
        useVncPassword(entry, "tls-pass");
    });
    ASSERT_EQ(session.connection->start(), 0);
    ASSERT_TRUE(session.recorder->waitFor("auth -2072")) << session.recorder->all();
    ASSERT_TRUE(session.waitForState(RFBConnection::kStateCancelled));
}

TEST(RFBConnectionLiveSecurity, VinoTypesReadAgainOverTLSAndNoResultAfterNone)
{
    HALVANE_REQUIRE_TOOL("python3");
    HALVANE_REQUIRE_TOOL("openssl");
    tls::Peer server(fake("vino"), "READY");
    ASSERT_GT(server.port(), 0);
    SecureSession secure(server.port(), {}, 0);
    ASSERT_NO_FATAL_FAILURE(secure.runToFirstFrame());
    EXPECT_EQ(secure.encryption(), kAnonymousTLSText);
    // The one type offered over TLS (None) chosen without a question, and ClientInit right after it.
    EXPECT_TRUE(server.waitFor("clientinit 1")) << server.output();
    EXPECT_NE(server.output().find("type 18"), std::string::npos) << server.output();
    EXPECT_NE(server.output().find("tls TLSv1.2"), std::string::npos) << server.output();
    EXPECT_NE(server.output().find("choice 1"), std::string::npos) << server.output();
    EXPECT_EQ(secure.session.recorder->all().find("needs"), std::string::npos);
}

TEST(RFBConnectionLiveSecurity, VeNCryptFailuresEndTheSessionWithTheirCodes)
{
    HALVANE_REQUIRE_TOOL("python3");
    struct Case {
        const char* mode;
        const char* error;
        // What the server saw last, and that nothing came after it.
        const char* lastStep;
    } cases[] = {
        {"vencrypt-version", "error -2059", "type 19"},
        {"vencrypt-256", "error -2060", "client version 0.2"},
        {"vencrypt-refuse", "error -1", "chosen 257"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        tls::Peer server(fake(c.mode), "READY");
        ASSERT_GT(server.port(), 0);
        SecureSession secure(server.port(), {});
        ASSERT_EQ(secure.session.connection->start(), 0);
        ASSERT_TRUE(secure.session.recorder->waitFor(c.error)) << secure.session.recorder->all();
        ASSERT_TRUE(server.waitFor("EXTRA")) << server.output();
        EXPECT_NE(server.output().find(c.lastStep), std::string::npos) << server.output();
        EXPECT_NE(server.output().find("EXTRA 0"), std::string::npos) << server.output();
        EXPECT_EQ(secure.session.recorder->all().find("needs"), std::string::npos);
    }
}

TEST(RFBConnectionLiveSecurity, CancelDuringTheTLSHandshakeEndsAtOnce)
{
    HALVANE_REQUIRE_TOOL("python3");
    tls::Peer server(fake("vencrypt-silent"), "READY");
    ASSERT_GT(server.port(), 0);
    SecureSession secure(server.port(), {});
    ASSERT_EQ(secure.session.connection->start(), 0);
    ASSERT_TRUE(server.waitFor("handshake pending")) << server.output();
    // The client's hello is on its way; the server never answers it.
    secure.session.connection->cancel();
    ASSERT_TRUE(secure.session.waitForState(RFBConnection::kStateCancelled));
    ASSERT_TRUE(server.waitFor("EXTRA")) << server.output();
    EXPECT_EQ(secure.session.recorder->all().find("error"), std::string::npos)
        << secure.session.recorder->all();
}

TEST(RFBConnectionLiveSecurity, ScreenshotCommandOverX509AndACertificateItCannotAccept)
{
    REQUIRE_VNC_SERVER(VNCTestDisplay::Server::Xvnc);
    HALVANE_REQUIRE_PKI();
    HALVANE_REQUIRE_TOOL("setsid");
    HALVANE_REQUIRE(::access(halvane::test::halvaneProgramPath().c_str(), X_OK) == 0, "program not built: " << halvane::test::halvaneProgramPath());
    VNCTestDisplay display;
    ASSERT_TRUE(startXvnc(display, "X509Vnc", "good.pem", "tls-pass")) << display.error();
    const std::string out = display.folder() + "/shot.png";
    const std::string command = "setsid '" + halvane::test::halvaneProgramPath() +
                                "' 'vnc://:tls-pass@localhost:" + std::to_string(display.port()) + "' '" +
                                out + "' </dev/null 2>&1";
    // The machine's store does not know the test CA: one line with the fingerprint, no picture.
    std::string output;
    int status = display.run(command, 40, &output);
    EXPECT_NE(status, 0);
    EXPECT_NE(status, -1) << "did not end by itself";
    EXPECT_NE(output.find("halvane: the server's certificate is not trusted for this host (SHA-256 " +
                          opensslFingerprint("good.pem") + ")"),
              std::string::npos)
        << output;
    EXPECT_NE(::access(out.c_str(), F_OK), 0);
    // With the engine's store pointed at the test CA the same server gives the picture.
    output.clear();
    status = display.run("SSL_CERT_FILE='" + tls::pki("ca.pem") + "' " + command, 40, &output);
    EXPECT_EQ(status, 0) << output;
    EXPECT_EQ(::access(out.c_str(), F_OK), 0);
}

} // namespace
