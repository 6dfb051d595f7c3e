#pragma once
// What the VNC session's live tests share: a session made by HVRemoteConnection::create for a
// loopback VNC URL with a headless renderer, a recorder of its events (which answers the
// credentials question as a test tells it), the comparison of its framebuffer with a screenshot,
// and a test display with a known picture.

#include "Tests/Support/SourcePath.h"
#include "Engine/ViewerScene/Framebuffer/RFBFramebuffer.h"
#include "Engine/RFB/Session/RFBConnection.h"
#include "Engine/RemoteConnection/HVRemoteConnectionInitArgs.h"
#include "Engine/ServerList/HVSettingsFromURL.h"
#include "Engine/ServerList/RFBSettings.h"
#include "Engine/ViewerScene/Layers/HVGLFrameBufferLayer.h"
#include "Engine/ViewerScene/Layers/HVGLRenderer.h"
#include "RizuDuvadudova/YArray.h"
#include "RizuDuvadudova/YNumber.h"
#include "RizuDuvadudova/YThread.h"
#include "RizuDuvadudova/YURL.h"
#include "Tests/Support/ExternalTool.h"
#include "Tests/Support/VNCTestDisplay.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace halvane::test::vncsession {

inline constexpr double kBound = 30.0;

// Waits until the condition holds, at most the bound. It looks again every millisecond, asleep
// between: a thread that spins on yield gets almost no processor time on a machine busy with
// other work, and a wait that the session thread ends in milliseconds took minutes.
inline bool waitUntil(const std::function<bool()>& condition, double seconds = kBound)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

#define REQUIRE_VNC_SERVER(server)                                                                           \
    do {                                                                                                     \
        for (const std::string& tool : VNCTestDisplay::missingTools(server))                                 \
            HALVANE_REQUIRE_TOOL(tool);                                                                      \
    } while (0)

#define REQUIRE_X11VNC()                                                                                     \
    do {                                                                                                     \
        for (const std::string& tool : VNCTestDisplay::missingTools(VNCTestDisplay::Server::X11vnc))         \
            HALVANE_REQUIRE_TOOL(tool);                                                                      \
    } while (0)

inline YSmartPtr<YString> str(const char* text)
{
    return YString::stringWithUTF8String(text);
}

// Records the session's events as they fire on the session thread, and answers as told.
class Recorder : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    void* cast(YClassName name) const override { return name == kClassName ? self() : YObject::cast(name); }

    void error(HVRemoteConnection*, int32_t code) { note("error " + std::to_string(code)); }
    void auth(HVRemoteConnection*, int32_t code)
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            authThread = YThread::currentThreadName();
        }
        note("auth " + std::to_string(code));
    }
    void validated(HVRemoteConnection*) { note("validated"); }
    void starting(HVRemoteConnection*) { note("reconnect starting"); }
    void finished(HVRemoteConnection*) { note("reconnect finished"); }
    void needs(HVRemoteConnection* session, YArray* offered)
    {
        std::string text = "needs";
        for (uint64_t i = 0; i < offered->count(); ++i)
            text += " " + std::to_string(YCastPtr<YNumber>(offered->objectAtIndex(i))->intValue());
        note(text);
        if (answer) answer(session);
    }

    void note(const std::string& event)
    {
        std::lock_guard<std::mutex> lock(mutex);
        events.push_back(event);
        changed.notify_all();
    }
    bool waitFor(const std::string& event, double seconds = kBound)
    {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, std::chrono::duration<double>(seconds), [&] { return has(event); });
    }
    // Waits for an event that starts with the text (an error whose code the test leaves open).
    bool waitForPrefix(const std::string& prefix, double seconds = kBound)
    {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, std::chrono::duration<double>(seconds), [&] {
            for (const std::string& e : events)
                if (e.rfind(prefix, 0) == 0) return true;
            return false;
        });
    }
    bool seen(const std::string& event)
    {
        std::lock_guard<std::mutex> lock(mutex);
        return has(event);
    }
    std::string all()
    {
        std::lock_guard<std::mutex> lock(mutex);
        std::string out;
        for (const std::string& e : events)
            out += "[" + e + "]";
        return out;
    }

    std::function<void(HVRemoteConnection*)> answer;
    std::string authThread;

private:
    bool has(const std::string& event) const
    {
        for (const std::string& e : events)
            if (e == event) return true;
        return false;
    }
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::string> events;
};
inline const YClassName Recorder::kClassName = "RFBConnectionLiveTestRecorder";

// The test's adjustment of an entry, after security type None is set.
inline std::function<void(RFBSettings*)> withSecurityNone(std::function<void(RFBSettings*)> adjust)
{
    return [adjust = std::move(adjust)](RFBSettings* entry) {
        entry->setSecurityType(RFBSettings::kSecurityTypeNone);
        if (adjust) adjust(entry);
    };
}

