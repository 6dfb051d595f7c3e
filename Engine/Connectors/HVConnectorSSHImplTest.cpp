// The SSH tunnel connector against a real sshd on loopback (its own keys, config and test user):
// host-key acceptance before any credential, password and key logins with stored and asked-for
// secrets, the waits for the user and cancel at each of them, the direct channel and the local
// forward.

#include "Engine/Connectors/HVConnectorSSHImpl.h"
#include "Engine/Connectors/HVSSHKnownHosts.h"
#include "Engine/Connectors/ConnectorsTestSupport.h"
#include "Engine/Connectors/SSHConnectorTestSupport.h"
#include "Engine/ServerList/SSHServerSettings.h"
#include "RizuDuvadudova/YArray.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YNumber.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/TestHome.h"
#include "ZoduDideruz/SSH/SSHTestSession.h"
#include "ZoduDideruz/SSH/YSSHSession.h"

#include <gtest/gtest.h>

#include <sys/socket.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace halvane::test::ssh;
using remote_connection_test::vncEntry;

namespace {

constexpr double kBound = 20.0;
// A whole start: connect, host key, login and the first answers of a loaded sshd.
constexpr double kStartBound = 60.0;

// Counts the connector's requests as they fire on the start's thread and runs the test's answer.
class Requests : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    void* cast(YClassName name) const override { return name == kClassName ? self() : YObject::cast(name); }

    void establishing(HVConnectorSSH*) { note(&establishingCount, "establishing", true); }
    void password(HVConnectorSSH* connector)
    {
        note(&passwordCount, "the password", bool(onPassword));
        if (onPassword) onPassword(connector);
    }
    void passphrase(HVConnectorSSH* connector)
    {
        note(&passphraseCount, "the key's passphrase", bool(onPassphrase));
        if (onPassphrase) onPassphrase(connector);
    }
    void hostKey(HVConnectorSSH* connector, YString* host, int32_t port, YString* keyType, YString* fingerprint)
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            hostKeyHost = host ? host->UTF8String() : "";
            hostKeyPort = port;
            hostKeyType = keyType ? keyType->UTF8String() : "";
            hostKeyFingerprint = fingerprint ? fingerprint->UTF8String() : "";
        }
        note(&hostKeyCount, "the host key's acceptance", bool(onHostKey));
        if (onHostKey) onHostKey(connector);
    }
    void sshError(HVConnectorSSH*, int32_t code)
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            errors.push_back(code);
        }
        note(&errorCount, "an error event", true);
    }

    void bind(HVConnectorSSH* connector)
    {
        std::lock_guard<YMutexInline> lock(connector->callbackMutex());
        connector->establishing.addSynchronous(this, &Requests::establishing);
        connector->passwordRequest.addSynchronous(this, &Requests::password);
        connector->passphraseRequest.addSynchronous(this, &Requests::passphrase);
        connector->hostKeyRequest.addSynchronous(this, &Requests::hostKey);
        connector->sshError.addSynchronous(this, &Requests::sshError);
    }
    bool waitFor(const int* counter, int count)
    {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, std::chrono::duration<double>(kBound),
                                [&] { return *counter >= count; });
    }
    int32_t firstError()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return errors.empty() ? 0 : errors.front();
    }
    int count(const int* counter)
    {
        std::lock_guard<std::mutex> lock(mutex);
        return *counter;
    }
    // The requests so far, for a wait that failed: the last one made, and whether the test
    // answered it.
    std::string summary()
    {
        std::lock_guard<std::mutex> lock(mutex);
        std::string text = "requests: establishing " + std::to_string(establishingCount) + ", host key " +
                           std::to_string(hostKeyCount) + ", password " + std::to_string(passwordCount) +
                           ", passphrase " + std::to_string(passphraseCount) + ", errors " +
                           std::to_string(errorCount);
        for (int32_t code : errors)
            text += " " + std::to_string(code);
        if (!last.empty()) text += "; the last asked for " + last + (lastAnswered ? "" : ", which the test did not answer");
        return text;
    }

    int establishingCount = 0, passwordCount = 0, passphraseCount = 0, hostKeyCount = 0, errorCount = 0;
    std::string hostKeyHost, hostKeyType, hostKeyFingerprint;
    int32_t hostKeyPort = 0;
    std::vector<int32_t> errors;
    std::function<void(HVConnectorSSH*)> onPassword, onPassphrase, onHostKey;

private:
    void note(int* counter, const char* what, bool answered)
    {
        std::lock_guard<std::mutex> lock(mutex);
        ++*counter;
        last = what;
        lastAnswered = answered;
        changed.notify_all();
    }
    std::string last;
    bool lastAnswered = true;
    std::mutex mutex;
    std::condition_variable changed;
};
const YClassName Requests::kClassName = "HVConnectorSSHImplTestRequests";

