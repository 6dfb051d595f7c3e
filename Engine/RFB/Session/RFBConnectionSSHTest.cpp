// A VNC session through an SSH tunnel: x11vnc under Xvfb reached through the test sshd on
// loopback, logging in to the SSH host with a password, keyboard-interactive only, a key, an
// encrypted key with its passphrase stored and one whose passphrase is asked for. Each session
// shows the screen as xwd sees it; the SSH host key is accepted once per host and port.

#include "Engine/ViewerScene/Framebuffer/RFBFramebuffer.h"
#include "Engine/RFB/Session/RFBConnection.h"
#include "Engine/Connectors/HVConnectorSSH.h"
#include "Engine/RemoteConnection/HVRemoteConnectionInitArgs.h"
#include "Engine/Connectors/HVRemoteConnector.h"
#include "Engine/Connectors/SSHConnectorTestSupport.h"
#include "Engine/ServerList/HVSettingsFromURL.h"
#include "Engine/ServerList/SSHServerSettings.h"
#include "Engine/ViewerScene/Layers/HVGLFrameBufferLayer.h"
#include "Engine/ViewerScene/Layers/HVGLRenderer.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YNumber.h"
#include "RizuDuvadudova/YURL.h"
#include "Tests/Support/ExternalTool.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/VNCTestDisplay.h"
#include "ZoduDideruz/SSH/SSHTestSession.h"
#include "ZoduDideruz/Sockets/YHostEndpoint.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

using namespace halvane::test;
using namespace halvane::test::ssh;

namespace {

// Seconds that waitFor() allows for each event, so a session that never gets there fails its test
// instead of hanging it.
constexpr double kBound = 20.0;
constexpr const char* kVNCPassword = "secret";

// The session's and the SSH connector's events, in order, answered as the user would.
class Listener : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    // Answers for this class's own name first and leaves other names to the base class.
    void* cast(YClassName name) const override { return name == kClassName ? self() : YObject::cast(name); }

    void error(HVRemoteConnection*, int32_t code) { note("error " + std::to_string(code)); }
    // The code becomes part of the event text, so a successful login reads "auth 0", the exact
    // string the test waits for.
    void auth(HVRemoteConnection*, int32_t code) { note("auth " + std::to_string(code)); }
    void validated(HVRemoteConnection*) { note("validated"); }
    void needs(HVRemoteConnection* session, YArray*)
    {
        note("needs");
        // Type 2 is VNC authentication, which has a password but no user name, hence the null.
        YCastPtr<RFBConnection>(session)->setSecurityChoice(2, nullptr, text(kVNCPassword).get(), false);
    }
    void establishing(HVConnectorSSH*) { note("establishing"); }
    void hostKey(HVConnectorSSH* ssh, YString*, int32_t, YString*, YString*)
    {
        // Noted before the answer is given: the answer lets the connection go on, and events that
        // follow from it must come later in the list.
        note("host key");
        ssh->setHostKeyAccepted(true);
    }
    void password(HVConnectorSSH* ssh)
    {
        note("password");
        ssh->setPassword(text(SSHServer::kPassword).get());
    }
    void passphrase(HVConnectorSSH* ssh)
    {
        note("passphrase");
        ssh->setPassphrase(text(SSHServer::kPassphrase).get());
    }

    // Searches everything noted since the start, so an event that arrived before the call returns
    // true at once. The predicate runs with the mutex held, and on a timeout its last value,
    // false, is the result.
    bool waitFor(const std::string& event)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, std::chrono::duration<double>(kBound), [&] {
            for (const std::string& e : events_)
                if (e == event) return true;
            return false;
        });
    }
    // Compares whole strings, so "error 5" is not counted for "error".
    int count(const std::string& event)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        int n = 0;
        for (const std::string& e : events_)
            n += e == event;
        return n;
    }
    // Joins the events in order, for example "[establishing][host key][password]". The test
    // compares the start of this text and prints it when a wait fails.
    std::string all()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        std::string out;
        for (const std::string& e : events_)
            out += "[" + e + "]";
        return out;
    }

private:
    // Every handler goes through here. The mutex is needed because the events are noted while the
    // test's thread may be waiting in waitFor() or reading the list.
    void note(const std::string& event)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        events_.push_back(event);
        changed_.notify_all();
    }
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::string> events_;
};
const YClassName Listener::kClassName = "RFBConnectionSSHTestListener";