// A session made by HVRemoteConnection::create for a loopback VNC URL, the entry adjusted by the
// test, with a headless renderer. Its owner subscribes a recorder and cancels the session in its
// own destructor, before the recorder goes.
struct LoopbackSession {
    LoopbackSession(int32_t port, const std::function<void(RFBSettings*)>& adjust, uint32_t flags)
    {
        std::string url = "vnc://127.0.0.1:" + std::to_string(port);
        YSmartPtr<YError> error;
        settings = HVSettingsFromURL::settingsFromURL(YURL::URLWithString(str(url.c_str()).get()).get(),
                                                      &error, nullptr, nullptr);
        entry = YCastPtr<RFBSettings>(settings.get());
        if (entry && adjust) adjust(entry);
        YSmartPtr<HVRemoteConnectionInitArgs> args = YMake<HVRemoteConnectionInitArgs>();
        args->settings = settings;
        args->flags = flags;
        connection = HVRemoteConnection::create(args.get());
        rfb = YCastPtr<RFBConnection>(connection.get());
        renderer = YMake<HVGLRenderer>();
    }

    // Waits until the session's thread reaches the state (bounded; the state has no event of its own).
    bool waitForState(int32_t state)
    {
        return waitUntil([&] { return rfb->state() == state; });
    }

    YSmartPtr<RFBServerSettings> settings;
    RFBSettings* entry = nullptr;
    YSmartPtr<HVRemoteConnection> connection;
    RFBConnection* rfb = nullptr;
    YSmartPtr<HVGLRenderer> renderer;
};

struct Session : LoopbackSession {
    explicit Session(int32_t port, const std::function<void(RFBSettings*)>& adjust = {}, uint32_t flags = 0)
        : LoopbackSession(port, adjust, flags)
    {
        recorder = YMake<Recorder>();
        if (!rfb) return;
        connection->setRenderer(renderer.get());
        std::lock_guard<YMutexInline> lock(connection->sessionMutex());
        connection->onError.addSynchronous(recorder.get(), &Recorder::error);
        connection->onAuthResult.addSynchronous(recorder.get(), &Recorder::auth);
        connection->onFramebufferValidated.addSynchronous(recorder.get(), &Recorder::validated);
        rfb->needsAuthentication.addSynchronous(recorder.get(), &Recorder::needs);
        connection->onAutoreconnectStarting.addSynchronous(recorder.get(), &Recorder::starting);
        connection->onAutoreconnectFinished.addSynchronous(recorder.get(), &Recorder::finished);
    }
    ~Session()
    {
        if (connection) connection->cancel();
    }

    YSmartPtr<Recorder> recorder;
};

// How many pixels of the 16-bit framebuffer differ from the screen reduced to 5-6-5.
inline int64_t differences(HVGLFrameBufferLayer* layer, const RGBImage& screen)
{
    layer->lock();
    YSmartPtr<RFBFramebuffer> framebuffer = layer->framebuffer();
    YIntSize size = framebuffer->size();
    int64_t count = 0;
    if (size.width != screen.width || size.height != screen.height) count = -1;
    for (int64_t y = 0; count >= 0 && y < size.height; ++y) {
        const uint8_t* row = framebuffer->pixelData() + y * framebuffer->rowBytes();
        for (int64_t x = 0; x < size.width; ++x) {
            uint16_t p = uint16_t(row[x * 2] | (row[x * 2 + 1] << 8));
            uint32_t rgb = screen.at(x, y);
            uint16_t want = uint16_t(((rgb >> 19) << 11) | (((rgb >> 10) & 63) << 5) | ((rgb & 0xFF) >> 3));
            if (p != want) ++count;
        }
    }
    layer->unlock();
    return count;
}

inline void startDisplay(VNCTestDisplay& display, const std::string& password,
                         VNCTestDisplay::Server server = VNCTestDisplay::Server::X11vnc)
{
    VNCTestDisplay::Options options;
    options.server = server;
    options.password = password;
    ASSERT_TRUE(display.start(options)) << display.error();
    ASSERT_TRUE(display.drawPattern(1));
}

// A fake server of TestData/rfb_session_fake.py as a child process: its port, then its line.
struct SessionFakeServer {
    explicit SessionFakeServer(const std::string& arguments)
    {
        std::string script =
            (halvane::test::sourceFolder(__FILE__) / "TestData" / "rfb_session_fake.py").string();
        pipe = ::popen(("timeout 30 /usr/bin/python3 " + script + " " + arguments).c_str(), "r");
        char line[256] = {};
        if (pipe && std::fgets(line, sizeof line, pipe)) std::sscanf(line, "PORT %d", &port);
    }
    ~SessionFakeServer()
    {
        if (pipe) ::pclose(pipe);
    }
    SessionFakeServer(const SessionFakeServer&) = delete;
    SessionFakeServer& operator=(const SessionFakeServer&) = delete;

    // Everything the server printed after its port, up to its end (bounded by its time-out).
    std::string result()
    {
        std::string out;
        char line[512];
        while (pipe && std::fgets(line, sizeof line, pipe))
            out += line;
        while (!out.empty() && (out.back() == '\n' || out.back() == '\r'))
            out.pop_back();
        return out;
    }

    FILE* pipe = nullptr;
    int port = 0;
};

} // namespace halvane::test::vncsession