// A call into the connector (its start, a channel) on a thread of its own, as the session thread
// makes it. The connector waits for the user's answers with no bound of its own, so a call that
// the test leaves unfinished (a failed assertion, a request nobody answers) is cancelled, which
// ends each of those waits, and waited for with a bound; one that still does not end stops the
// test program with what it was waiting for rather than hanging it silently.
class SSHConnectorCall {
public:
    SSHConnectorCall(HVConnectorSSHImpl* connector, Requests* requests, std::function<YResult()> body)
        : connector_(connector), requests_(requests), result_(std::async(std::launch::async, std::move(body)))
    {
    }
    SSHConnectorCall(const SSHConnectorCall&) = delete;
    SSHConnectorCall& operator=(const SSHConnectorCall&) = delete;
    ~SSHConnectorCall()
    {
        if (!result_.valid() || ready()) return;
        connector_->cancel();
        if (ready(kBound)) return;
        fprintf(stderr, "a call into the SSH connector did not end within %.0f s of its cancel (%s)\n", kBound,
                requests_->summary().c_str());
        std::abort();
    }
    bool ready(double seconds = 0)
    {
        return result_.wait_for(std::chrono::duration<double>(seconds)) == std::future_status::ready;
    }
    YResult get() { return result_.get(); }

private:
    YSmartPtr<HVConnectorSSHImpl> connector_;
    YSmartPtr<Requests> requests_;
    std::future<YResult> result_;
};

YSmartPtr<YData> fileData(const std::string& path)
{
    std::string bytes = readFile(path);
    return YData::dataWithBytes(bytes.data(), bytes.size());
}

YSmartPtr<YSocket> connectedSocket(int port)
{
    YSmartPtr<YSocketPosix> socket = YSocketPosix::streamSocket(1);
    YSmartPtr<YSocketEndpoint> endpoint = YSocketEndpoint::endpointWithString(text("127.0.0.1").get(), port);
    if (!socket || socket->connectWithTimeout(endpoint.get(), 10) != kYResultOK) return nullptr;
    return YSmartPtr<YSocket>(socket);
}

std::string roundTrip(YInputStream* input, YOutputStream* output, const std::string& bytes)
{
    if (output->write(bytes.data(), bytes.size()) < 0) return "(write failed)";
    std::string back(bytes.size(), '\0');
    uint64_t count = 0;
    if (input->readFully(back.data(), back.size(), &count) < 0) return "(read failed)";
    return back;
}

class HVConnectorSSHImplTest : public SSHServerSuite {
public:
    void SetUp() override
    {
        SSHServerSuite::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        entry = vncEntry("127.0.0.1");
        entry->setPort(echo.port());
        host = YMake<SSHServerSettings>(nullptr);
        host->setHost(text("127.0.0.1").get());
        host->setPort(YNumber::numberWithInt(server().port()).get());
        host->setUsername(text(SSHServer::kUser).get());
        connector = YMake<HVConnectorSSHImpl>();
        requests = YMake<Requests>();
        requests->bind(connector.get());
        // The first sight of the host key is accepted unless a test says otherwise.
        requests->onHostKey = [](HVConnectorSSH* c) { c->setHostKeyAccepted(true); };
    }
    void usePassword(const char* password)
    {
        host->setAuthType(text("ssh.tunnelAuthType.passwordOrInteractive").get());
        host->setPassword(password ? text(password).get() : nullptr);
    }
    void useKey(const char* file, const char* passphrase)
    {
        host->setAuthType(text("ssh.tunnelAuthType.publickey").get());
        host->setPrivateKeyContent(file ? fileData(server().path(file)).get() : nullptr);
        host->setPublicKeyPassphrase(passphrase ? text(passphrase).get() : nullptr);
    }
    // The start to its end, bounded: one still running at the bound (waiting for an answer the
    // test does not give, or for sshd) fails the test with the requests made so far.
    YResult start(bool haveSettings = true, HVConnectorSSHImpl* which = nullptr)
    {
        std::unique_ptr<SSHConnectorCall> call = startAsync(haveSettings, which);
        if (!call) return kYResultFail;
        if (!call->ready(kStartBound)) {
            ADD_FAILURE() << "the start did not end within " << kStartBound << " s; " << requests->summary()
                          << "; sshd: " << server().log();
            return kYResultFail;
        }
        return call->get();
    }
    // Runs the start on a thread of its own, as the session thread does; null without a
    // connection to sshd.
    std::unique_ptr<SSHConnectorCall> startAsync(bool haveSettings = true, HVConnectorSSHImpl* which = nullptr)
    {
        YSmartPtr<YSocket> socket = connectedSocket(static_cast<int>(host->port()));
        if (!socket) {
            ADD_FAILURE() << "no connection to sshd on port " << host->port();
            return nullptr;
        }
        YSmartPtr<HVConnectorSSHImpl> target = which ? YSmartPtr<HVConnectorSSHImpl>(which) : connector;
        return std::make_unique<SSHConnectorCall>(target.get(), requests.get(), [this, target, socket, haveSettings] {
            return target->start(entry.get(), host.get(), socket.get(), haveSettings, false);
        });
    }
    void expectChannelEchoes()
    {
        YSmartPtr<YInputStream> input;
        YSmartPtr<YOutputStream> output;
        ASSERT_EQ(connector->openDirectChannel(&input, &output), kYResultOK);
        ASSERT_TRUE(input && output);
        EXPECT_EQ(roundTrip(input.get(), output.get(), "through the tunnel"), "through the tunnel");
    }
    // The shared server's ports that offer fewer login kinds, added once per server.
    RestrictedPorts restricted()
    {
        static std::string configuredFor;
        static RestrictedPorts ports;
        if (configuredFor != server().dir()) {
            std::string failure = addRestrictedPorts(server(), &ports);
            EXPECT_EQ(failure, "");
            configuredFor = server().dir();
        }
        return ports;
    }
    void useSSHPort(int port) { host->setPort(YNumber::numberWithInt(port).get()); }