// How many pixels of the 16-bit framebuffer differ from the screen reduced to 5-6-5.
int64_t differences(HVGLFrameBufferLayer* layer, const RGBImage& screen)
{
    // The layer stays locked until the last pixel is read, so both returns of pixel data and size
    // belong to one framebuffer state.
    layer->lock();
    YSmartPtr<RFBFramebuffer> framebuffer = layer->framebuffer();
    YIntSize size = framebuffer->size();
    // A size mismatch gives -1, which also keeps the loop from running. The caller's comparison
    // with 0 then fails without a pixel being read outside either image.
    int64_t count = size.width == screen.width && size.height == screen.height ? 0 : -1;
    for (int64_t y = 0; count >= 0 && y < size.height; ++y) {
        // Rows are found by rowBytes(), not by width times two, since a row may be padded.
        const uint8_t* row = framebuffer->pixelData() + y * framebuffer->rowBytes();
        for (int64_t x = 0; x < size.width; ++x) {
            // Low byte first: the bytes 08 FC make the pixel 0xFC08.
            uint16_t p = uint16_t(row[x * 2] | (row[x * 2 + 1] << 8));
            uint32_t rgb = screen.at(x, y);
            // Keeps the top 5, 6 and 5 bits of red, green and blue. For 0xFF8040 that is 31, 32
            // and 8, so the wanted pixel is 63488 + 1024 + 8 = 64520, or 0xFC08.
            uint16_t want = uint16_t(((rgb >> 19) << 11) | (((rgb >> 10) & 63) << 5) | ((rgb & 0xFF) >> 3));
            count += p != want;
        }
    }
    layer->unlock();
    return count;
}

class RFBConnectionSSHTest : public SSHServerSuite {
protected:
    void SetUp() override
    {
        SSHServerSuite::SetUp();
        // A return inside the base SetUp() only leaves that function, so its skip or fatal failure
        // has to be looked at here before going on.
        if (IsSkipped() || HasFatalFailure()) return;
        for (const std::string& tool : VNCTestDisplay::missingTools(VNCTestDisplay::Server::X11vnc))
            HALVANE_REQUIRE_TOOL(tool);
    }
};

