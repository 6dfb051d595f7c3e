#pragma once
// Test support for the session's input and live settings: a session made for 127.0.0.1 with the
// entry adjusted by the test, its events counted as they fire on the session thread (each
// continue answered at once), and the fake Apple server run as a test daemon.

#include "Tests/Support/SourcePath.h"
#include "Engine/RFB/Session/RFBConnection.h"
#include "Engine/RFB/Session/RFBConnectionTestSupport.h"
#include "Engine/ServerList/RFBSettings.h"
#include "Tests/Support/ExternalTool.h"
#include "Tests/Support/TestDaemon.h"

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace halvane::test {

constexpr double kInputBound = vncsession::kBound;

inline YSmartPtr<YString> ystr(const char* text)
{
    return vncsession::str(text);
}

// Counts the events the tests wait for; continues the session at each of its waits.
class InputRecorder : public YObject {
public:
    YClassName className() const override { return "RFBConnectionInputRecorder"; }

    void auth(HVRemoteConnection* session, int32_t code)
    {
        if (code == 0) session->continueWithInit();
        note(authFailures_, code == 0 ? 0 : 1, nullptr);
    }
    // Answers a credentials request with the type the test chose.
    void needs(HVRemoteConnection* session, YArray*)
    {
        YSmartPtr<YString> user = ystr("user"), password = ystr("secret");
        YCastPtr<RFBConnection>(session)->setSecurityChoice(answerType, user.get(), password.get(), false);
    }
    int32_t answerType = RFBSettings::kSecurityTypeNone;
    void validated(HVRemoteConnection* session)
    {
        session->continueWithInit();
        note(validatedCount_, 1, nullptr);
    }
    void settingsChanged(HVRemoteConnection*) { note(settingsCount_, 1, nullptr); }
    void error(HVRemoteConnection*, int32_t) { note(errorCount_, 1, nullptr); }
    void reconnectStarting(HVRemoteConnection*) { note(reconnectCount_, 1, nullptr); }

    int32_t validatedCount() const { return read(validatedCount_); }
    int32_t settingsCount() const { return read(settingsCount_); }
    int32_t errorCount() const { return read(errorCount_); }
    int32_t reconnectCount() const { return read(reconnectCount_); }
    // Waits until the test holds after one of the counted events (bounded).
    bool waitUntil(const std::function<bool()>& done, double seconds = kInputBound)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, std::chrono::duration<double>(seconds), [&] {
            lock.unlock();
            bool result = done();
            lock.lock();
            return result;
        });
    }

private:
    void note(int32_t& counter, int32_t add, int32_t*)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        counter += add;
        changed_.notify_all();
    }
    int32_t read(const int32_t& counter) const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return counter;
    }
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    int32_t validatedCount_ = 0;
    int32_t settingsCount_ = 0;
    int32_t errorCount_ = 0;
    int32_t reconnectCount_ = 0;
    int32_t authFailures_ = 0;
};

// A session for 127.0.0.1:port with the entry as the test wants it.
struct InputSession : vncsession::LoopbackSession {
    explicit InputSession(int32_t port, const std::function<void(RFBSettings*)>& adjust = {},
                          uint32_t flags = 0)
        : LoopbackSession(port, vncsession::withSecurityNone(adjust), flags)
    {
        recorder = YMake<InputRecorder>();
        if (!rfb) return;
        if (entry && entry->hasSecurityType()) recorder->answerType = entry->securityType();
        connection->setRenderer(renderer.get());
        std::lock_guard<YMutexInline> lock(connection->sessionMutex());
        connection->onAuthResult.addSynchronous(recorder.get(), &InputRecorder::auth);
        connection->onFramebufferValidated.addSynchronous(recorder.get(), &InputRecorder::validated);
        connection->onSettingsChanged.addSynchronous(recorder.get(), &InputRecorder::settingsChanged);
        connection->onError.addSynchronous(recorder.get(), &InputRecorder::error);
        rfb->needsAuthentication.addSynchronous(recorder.get(), &InputRecorder::needs);
        connection->onAutoreconnectStarting.addSynchronous(recorder.get(), &InputRecorder::reconnectStarting);
    }
    ~InputSession()
    {
        if (connection) connection->cancel();
    }
    // Starts the session and waits for its first complete frame.
    bool startAndShow()
    {
        if (!rfb || connection->start() < 0) return false;
        return recorder->waitUntil([this] { return recorder->validatedCount() > 0; });
    }
    // A copy of the session's settings as an RFBSettings (its own, or the queued one).
    YSmartPtr<RFBSettings> copy() const { return YCast<RFBSettings>(connection->settingsCopy().get()); }

    YSmartPtr<InputRecorder> recorder;
};

// The fake Apple server of TestData/rfb_apple_input_fake.py on a free port.
struct AppleInputFake {
    // Closing after the first full update; speaking RFB 3.8 as a server that is not Apple's.
    AppleInputFake(int32_t security, const std::string& commands, bool closeAfterFrame = false,
                   bool rfb38 = false)
        : daemon("apple-input-fake")
    {
        std::string script =
            (halvane::test::sourceFolder(__FILE__) / "TestData" / "rfb_apple_input_fake.py").string();
        port = freeLoopbackPort();
        std::vector<std::string> argv = {"/usr/bin/python3", script, std::to_string(port),
                                         std::to_string(security), commands};
        if (closeAfterFrame) argv.push_back("close");
        if (rfb38) argv.push_back("rfb38");
        error = daemon.start(argv, port);
    }
    std::string output() const { return daemon.output(); }
    // Waits until the output holds the line (bounded).
    bool waitForLine(const std::string& line, double seconds = kInputBound) const
    {
        return daemon.waitForContent(
            "output.log",
            [&](const std::string& text) { return text.find(line + "\n") != std::string::npos; }, seconds);
    }
    // The lines after the first one equal to `after` (all when empty) that start with the prefix.
    std::vector<std::string> linesStartingWith(const std::string& prefix, const std::string& after = {}) const
    {
        std::vector<std::string> lines;
        std::string text = output();
        size_t at = 0;
        bool started = after.empty();
        while (at < text.size()) {
            size_t end = text.find('\n', at);
            if (end == std::string::npos) break;
            std::string line = text.substr(at, end - at);
            at = end + 1;
            if (!started) {
                started = line == after;
                continue;
            }
            if (line.rfind(prefix, 0) == 0) lines.push_back(line);
        }
        return lines;
    }

    TestDaemon daemon;
    int32_t port = 0;
    std::string error;
};

} // namespace halvane::test