    EchoServer echo;
    YSmartPtr<RFBServerSettings> entry;
    YSmartPtr<SSHServerSettings> host;
    // Declared before the connector, so the connector (whose forwarder thread calls it) goes first.
    YSmartPtr<Requests> requests;
    YSmartPtr<HVConnectorSSHImpl> connector;
};

TEST_F(HVConnectorSSHImplTest, StoredPasswordLogsInAndTheChannelReachesTheEntry)
{
    usePassword(SSHServer::kPassword);
    ASSERT_EQ(start(), kYResultOK) << server().log();
    EXPECT_EQ(requests->count(&requests->establishingCount), 1);
    EXPECT_EQ(requests->count(&requests->passwordCount), 0);
    EXPECT_TRUE(connector->session()->isAuthenticated());
    expectChannelEchoes();
}

TEST_F(HVConnectorSSHImplTest, FirstHostKeyIsAskedForStoredAndLaterPassesWithoutAsking)
{
    usePassword(SSHServer::kPassword);
    halvane::test::LogCapture log;
    ASSERT_EQ(start(), kYResultOK) << "sshd: " << server().log();
    ASSERT_EQ(requests->count(&requests->hostKeyCount), 1);
    EXPECT_EQ(requests->hostKeyHost, "127.0.0.1");
    EXPECT_EQ(requests->hostKeyPort, server().port());
    // The kind and the SHA-256 fingerprint are those OpenSSH's ssh-keygen gives for the key:
    // "256 SHA256:... host (ED25519)".
    std::string openssh = shell("ssh-keygen -lf '" + server().path("host_ed25519.pub") + "'");
    openssh.erase(openssh.find_last_not_of("\n") + 1);
    EXPECT_EQ("256 " + requests->hostKeyFingerprint + " host (" + requests->hostKeyType + ")", openssh);
    EXPECT_EQ(requests->hostKeyType, "ED25519");
    const std::string expected = requests->hostKeyFingerprint;
    // The log keeps the SHA-1 form, as OpenSSL computes it.
    std::string sha1 =
        shell("echo '" + server().hostKeyBase64() + "' | base64 -d | openssl dgst -sha1 -c | sed 's/.*= //'");
    sha1.erase(sha1.find_last_not_of("\n") + 1);
    EXPECT_TRUE(log.contains("HVConnectorSSHTunnel", kYLogLevelInfo, "SSH host fingerprint [" + sha1 + "]"));
    EXPECT_EQ(std::string(HVConnectorSSH::hostKeyQuestion(text("127.0.0.1").get(), server().port(),
                                                          text("ED25519").get(), text(expected.c_str()).get())
                              ->UTF8String()),
              "The authenticity of host '127.0.0.1' (port " + std::to_string(server().port()) +
                  ") can't be established.\nED25519 key fingerprint is " + expected +
                  ".\nThis key is not known by any other names.");

    YSmartPtr<HVSSHKnownHosts> store = HVSSHKnownHosts::defaultStore();
    ASSERT_TRUE(store);
    EXPECT_EQ(store->path(), halvane::test::testHome() + "/.local/share/Halvane Zull/SSHKnownHosts.plist");
    YSmartPtr<YString> kept = store->fingerprintForHost(text("127.0.0.1").get(), server().port());
    ASSERT_TRUE(kept);
    EXPECT_EQ(std::string(kept->UTF8String()), expected);

    YSmartPtr<HVConnectorSSHImpl> again = YMake<HVConnectorSSHImpl>();
    requests->bind(again.get());
    EXPECT_EQ(start(true, again.get()), kYResultOK);
    EXPECT_EQ(requests->count(&requests->hostKeyCount), 1);

    // A key accepted by an older version, kept in its SHA-1 form, still passes without asking.
    ASSERT_EQ(store->setFingerprintForHost(text(sha1.c_str()).get(), text("127.0.0.1").get(), server().port()),
              kYResultOK);
    YSmartPtr<HVConnectorSSHImpl> legacy = YMake<HVConnectorSSHImpl>();
    requests->bind(legacy.get());
    EXPECT_EQ(start(true, legacy.get()), kYResultOK);
    EXPECT_EQ(requests->count(&requests->hostKeyCount), 1);
}