TEST_F(RFBConnectionSSHTest, SessionsReachX11vncThroughTheSSHHostWithEachLoginKind)
{
    RestrictedPorts restricted;
    ASSERT_EQ(addRestrictedPorts(server(), &restricted), "");
    VNCTestDisplay display;
    VNCTestDisplay::Options options;
    options.password = kVNCPassword;
    ASSERT_TRUE(display.start(options)) << display.error();
    ASSERT_TRUE(display.drawPattern(1));
    // The one reference picture for all cases. It is taken after the pattern is drawn, and the
    // display must stay unchanged until the last case has compared against it.
    RGBImage screen = display.screenshot();
    ASSERT_FALSE(screen.empty());

    // One login. A null stored value or key file means that nothing is put in the settings;
    // requests lists the SSH questions expected, in the order they must come.
    struct Case {
        const char* name;
        int sshPort;
        const char* authType;
        const char* storedPassword;
        const char* keyFile;
        const char* storedPassphrase;
        std::vector<std::string> requests;
    };
    const char* password = "ssh.tunnelAuthType.passwordOrInteractive";
    const char* publicKey = "ssh.tunnelAuthType.publickey";
    // The order matters. The first case accepts the host key for the server's main port and the
    // second for the restricted port; the last three use the main port again and therefore expect
    // no "host key". Moving one of them to the front would change what it is asked.
    const std::vector<Case> cases = {
        {"password, asked", server().port(), password, nullptr, nullptr, nullptr, {"host key", "password"}},
        {"keyboard-interactive only, stored",
         restricted.keyboardInteractiveOnly,
         password,
         SSHServer::kPassword,
         nullptr,
         nullptr,
         {"host key"}},
        {"key without passphrase", server().port(), publicKey, nullptr, "user_ed25519", nullptr, {}},
        {"encrypted key, passphrase stored",
         server().port(),
         publicKey,
         nullptr,
         "user_encrypted",
         SSHServer::kPassphrase,
         {}},
        {"encrypted key, passphrase asked",
         server().port(),
         publicKey,
         nullptr,
         "user_encrypted",
         nullptr,
         {"passphrase"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // New settings for each case, so that an answer kept by one login cannot answer the
        // question another one is expected to ask.
        YSmartPtr<SSHServerSettings> host = YMake<SSHServerSettings>(nullptr);
        host->setHost(text("127.0.0.1").get());
        host->setPort(YNumber::numberWithInt(c.sshPort).get());
        host->setUsername(text(SSHServer::kUser).get());
        host->setAuthType(text(c.authType).get());
        if (c.storedPassword) host->setPassword(text(c.storedPassword).get());
        if (c.keyFile) {
            std::string key = readFile(server().path(c.keyFile));
            // The settings take the key's content, not its path.
            host->setPrivateKeyContent(YData::dataWithBytes(key.data(), key.size()).get());
        }
        if (c.storedPassphrase) host->setPublicKeyPassphrase(text(c.storedPassphrase).get());

        std::string url = "vnc://127.0.0.1:" + std::to_string(display.port());
        YSmartPtr<YError> error;
        YSmartPtr<HVRemoteConnectionInitArgs> args = YMake<HVRemoteConnectionInitArgs>();
        args->settings = HVSettingsFromURL::settingsFromURL(YURL::URLWithString(text(url).get()).get(),
                                                            &error, nullptr, nullptr);
        args->sshServer = host;
        YSmartPtr<HVRemoteConnection> connection = HVRemoteConnection::create(args.get());
        RFBConnection* rfb = YCastPtr<RFBConnection>(connection.get());
        // A connection of another class would give null here; this shows that the vnc URL led to
        // an RFB session.
        ASSERT_TRUE(rfb);
        YSmartPtr<HVGLRenderer> renderer = YMake<HVGLRenderer>();
        connection->setRenderer(renderer.get());
        YSmartPtr<Listener> listener = YMake<Listener>();
        {
            // Listeners are added under the session's mutex and before start(), so no early event
            // is missed.
            std::lock_guard<YMutexInline> lock(connection->sessionMutex());
            connection->onError.addSynchronous(listener.get(), &Listener::error);
            connection->onAuthResult.addSynchronous(listener.get(), &Listener::auth);
            connection->onFramebufferValidated.addSynchronous(listener.get(), &Listener::validated);
            rfb->needsAuthentication.addSynchronous(listener.get(), &Listener::needs);
        }
        // Holds the connector for as long as the raw pointer taken from it is used below.
        YSmartPtr<YObject> found = connection->connector()->sshConnector();
        HVConnectorSSH* ssh = YCastPtr<HVConnectorSSH>(found.get());
        ASSERT_TRUE(ssh);
        {
            // The connector's callbacks have a mutex of their own, apart from the session's.
            std::lock_guard<YMutexInline> lock(ssh->callbackMutex());
            ssh->establishing.addSynchronous(listener.get(), &Listener::establishing);
            ssh->hostKeyRequest.addSynchronous(listener.get(), &Listener::hostKey);
            ssh->passwordRequest.addSynchronous(listener.get(), &Listener::password);
            ssh->passphraseRequest.addSynchronous(listener.get(), &Listener::passphrase);
        }
        // Opened before start(), since the message looked for at the end is logged during the
        // login.
        LogCapture log;
        ASSERT_EQ(connection->start(), 0);
        ASSERT_TRUE(listener->waitFor("auth 0")) << listener->all() << server().log();
        // Called only once the login has succeeded; the framebuffer is awaited after it.
        connection->continueWithInit();
        ASSERT_TRUE(listener->waitFor("validated")) << listener->all();
        EXPECT_EQ(differences(rfb->frameBufferLayer().get(), screen), 0);
        // The TCP connection went to the SSH host; the picture came through its channel.
        EXPECT_EQ(connection->connector()->endpoint()->port(), c.sshPort);
        // An answer is kept with the SSH host's secrets for the next session.
        for (const std::string& request : c.requests) {
            if (request == "password") {
                YSmartPtr<YString> kept = host->password();
                // A missing secret is compared as an empty string, so it shows up as a plain
                // mismatch instead of a null pointer.
                EXPECT_STREQ(kept ? kept->UTF8String() : "", SSHServer::kPassword);
            } else if (request == "passphrase") {
                YSmartPtr<YString> kept = host->publicKeyPassphrase();
                EXPECT_STREQ(kept ? kept->UTF8String() : "", SSHServer::kPassphrase);
            }
        }

        // The SSH events came first, each once, and nothing else was asked.
        std::string expected = "[establishing]";
        for (const std::string& request : c.requests)
            expected += "[" + request + "]";
        // Only the start of the list is compared, because the VNC session's own events follow the
        // SSH ones.
        EXPECT_EQ(listener->all().substr(0, expected.size()), expected);
        // Questions a case does not list are wanted zero times, so an unexpected one fails too.
        for (const char* request : {"host key", "password", "passphrase"}) {
            int wanted = 0;
            for (const std::string& r : c.requests)
                wanted += r == request;
            EXPECT_EQ(listener->count(request), wanted) << request;
        }
        const bool emptyAttempt =
            log.contains("HVConnectorSSHTunnel", kYLogLevelInfo, "SSH attempt with empty key passphrase");
        // A key without a stored passphrase is first tried with an empty one. That is enough for
        // the unencrypted key, while the encrypted key goes on to ask. The password cases and the
        // stored passphrase must not log such an attempt.
        EXPECT_EQ(emptyAttempt, c.keyFile && !c.storedPassphrase);
        connection->cancel();
    }
}

} // namespace