TEST_F(HVConnectorSSHImplTest, HostKeyNotMatchingOrNotAcceptedFailsBeforeAnyCredential)
{
    usePassword(nullptr);
    // A password asked for here would mean a credential was on its way.
    requests->onPassword = [](HVConnectorSSH* c) { c->setPassword(text(SSHServer::kPassword).get()); };
    YSmartPtr<HVSSHKnownHosts> store = HVSSHKnownHosts::defaultStore();
    ASSERT_TRUE(store);

    // The host key the store holds for this host and port is another one (a regenerated key).
    ASSERT_EQ(store->setFingerprintForHost(
                  text("00:11:22:33:44:55:66:77:88:99:aa:bb:cc:dd:ee:ff:00:11:22:33").get(),
                  text("127.0.0.1").get(), server().port()),
              kYResultOK);
    EXPECT_EQ(start(), kYResultSSHHostKeyChanged);
    EXPECT_EQ(requests->count(&requests->hostKeyCount), 0);
    EXPECT_EQ(requests->count(&requests->passwordCount), 0);
    // The refusal names the host and both fingerprints.
    std::string offered = shell("ssh-keygen -lf '" + server().path("host_ed25519.pub") + "' | cut -d' ' -f2");
    offered.erase(offered.find_last_not_of("\n") + 1);
    ASSERT_TRUE(connector->hostKeyRefusal());
    const std::string refusal = connector->hostKeyRefusal()->UTF8String();
    EXPECT_NE(refusal.find("127.0.0.1 (port " + std::to_string(server().port()) + ") has changed"), std::string::npos)
        << refusal;
    EXPECT_NE(refusal.find("00:11:22:33:44:55:66:77:88:99:aa:bb:cc:dd:ee:ff:00:11:22:33"), std::string::npos)
        << refusal;
    EXPECT_NE(refusal.find(offered), std::string::npos) << refusal << " " << offered;
    // Nor does a stored SHA-256 fingerprint of another key let it through.
    ASSERT_EQ(store->setFingerprintForHost(text("SHA256:AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA").get(),
                                           text("127.0.0.1").get(), server().port()),
              kYResultOK);
    YSmartPtr<HVConnectorSSHImpl> another = YMake<HVConnectorSSHImpl>();
    requests->bind(another.get());
    EXPECT_EQ(start(true, another.get()), kYResultSSHHostKeyChanged);
    EXPECT_EQ(requests->count(&requests->hostKeyCount), 0);
    // The same key on another port of the host is a host not seen before; refused by the user.
    host->setPort(YNumber::numberWithInt(server().port()).get());
    struct Case {
        const char* name;
        std::function<void(HVConnectorSSH*)> answer;
        bool bound;
    };
    std::vector<Case> cases = {
        {"refused", [](HVConnectorSSH* c) { c->setHostKeyAccepted(false); }, true},
        {"nobody to ask", nullptr, false},
    };
    std::remove(store->path().c_str());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        YSmartPtr<HVConnectorSSHImpl> fresh = YMake<HVConnectorSSHImpl>();
        YSmartPtr<Requests> seen = YMake<Requests>();
        if (c.bound) seen->bind(fresh.get());
        seen->onHostKey = c.answer;
        EXPECT_EQ(start(true, fresh.get()), kYResultSSHHostKeyNotAccepted);
        EXPECT_EQ(seen->count(&seen->passwordCount), 0);
        ASSERT_TRUE(fresh->hostKeyRefusal());
        EXPECT_NE(std::string(fresh->hostKeyRefusal()->UTF8String()).find("can't be established"), std::string::npos);
        EXPECT_FALSE(store->fingerprintForHost(text("127.0.0.1").get(), server().port()));
    }
}

TEST_F(HVConnectorSSHImplTest, AskedPasswordWaitsForTheAnswerAndIsKeptOnlyWithSettings)
{
    for (bool haveSettings : {true, false}) {
        SCOPED_TRACE(haveSettings ? "with settings" : "without settings");
        usePassword(nullptr);
        connector = YMake<HVConnectorSSHImpl>();
        requests = YMake<Requests>();
        requests->bind(connector.get());
        requests->onHostKey = [](HVConnectorSSH* c) { c->setHostKeyAccepted(true); };
        std::unique_ptr<SSHConnectorCall> result = startAsync(haveSettings);
        ASSERT_TRUE(result);
        ASSERT_TRUE(requests->waitFor(&requests->passwordCount, 1)) << requests->summary();
        // An answer of another kind wakes the wait without ending it.
        connector->setHostKeyAccepted(true);
        EXPECT_FALSE(result->ready(0.2));
        connector->setPassword(text(SSHServer::kPassword).get());
        ASSERT_TRUE(result->ready(kBound));
        EXPECT_EQ(result->get(), kYResultOK) << server().log();
        EXPECT_EQ(requests->count(&requests->passwordCount), 1);
        YSmartPtr<YString> kept = host->password();
        if (haveSettings) {
            ASSERT_TRUE(kept);
            EXPECT_EQ(std::string(kept->UTF8String()), SSHServer::kPassword);
        } else {
            EXPECT_FALSE(kept);
        }
        // Kept with the host's secrets, never in its file.
        YSmartPtr<YDictionary> stored = host->storedDictionary();
        EXPECT_FALSE(stored->objectForKey(text("ssh.tunnelPassword").get()));
    }
}

TEST_F(HVConnectorSSHImplTest, WrongPasswordFailsWithoutASecondRequest)
{
    usePassword(nullptr);
    requests->onPassword = [](HVConnectorSSH* c) { c->setPassword(text("not the password").get()); };
    EXPECT_EQ(start(), kYResultSSHAuthenticationFailed);
    EXPECT_EQ(requests->count(&requests->passwordCount), 1);
}

TEST_F(HVConnectorSSHImplTest, KeyLogins)
{
    struct Case {
        const char* name;
        const char* file;
        const char* storedPassphrase;
        int passphraseRequests;
        bool emptyAttempt;
    };
    const Case cases[] = {
        {"key without passphrase", "user_ed25519", nullptr, 0, true},
        {"encrypted key, passphrase stored", "user_encrypted", SSHServer::kPassphrase, 0, false},
        {"encrypted key, passphrase asked", "user_encrypted", nullptr, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        useKey(c.file, c.storedPassphrase);
        connector = YMake<HVConnectorSSHImpl>();
        requests = YMake<Requests>();
        requests->bind(connector.get());
        requests->onHostKey = [](HVConnectorSSH* x) { x->setHostKeyAccepted(true); };
        requests->onPassphrase = [](HVConnectorSSH* x) {
            x->setPassphrase(text(SSHServer::kPassphrase).get());
        };
        halvane::test::LogCapture log;
        ASSERT_EQ(start(), kYResultOK) << server().log();
        EXPECT_EQ(requests->count(&requests->passphraseCount), c.passphraseRequests);
        EXPECT_EQ(requests->count(&requests->passwordCount), 0);
        EXPECT_EQ(
            log.contains("HVConnectorSSHTunnel", kYLogLevelInfo, "SSH attempt with empty key passphrase"),
            c.emptyAttempt);
        if (c.passphraseRequests == 0 && c.emptyAttempt) {
            EXPECT_TRUE(log.contains("HVConnectorSSHTunnel", kYLogLevelInfo,
                                     "SSH attempt with empty key passphrase: succeeded"));
        }
        expectChannelEchoes();
    }
}

TEST_F(HVConnectorSSHImplTest, PublicKeyEntryWithoutKeyBytesFailsWithoutRequests)
{
    useKey(nullptr, nullptr);
    EXPECT_EQ(start(), kYResultSSHPrivateKeyNotSet);
    EXPECT_EQ(requests->count(&requests->passphraseCount), 0);
    EXPECT_EQ(requests->count(&requests->passwordCount), 0);
}

TEST_F(HVConnectorSSHImplTest, CancelFromAnotherThreadEndsEachWaitWithCancelled)
{
    struct Case {
        const char* name;
        std::function<void(HVConnectorSSHImplTest*)> setUp;
        const int Requests::*counter;
    };
    // Each wait is reached, then cancelled from the test thread.
    const Case cases[] = {
        {"host key", [](HVConnectorSSHImplTest* t) { t->requests->onHostKey = nullptr; },
         &Requests::hostKeyCount},
        {"password", [](HVConnectorSSHImplTest* t) { t->usePassword(nullptr); }, &Requests::passwordCount},
        {"passphrase", [](HVConnectorSSHImplTest* t) { t->useKey("user_encrypted", nullptr); },
         &Requests::passphraseCount},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        connector = YMake<HVConnectorSSHImpl>();
        requests = YMake<Requests>();
        requests->bind(connector.get());
        requests->onHostKey = [](HVConnectorSSH* x) { x->setHostKeyAccepted(true); };
        c.setUp(this);
        std::unique_ptr<SSHConnectorCall> result = startAsync();
        ASSERT_TRUE(result);
        ASSERT_TRUE(requests->waitFor(&(requests.get()->*c.counter), 1)) << requests->summary();
        EXPECT_FALSE(result->ready());
        connector->cancel();
        ASSERT_TRUE(result->ready(kBound));
        EXPECT_EQ(result->get(), kYResultCancelled);
        YSmartPtr<YInputStream> input;
        YSmartPtr<YOutputStream> output;
        EXPECT_EQ(connector->openDirectChannel(&input, &output), kYResultCancelled);
    }
}

// A TCP peer that accepts and never says anything: the SSH handshake blocks on it.
TEST_F(HVConnectorSSHImplTest, CancelEndsABlockedHandshake)
{
    int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(listen(listener, 4), 0);
    getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    YSmartPtr<YSocket> socket = connectedSocket(ntohs(address.sin_port));
    ASSERT_TRUE(socket);
    auto result = std::make_unique<SSHConnectorCall>(connector.get(), requests.get(), [&] {
        return connector->start(entry.get(), host.get(), socket.get(), true, true);
    });
    // The handshake has begun once the client's banner reached the silent peer.
    int peer = accept(listener, nullptr, nullptr);
    ASSERT_GE(peer, 0);
    timeval limit{static_cast<time_t>(kBound), 0};
    setsockopt(peer, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    char banner[8];
    ASSERT_GT(recv(peer, banner, sizeof banner, 0), 0) << "no SSH banner from the connector within " << kBound << " s";
    EXPECT_FALSE(result->ready());
    connector->cancel();
    ASSERT_TRUE(result->ready(kBound));
    EXPECT_EQ(result->get(), kYResultCancelled);
    EXPECT_EQ(requests->count(&requests->establishingCount), 0);
    close(peer);
    close(listener);
}

TEST_F(HVConnectorSSHImplTest, KeyboardInteractiveAnswersOnlyASinglePasswordPrompt)
{
    usePassword(SSHServer::kPassword);
    ASSERT_EQ(start(), kYResultOK) << "sshd: " << server().log();
    auto prompts = [](std::vector<const char*> texts) {
        YSmartPtr<YMutableArray> array = YMutableArray::array();
        for (const char* t : texts)
            array->addObject(text(t).get());
        return array;
    };
    struct Case {
        std::vector<const char*> prompts;
        bool answered;
    };
    const Case cases[] = {
        {{"Password: "}, true}, {{"halvtest@host's PASSWORD:"}, true}, {{"Verification code: "}, false},
        {{"Password"}, false},  {{"Password: ", "Password: "}, false}, {{}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.prompts.empty() ? "(none)" : c.prompts[0]);
        YSmartPtr<YArray> answer = connector->answerChallenge(nullptr, nullptr, prompts(c.prompts).get());
        ASSERT_EQ(bool(answer), c.answered);
        if (answer) {
            ASSERT_EQ(answer->count(), 1u);
            EXPECT_EQ(std::string(answer->stringAtIndex(0)->UTF8String()), SSHServer::kPassword);
        }
    }
    EXPECT_EQ(requests->count(&requests->passwordCount), 0);
}

TEST_F(HVConnectorSSHImplTest, LocalForwardListensOnTheFirstFreePortFrom50000)
{
    usePassword(SSHServer::kPassword);
    ASSERT_EQ(start(), kYResultOK) << "sshd: " << server().log();
    // The first ports taken by someone else: the forward goes on to the next free one.
    std::vector<int> taken;
    auto occupy = [&](int port) {
        int descriptor = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        // As the forwarder binds: a port whose old connections linger is free.
        int on = 1;
        setsockopt(descriptor, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<uint16_t>(port));
        if (bind(descriptor, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            listen(descriptor, 1) != 0) {
            close(descriptor);
            return false;
        }
        taken.push_back(descriptor);
        return true;
    };
    int firstFree = -1;
    for (int port = 50000; port < 50100 && firstFree < 0; ++port) {
        if (port < 50002) {
            occupy(port);
        } else if (occupy(port)) {
            close(taken.back());
            taken.pop_back();
            firstFree = port;
        }
    }
    ASSERT_GE(firstFree, 50002);
    YSmartPtr<YSocketEndpoint> local;
    ASSERT_EQ(connector->openLocalForward(&local), kYResultOK);
    ASSERT_TRUE(local);
    EXPECT_EQ(local->port(), firstFree);
    EXPECT_EQ(std::string(local->address()->description()->UTF8String()), "<YSocketAddress: 127.0.0.1>");
    int client = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(firstFree));
    ASSERT_EQ(connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    timeval limit{static_cast<time_t>(kBound), 0};
    setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    const char bytes[] = "forwarded";
    ASSERT_EQ(send(client, bytes, sizeof bytes, MSG_NOSIGNAL), ssize_t(sizeof bytes));
    char back[sizeof bytes] = {};
    size_t got = 0;
    while (got < sizeof back) {
        ssize_t n = recv(client, back + got, sizeof back - got, 0);
        if (n <= 0) break;
        got += size_t(n);
    }
    EXPECT_EQ(std::string(back, got), std::string(bytes, sizeof bytes));
    close(client);
    for (int descriptor : taken)
        close(descriptor);

    // With every port of its range taken there is nowhere to listen. The range is the port the
    // first connector's forwarder still holds: filling the whole of the real one would take the
    // forwards of the test programs running beside this one.
    taken.clear();
    YSmartPtr<HVConnectorSSHImpl> second = YMake<HVConnectorSSHImpl>();
    requests->bind(second.get());
    ASSERT_EQ(start(true, second.get()), kYResultOK) << "sshd: " << server().log();
    second->setLocalForwardPorts(firstFree, 1);
    YSmartPtr<YSocketEndpoint> none;
    EXPECT_EQ(second->openLocalForward(&none), kYResultFail);
    EXPECT_FALSE(none);
}

TEST_F(HVConnectorSSHImplTest, LocalForwardFailureReachesTheErrorEventAndOtherProcessesAreRefused)
{
    usePassword(SSHServer::kPassword);
    ASSERT_EQ(start(), kYResultOK) << "sshd: " << server().log();
    YSmartPtr<YSocketEndpoint> local;
    ASSERT_EQ(connector->openLocalForward(&local), kYResultOK);
    const std::string port = std::to_string(local->port());
    // A client of another process is closed by the forwarder before anything reaches the entry.
    std::string answer =
        shell("timeout 30 python3 -c 'import socket; s=socket.create_connection((\"127.0.0.1\"," + port +
              ")); s.settimeout(20); s.sendall(b\"x\"); print(\"closed\" if s.recv(10) == b\"\" else "
              "\"open\")' 2>&1");
    EXPECT_EQ(answer, "closed\n");
    EXPECT_EQ(echo.connections(), 0);
    EXPECT_EQ(requests->count(&requests->errorCount), 0);

    // Forwarding to a port where nothing listens fails on the SSH host; the failure is reported.
    connector = YMake<HVConnectorSSHImpl>();
    requests = YMake<Requests>();
    requests->bind(connector.get());
    requests->onHostKey = [](HVConnectorSSH* c) { c->setHostKeyAccepted(true); };
    entry->setPort(freeLoopbackPort());
    ASSERT_EQ(start(), kYResultOK) << "sshd: " << server().log();
    halvane::test::LogCapture log;
    ASSERT_EQ(connector->openLocalForward(&local), kYResultOK);
    int client = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(local->port()));
    ASSERT_EQ(connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_TRUE(requests->waitFor(&requests->errorCount, 1)) << requests->summary();
    const int32_t reported = requests->firstError();
    EXPECT_LT(reported, 0);
    EXPECT_EQ(connector->lastForwarderError(), reported);
    EXPECT_TRUE(
        log.contains("HVConnectorSSHTunnel", kYLogLevelWarn, "ssh error " + std::to_string(reported)));
    close(client);
}

TEST_F(HVConnectorSSHImplTest, KeyboardInteractiveOnlyServer)
{
    useSSHPort(restricted().keyboardInteractiveOnly);
    struct Case {
        const char* name;
        const char* stored;
        const char* answer;
        YResult expected;
        int requests;
    };
    const Case cases[] = {
        {"stored password", SSHServer::kPassword, nullptr, kYResultOK, 0},
        {"asked password", nullptr, SSHServer::kPassword, kYResultOK, 1},
        {"wrong password", nullptr, "not the password", kYResultSSHAuthenticationFailed, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        usePassword(c.stored);
        connector = YMake<HVConnectorSSHImpl>();
        requests = YMake<Requests>();
        requests->bind(connector.get());
        requests->onHostKey = [](HVConnectorSSH* x) { x->setHostKeyAccepted(true); };
        const char* answer = c.answer;
        requests->onPassword = [answer](HVConnectorSSH* x) { x->setPassword(text(answer).get()); };
        const size_t before = countOf(server().log(), "Accepted keyboard-interactive/pam for halvtest");
        EXPECT_EQ(start(), c.expected) << server().log();
        EXPECT_EQ(requests->count(&requests->passwordCount), c.requests);
        if (c.expected != kYResultOK) continue;
        // The server says which way the user came in.
        EXPECT_TRUE(server().waitForLogCount("Accepted keyboard-interactive/pam for halvtest", before + 1));
        expectChannelEchoes();
    }
}

TEST_F(HVConnectorSSHImplTest, PublicKeyOnlyServerRefusesAPasswordEntryWithoutAsking)
{
    useSSHPort(restricted().publicKeyOnly);
    usePassword(nullptr);
    // An answer that would end a wrongly made request.
    requests->onPassword = [](HVConnectorSSH* x) { x->setPassword(text("x").get()); };
    EXPECT_EQ(start(), kYResultSSHUnsupportedAuthentication) << server().log();
    EXPECT_EQ(requests->count(&requests->passwordCount), 0);
    // A key entry logs in there.
    useKey("user_ed25519", nullptr);
    connector = YMake<HVConnectorSSHImpl>();
    requests->bind(connector.get());
    EXPECT_EQ(start(), kYResultOK);
}

// The server side of the connection is held still (stopped) while the start asks for the method
// list, or while the channel opens; cancel from another thread ends each with -3.
TEST_F(HVConnectorSSHImplTest, CancelEndsAStalledMethodListAndAStalledChannelOpen)
{
    usePassword(SSHServer::kPassword);
    std::atomic<int> stopped{0};
    requests->onHostKey = [&](HVConnectorSSH* c) {
        stopped = signalConnections(server(), SIGSTOP);
        c->setHostKeyAccepted(true);
    };
    std::unique_ptr<SSHConnectorCall> result = startAsync();
    ASSERT_TRUE(result);
    ASSERT_TRUE(requests->waitFor(&requests->hostKeyCount, 1)) << requests->summary();
    EXPECT_FALSE(result->ready(0.2));
    connector->cancel();
    ASSERT_TRUE(result->ready(kBound));
    EXPECT_EQ(result->get(), kYResultCancelled);
    EXPECT_GT(stopped.load(), 0);
    signalConnections(server(), SIGCONT);

    connector = YMake<HVConnectorSSHImpl>();
    requests->bind(connector.get());
    requests->onHostKey = [](HVConnectorSSH* c) { c->setHostKeyAccepted(true); };
    ASSERT_EQ(start(), kYResultOK) << "sshd: " << server().log();
    // A first channel proves the server's process for the logged-in user is there to be stopped.
    expectChannelEchoes();
    ASSERT_GT(signalConnections(server(), SIGSTOP), 0);
    SSHConnectorCall channel(connector.get(), requests.get(), [&] {
        YSmartPtr<YInputStream> input;
        YSmartPtr<YOutputStream> output;
        return connector->openDirectChannel(&input, &output);
    });
    EXPECT_FALSE(channel.ready(0.2));
    connector->cancel();
    ASSERT_TRUE(channel.ready(kBound));
    EXPECT_EQ(channel.get(), kYResultCancelled);
    signalConnections(server(), SIGCONT);
}

// No method list because the connection ended is no login: the session's failure comes back.
TEST_F(HVConnectorSSHImplTest, NoMethodListWithoutLoginIsAFailure)
{
    usePassword(SSHServer::kPassword);
    requests->onHostKey = [&](HVConnectorSSH* c) {
        signalConnections(server(), SIGKILL);
        c->setHostKeyAccepted(true);
    };
    YResult result = start();
    EXPECT_LT(result, 0);
    EXPECT_NE(result, kYResultCancelled);
    EXPECT_FALSE(connector->session()->isAuthenticated());
    EXPECT_EQ(requests->count(&requests->passwordCount), 0);
}

} // namespace
